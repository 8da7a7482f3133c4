/*
 * Loads and saves the update's local configuration, picks the effective channel, and splits
 * address lists. Loading goes through the package file system, while saving needs a real folder
 * path and refuses content inside an archive. Both stamp the current code version over whatever
 * the configuration held. The overriding channel is one string shared by the whole process, read
 * without a lock and cleared by the registered process reset.
 */
#include <cstdint>
#include <exception>
#include <span>
#include <string>

#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/hotfix/base/HotfixLogger.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"
#include "platform/io/FileSystem.h"
#include "platform/json/JsonRecord.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Hotfix {

namespace {

std::string& OverrideChannel() {
    static std::string channel;
    return channel;
}

// The constant exists for its initialiser, which registers the reset as the program loads; nothing
// reads its value.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHotfix, "HotfixLocalConfig", [] { OverrideChannel().clear(); });

} // namespace

// An empty override means none, so an empty channel cannot be forced this way.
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
        HotfixLogger::LogError({std::string(kLoadFailed) + e.what()});
        config = HotfixLocalConfig{};
    }
    // Applied after parsing, so a codeVersion stored in the file never wins.
    config.codeVersion = HotfixLocalConfig::HOTFIX_CODE_VERSION;
    return config;
}

bool HotfixLocalConfigHelper::SaveLocalConfig(HotfixLocalConfig* config) {
    if (!config) {
        HotfixLogger::LogError({kLocalConfigNull});
        return false;
    }
    // This changes the caller's object, and it stays changed even when the save fails.
    config->codeVersion = HotfixLocalConfig::HOTFIX_CODE_VERSION;
    try {
        const std::string realPath = VFileSystem::GetAssetsFolderRealPath(LocalConfigPath());
        // An installed package addresses its content by URL into the archive ("jar:file://...!/assets/"): written
        // as a path, it would make folders named after the URL beside the process.
        if (realPath.find("://") != std::string::npos || realPath.find("!/") != std::string::npos) {
            HotfixLogger::LogError({std::string(kSaveFailed) + kInsideArchive + realPath});
            return false;
        }
        const std::string text = Platform::JsonRecord::ToJson(*config, true);
        // The folder comes first because the write targets a file inside it.
        Core::FileUtil::EnsureFolder(realPath);
        Platform::FileSystem::ReplaceAtomically(
            realPath, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        return true;
    } catch (const std::exception& e) {
        HotfixLogger::LogError({std::string(kSaveFailed) + e.what()});
        return false;
    }
}

std::vector<std::string> HotfixLocalConfigHelper::SplitUrls(const std::string& urls) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        // For "a;;b" the start moves 0, 2, 3 and yields "a", "", "b". For "a;" it ends at 2, the
        // string's length, where substr still returns an empty entry.
        const std::size_t end = urls.find(';', start);
        parts.push_back(urls.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace Vorex::Framework::Hotfix
