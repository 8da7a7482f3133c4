// platform/render/ScreenCapture.h
//
// ScreenCapture — the engine's screenshot: CaptureScreenshot asks for the current screen as a PNG file, written at
// the end of the frame (the player loop's post-late-update phase), replacing any file of that name atomically.
// The headless screen draws nothing: the image is Screen::Width() x Screen::Height() opaque black pixels. A write
// that fails (a full disk) is logged with kCaptureFailed and leaves no partial file.
// The screen grabs below answer a deterministic test pattern instead (ScreenPatternPixel), so that a capture can be
// checked pixel for pixel: into a render texture (the GPU route, read back with AsyncGPUReadback) or into a new
// texture (the plain grab).
// Threads: main thread (ScreenPatternPixel and ScreenPatternRGBA: any thread).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace Platform {

class RenderTexture;
class Texture2D;

class ScreenCapture {
public:
    // "{0}" the path, "{1}" the reason.
    static constexpr const char* kCaptureFailed = "Screenshot {0} failed: {1}";
    static constexpr const char* kSystemName = "ScreenCapture";

    static void CaptureScreenshot(const std::string& path);

    // Pixel (x, y) of the grabbed screen, x from the left and y from the top: red x & 255, green y & 255, blue
    // (x + 2 * y) & 255, opaque.
    static Color32 ScreenPatternPixel(int x, int y);
    // The pattern as 8-bit RGBA rows, top row first.
    static std::vector<std::uint8_t> ScreenPatternRGBA(int width, int height);
    // Draws the screen into `target` at the target's size.
    static void CaptureScreenshotIntoRenderTexture(RenderTexture& target);
    // A new texture of the screen's size (at least 1 x 1) holding the screen.
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
};

} // namespace Platform
