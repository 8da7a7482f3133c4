// platform/net/DownloadHandlerTexture.h
//
// DownloadHandlerTexture — collects a response body and reads it as an image (PNG or JPEG,
// platform/render/ImageConversion.h) on the first Texture() call after the request finished, within its limits:
// a body longer than MaxBodyBytes ends the request (WebRequest's DataProcessingError), a picture larger than
// the pixel limit is refused from its header before any pixel memory is taken.
// Threads: main thread, like the request that owns it.
#pragma once
#include <memory>
#include <string>

#include "platform/net/DownloadHandler.h"
#include "platform/render/ImageConversion.h"

namespace Platform {

class Texture2D;

class DownloadHandlerTexture : public DownloadHandler {
public:
    static constexpr const char* kErrorNotDone = "Download not finished";

    explicit DownloadHandlerTexture(bool readable = true, ImageLimits limits = {})
        : m_readable(readable), m_limits(limits) {}

    bool Readable() const { return m_readable; }
    // The decoded picture, or null (before completion, or when the body is no image within the limits).
    std::shared_ptr<Texture2D> Texture();
    // Why Texture() is null; empty once a picture was decoded.
    const std::string& DecodeError();

private:
    void Decode();

    bool m_readable;
    ImageLimits m_limits;
    bool m_decoded = false;
    DecodedImage m_image;
};

} // namespace Platform
