#include <exception>
#include <string>

#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Hotfix {

namespace {

std::string& OverrideChannel() {
    static std::string channel;
    return channel;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHotfix, "HotfixLocalConfig", [] { OverrideChannel().clear(); });

} // namespace

std::string HotfixLocalConfig::ChannelId() const {
    return OverrideChannel().empty() ? channelId : OverrideChannel();
}

void HotfixLocalConfig::OverrideChannelId(const std::string& channel) {
    OverrideChannel() = channel;
}

using Core::FileSystem::InnerPackage;
using Core::FileSystem::VFileSystem;

std::string HotfixLocalConfigHelper::LocalConfigPath() {
    return VFileSystem::GetBuildinSettingPath(kLocalConfigFile);
}

HotfixLocalConfig HotfixLocalConfigHelper::LoadLocalConfig() {
    HotfixLocalConfig config;
    const std::string path = LocalConfigPath();
    try {
        if (InnerPackage::ExistsFile(path))
            config = Platform::JsonRecord::FromJson<HotfixLocalConfig>(VFileSystem::ReadAllText(path));
    } catch (const std::exception& e) {
        // A damaged built-in file must not stop the client: the defaults are the shipped behaviour.
        Platform::Log::Error(std::string(kLoadFailed) + e.what());
        config = HotfixLocalConfig{};
    }
    config.codeVersion = HotfixLocalConfig::HOTFIX_CODE_VERSION;
    return config;
}

} // namespace Vorex::Framework::Hotfix
