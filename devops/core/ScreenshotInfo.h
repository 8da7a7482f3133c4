// devops/core/ScreenshotInfo.h
//
// ScreenshotInfo — one screenshot request of the devops screenshot service: its file name (made when it is asked
// for), when the capture began, whether and where it is to be uploaded, and the image once it exists, in whichever
// form the capture route gave it (a texture, JPEG file bytes, a 32-bit BMP, or Base64 text). The other forms are
// made from it on demand. The callbacks of every request that joined it run once, when it delivers.
// BMP layout (SetColorBuffer): the 14-byte file header and the 40-byte info header, little-endian, height negative
// (rows top to bottom), 32 bits a pixel as blue, green, red, 0.
// Threads: main thread; the BMP is built on a worker from a buffer that only the worker holds meanwhile.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Platform {
class Texture2D;
}

namespace Devops::Core {

class ScreenshotInfo {
public:
    static constexpr std::size_t kBmpHeaderBytes = 54;

    std::string textureName;
    float executionTime = 0;
    float getTime = 0;
    bool sendToServer = false;
    bool hasSendToServer = false;
    std::vector<std::string> sendPaths;
    std::shared_ptr<Platform::Texture2D> texture;
    std::optional<std::vector<std::uint8_t>> jpgBuffer;
    std::optional<std::vector<std::uint8_t>> bmpBuffer;
    std::string base64;
    std::int32_t screenshotWidth = 0;
    std::int32_t screenshotHeight = 0;
    // Callbacks of the requests that share this image, called once on delivery.
    std::vector<std::function<void(ScreenshotInfo&)>> EventGetScreenShot;

    bool HasGet() const;
    void SetSendToServer(bool send) { sendToServer = sendToServer || send; }
    // Adds `path` unless it is listed already.
    void AddSendPath(const std::string& path);
    // The texture, decoding the JPEG bytes into a new one when there is none; null when neither exists.
    std::shared_ptr<Platform::Texture2D> GetTexture();
    // The JPEG bytes, encoding the texture (or decoding the Base64 text) when there are none; null otherwise.
    const std::vector<std::uint8_t>* GetJPGBuffer();
    void SetJPGBuffer(std::vector<std::uint8_t> buffer) { jpgBuffer = std::move(buffer); }
    const std::optional<std::vector<std::uint8_t>>& GetBMPBuffer() const { return bmpBuffer; }
    // Builds the BMP from `buffer` (blue, green, red, 0 pixels, rows top first) and the stored size.
    void SetColorBuffer(std::span<const std::uint8_t> buffer);
    // The Base64 text, made from the BMP bytes (else the JPEG bytes) when it is empty.
    const std::string& GetBase64();
    void Destroy() { texture.reset(); }

    // The BMP file of `pixels` (blue, green, red, 0; rows top first) of width x height.
    static std::vector<std::uint8_t> BuildBmp(std::int32_t width, std::int32_t height,
                                              std::span<const std::uint8_t> pixels);
    // The same file straight from read-back pixels (alpha, red, green, blue), the channels swapped on the way, into
    // `out` (its memory reused when large enough).
    static void BuildBmpFromArgb(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> argb,
                                 std::vector<std::uint8_t>& out);
};

std::string Base64Encode(std::span<const std::uint8_t> bytes);
// None when the text is not Base64.
std::optional<std::vector<std::uint8_t>> Base64Decode(const std::string& text);

} // namespace Devops::Core
