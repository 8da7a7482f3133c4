#include "framework/http/web/WebReqState.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "platform/io/IOException.h"

namespace Vorex::Framework::Http {
namespace {

std::string UniqueTempPath(const std::string& path) {
    static std::atomic<std::uint64_t> counter{0};
    return path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) +
           WebReqState::kTempSuffix;
}

} // namespace

WebReqState::WebReqState(std::string path) : m_path(std::move(path)), m_tempPath(UniqueTempPath(m_path)) {
    fs = std::fopen(m_tempPath.c_str(), "wbx");
    if (!fs)
        Platform::ThrowIOError(errno, "open", m_tempPath);
}

WebReqState::~WebReqState() {
    Close();
    if (!m_committed)
        std::remove(m_tempPath.c_str());
}

void WebReqState::Close() {
    if (fs)
        std::fclose(fs);
    fs = nullptr;
}

void WebReqState::Write(std::span<const std::uint8_t> bytes) {
    if (!fs)
        throw Platform::IOException("WebReqState: the file is closed");
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), fs) != bytes.size())
        Platform::ThrowIOError(errno, "write", m_tempPath);
}

void WebReqState::Commit() {
    if (!fs)
        throw Platform::IOException("WebReqState: the file is closed");
    const bool flushed = std::fflush(fs) == 0 && ::fsync(::fileno(fs)) == 0;
    const int flushError = errno;
    Close();
    if (!flushed)
        Platform::ThrowIOError(flushError, "write", m_tempPath);
    if (std::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        Platform::ThrowIOError(errno, "rename", m_path);
    m_committed = true;
}

} // namespace Vorex::Framework::Http
