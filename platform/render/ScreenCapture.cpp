#include "platform/render/ScreenCapture.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "platform/engine/PlayerLoop.h"
#include "platform/engine/Screen.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/text/FormatText.h"

namespace Platform {

void ScreenCapture::CaptureScreenshot(const std::string& path) {
    // The callback needs its own system id, which exists only once InsertSystem returns. Both
    // sides therefore share one heap integer, filled here and read when the phase runs.
    auto id = std::make_shared<int>(0);
    *id = PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, kSystemName, [path, id] {
        PlayerLoop::RemoveSystem(*id); // once
        const int width = std::max(1, Screen::Width()), height = std::max(1, Screen::Height());
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        // Index 3 is the first pixel's alpha byte. Two pixels get bytes 3 and 7 set to 255, and
        // the colour bytes stay 0.
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
        // Encoding and writing both happen inside the try, so a std::exception from either is
        // logged and doesn't leave the callback.
        try {
            FileSystem::ReplaceAtomically(path,
                                          ImageConversion::EncodeRgbaToPNG(static_cast<std::uint32_t>(width),
                                                                           static_cast<std::uint32_t>(height), pixels));
        } catch (const std::exception& e) {
            Log::Error(FormatText(kCaptureFailed, {path, e.what()}));
        }
    });
}

// The mask wraps each channel at 256: x = 300, y = 10 gives red 44, green 10 and blue 64 (320 -
// 256).
Color32 ScreenCapture::ScreenPatternPixel(int x, int y) {
    return Color32{static_cast<unsigned char>(x & 255), static_cast<unsigned char>(y & 255),
                   static_cast<unsigned char>((x + 2 * y) & 255), 255};
}

std::vector<std::uint8_t> ScreenCapture::ScreenPatternRGBA(int width, int height) {
    // A negative size counts as 0, which gives an empty result, and the loops below then don't
    // run.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(std::max(0, width)) * std::max(0, height) * 4);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color32 p = ScreenPatternPixel(x, y);
            rgba[at++] = p.r;
            rgba[at++] = p.g;
            rgba[at++] = p.b;
            rgba[at++] = p.a;
        }
    return rgba;
}

namespace {
// Textures keep their rows from the bottom; the pattern counts y from the top.
void FillWithPattern(Texture2D& texture) {
    const int width = texture.Width(), height = texture.Height();
    std::vector<Color32> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Rows are flipped while filling: with height 4, row 0 takes pattern y = 3 and row 3 takes y =
    // 0.
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(row) * width + x] = ScreenCapture::ScreenPatternPixel(x, height - 1 - row);
    texture.SetPixels32(pixels);
}
} // namespace

void ScreenCapture::CaptureScreenshotIntoRenderTexture(RenderTexture& target) {
    FillWithPattern(target);
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    auto texture = std::make_shared<Texture2D>(std::max(1, Screen::Width()), std::max(1, Screen::Height()));
    FillWithPattern(*texture);
    return texture;
}

} // namespace Platform
