// platform/net/DownloadHandlerTexture.h
//
// DownloadHandlerTexture — collects a response body like DownloadHandler and decodes it as a picture (PNG) into
// a texture the first time the texture is asked for, on the main thread. A body that is not a picture gives
// a null texture and the decoder's error text.
// Threads: main thread, like the request that owns it.
#pragma once
#include <memory>
#include <string>

#include "platform/net/DownloadHandler.h"

namespace Platform {

class Texture2D;

class DownloadHandlerTexture : public DownloadHandler {
public:
    // Null before the body arrived and for a body that does not decode.
    std::shared_ptr<Texture2D> texture();
    // Why texture() is null; empty while it is not.
    const std::string& DecodeError();

private:
    void DecodeOnce();
    bool m_decoded = false;
    std::shared_ptr<Texture2D> m_texture;
    std::string m_error;
};

} // namespace Platform
