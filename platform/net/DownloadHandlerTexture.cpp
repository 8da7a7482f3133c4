/*
 * Decodes the finished body on first demand and keeps the outcome, success or failure, for later
 * calls.
 */
#include "platform/net/DownloadHandlerTexture.h"

namespace Platform {

void DownloadHandlerTexture::Decode() {
    if (m_decoded)
        return;
    // m_decoded stays false here, so asking too early does not block a later decode.
    if (!IsDone()) {
        m_image.error = kErrorNotDone;
        return;
    }
    m_decoded = true;
    m_image = ImageConversion::LoadImage(Data(), m_limits);
}

std::shared_ptr<Texture2D> DownloadHandlerTexture::Texture() {
    Decode();
    return m_image.texture;
}

const std::string& DownloadHandlerTexture::DecodeError() {
    Decode();
    return m_image.error;
}

} // namespace Platform
