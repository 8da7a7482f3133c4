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

namespace Platform {

void ScreenCapture::CaptureScreenshot(const std::string& path) {
    auto id = std::make_shared<int>(0);
    *id = PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, kSystemName, [path, id] {
        PlayerLoop::RemoveSystem(*id); // once
        const int width = std::max(1, Screen::Width()), height = std::max(1, Screen::Height());
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
        try {
            FileSystem::ReplaceAtomically(path,
                                          ImageConversion::EncodeRgbaToPNG(static_cast<std::uint32_t>(width),
                                                                           static_cast<std::uint32_t>(height), pixels));
        } catch (const std::exception& e) {
            std::string message = kCaptureFailed;
            message.replace(message.find("{0}"), 3, path);
            message.replace(message.find("{1}"), 3, e.what());
            Log::Error(message);
        }
    });
}

} // namespace Platform
