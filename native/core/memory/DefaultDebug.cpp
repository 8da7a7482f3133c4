#include "native/core/memory/DefaultDebug.h"

#include <cstdio>

#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/QmDebug.h"

namespace VeRaze {
namespace {

void WriteLine(const char* pattern, const std::string& text) {
    const std::string line = framework::Native::core::Format(pattern, text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace

void DefaultDebug::Log(const std::string& message) {
    WriteLine(kInfo, message);
}

void DefaultDebug::LogWarning(const std::string& message) {
    WriteLine(kWarning, message);
}

void DefaultDebug::LogError(const std::string& message) {
    WriteLine(kError, message);
}

void DefaultDebug::LogException(const std::exception& exception) {
    WriteLine(kException, QmDebug::ExceptionText(exception));
}

void DefaultDebug::AssetFormat(bool condition, const std::string& fmt) {
    if (!condition)
        LogError(kAssertPrefix + fmt + kAssertSuffix);
}

} // namespace VeRaze
