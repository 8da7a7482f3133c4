// platform/net/UploadHandler.h
//
// UploadHandler — the body a WebRequest sends: raw bytes and the content type to announce. The request sends
// "Content-Type: <ContentType()>" unless the caller set that header itself; an empty content type announces
// "application/octet-stream", the default for raw uploads.
// Threads: one thread at a time; the bytes are copied when the request is sent.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

class UploadHandler {
public:
    static constexpr const char* kDefaultContentType = "application/octet-stream";

    explicit UploadHandler(std::vector<std::uint8_t> data, std::string contentType = {})
        : m_data(std::move(data)), m_contentType(std::move(contentType)) {}

    const std::vector<std::uint8_t>& Data() const { return m_data; }
    const std::string& ContentType() const { return m_contentType; }
    void SetContentType(std::string contentType) { m_contentType = std::move(contentType); }
    // What the request announces: ContentType(), or kDefaultContentType when that is empty.
    std::string EffectiveContentType() const { return m_contentType.empty() ? kDefaultContentType : m_contentType; }

private:
    std::vector<std::uint8_t> m_data;
    std::string m_contentType;
};

} // namespace Platform
