// platform/render/ScreenCapture.h
//
// ScreenCapture — the engine's screenshot: CaptureScreenshot asks for the current screen as a PNG file, written at
// the end of the frame (the player loop's post-late-update phase), replacing any file of that name atomically.
// The headless screen draws nothing: the image is Screen::Width() x Screen::Height() opaque black pixels. A write
// that fails (a full disk) is logged with kCaptureFailed and leaves no partial file.
// Threads: main thread.
#pragma once
#include <string>

namespace Platform {

class ScreenCapture {
public:
    // "{0}" the path, "{1}" the reason.
    static constexpr const char* kCaptureFailed = "Screenshot {0} failed: {1}";
    static constexpr const char* kSystemName = "ScreenCapture";

    static void CaptureScreenshot(const std::string& path);
};

} // namespace Platform
