/*
 * Words each message through its pattern and passes the line to one private method, which picks
 * the writer or standard output; the debug flag is not consulted on this path.
 */
#include "native/core/memory/DefaultDebug.h"

#include <cstdio>

#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/QmDebug.h"

namespace VeRaze {

void DefaultDebug::Write(LineKind kind, const char* pattern, const std::string& text) const {
    std::string line = framework::Native::core::Format(pattern, text);
    if (m_writer) {
        m_writer(kind, line);
        return;
    }
    // The newline joins the string first, so text and line end leave in the same fwrite.
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void DefaultDebug::Log(const std::string& message) {
    Write(LineKind::Info, kInfo, message);
}

void DefaultDebug::LogWarning(const std::string& message) {
    Write(LineKind::Warning, kWarning, message);
}

void DefaultDebug::LogError(const std::string& message) {
    Write(LineKind::Error, kError, message);
}

void DefaultDebug::LogException(const std::exception& exception) {
    Write(LineKind::Exception, kException, QmDebug::ExceptionText(exception));
}

void DefaultDebug::AssetFormat(bool condition, const std::string& fmt) {
    // A false condition with fmt "x" ends up as ERROR[ASSERT-[x]].
    if (!condition)
        LogError(kAssertPrefix + fmt + kAssertSuffix);
}

} // namespace VeRaze
