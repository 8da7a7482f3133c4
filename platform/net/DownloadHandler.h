// platform/net/DownloadHandler.h
//
// DownloadHandler — collects the response body of a WebRequest in memory. The bytes arrive all at once when
// the request finishes (on the main thread); before that Data() is empty and IsDone() false.
// Threads: main thread, like the request that owns it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;
    const std::vector<std::uint8_t>& Data() const { return m_data; }
    // The body as text (the bytes unchanged; UTF-8 by convention).
    std::string Text() const { return std::string(m_data.begin(), m_data.end()); }
    bool IsDone() const { return m_done; }
    // The most body bytes the request collects (0: no limit); set before the request is sent.
    std::uint64_t MaxBodyBytes() const { return m_maxBodyBytes; }
    void SetMaxBodyBytes(std::uint64_t bytes) { m_maxBodyBytes = bytes; }

    // Called by the request when it finishes.
    void Complete(std::vector<std::uint8_t> data) {
        m_data = std::move(data);
        m_done = true;
    }

private:
    std::vector<std::uint8_t> m_data;
    bool m_done = false;
    std::uint64_t m_maxBodyBytes = 0;
};

} // namespace Platform
