#include "platform/net/DownloadHandlerTexture.h"

#include "platform/render/PngCodec.h"
#include "platform/render/Texture2D.h"

namespace Platform {

void DownloadHandlerTexture::DecodeOnce() {
    if (m_decoded || !IsDone())
        return;
    m_decoded = true;
    auto result = PngCodec::Decode(Data());
    m_texture = std::move(result.texture);
    m_error = std::move(result.error);
}

std::shared_ptr<Texture2D> DownloadHandlerTexture::texture() {
    DecodeOnce();
    return m_texture;
}

const std::string& DownloadHandlerTexture::DecodeError() {
    DecodeOnce();
    return m_error;
}

} // namespace Platform
