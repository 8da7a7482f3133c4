/*
 * Fetches the setting's text through a replaceable loader and parses it, turning a std::exception
 * on the way into a logged default. The loader is shared by the whole process and guarded by a
 * mutex; a process reset puts the engine's own back.
 */
#include "framework/core/filesystem/InApkSetting.h"

#include <exception>
#include <mutex>
#include <stdexcept>

#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/storage/Resources.h"

namespace Vorex::Core::FileSystem {

namespace {

std::mutex g_loaderMutex;
InApkSetting::ResourceTextLoader g_loader; // written under g_loaderMutex

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "InApkSetting", [] { InApkSetting::SetResourceTextLoader(nullptr); });

// The engine's built-in resources, unless a caller installed another store.
InApkSetting::ResourceTextLoader CurrentLoader() {
    // The caller gets a copy, so the loader later runs without this mutex held and a slow read
    // does not block SetResourceTextLoader.
    std::lock_guard lock(g_loaderMutex);
    return g_loader ? g_loader : InApkSetting::ResourceTextLoader(&Platform::Resources::LoadText);
}

} // namespace

void InApkSetting::SetResourceTextLoader(ResourceTextLoader loader) {
    std::lock_guard lock(g_loaderMutex);
    g_loader = std::move(loader);
}

InApkSetting InApkSetting::LoadSetting() {
    try {
        // The resource is named after the file without its extension.
        const std::string name = std::string(kFileName).substr(0, std::string_view(kFileName).rfind('.'));
        const auto loader = CurrentLoader();
        const std::optional<std::string> text = loader ? loader(name) : std::nullopt;
        // Thrown so that a missing resource takes the same path as bad JSON: two log lines, then
        // the default.
        if (!text)
            throw std::runtime_error(kResourceMissing + name);
        return Platform::JsonRecord::FromJson<InApkSetting>(*text);
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
        Platform::Log::Error(kLoadFailed);
        return InApkSetting{};
    }
}

} // namespace Vorex::Core::FileSystem
