#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <cctype>
#include <exception>
#include <filesystem>
#include <string>

#include "framework/core/base/TextFormat.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/json/JsonUtilityExtension.h"
#include "framework/core/service/HttpBridge.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/utility/UriUtil.h"
#include "framework/hotfix/base/HotfixFlags.h"
#include "framework/hotfix/base/HotfixPaths.h"
#include "framework/hotfix/error/HotfixException.h"
#include "platform/io/FileSystem.h"
#include "platform/json/JsonRecord.h"

namespace Vorex::Framework::Hotfix {

using Core::FileSystem::VirtualPath;
using Core::FileSystem::VirtualPathRefused;

namespace {

bool IsAsciiAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The writable package's real path of a virtual path formed from document members, confined to the package.
std::string ConfinedRealPath(const std::string& virtualPath) {
    return VirtualPath::Resolve(HotfixPaths::WritableRoot(), virtualPath);
}

void Refuse(const std::string& member, const std::string& value) {
    throw HotfixException(Core::FormatNumbered(HFControlData::kMemberRefused, {member, value}), HotfixError::InitError);
}

void CheckMd5(const std::string& member, const std::string& value) {
    if (!value.empty() && !IsMd5Text(value))
        Refuse(member, value);
}

void CheckArchivePath(const std::string& member, const std::string& value) {
    if (!IsArchiveExtension(ExtensionOf(value)))
        Refuse(member, value);
}

void CheckEntry(const std::string& name, const HFPatchConfigData& entry) {
    if (!HFPatchConfigData::HasEntry(entry))
        return; // no entry: nothing of it is ever used
    if (!IsVersionToken(entry.TargetVersion))
        Refuse(name + ".TargetVersion", entry.TargetVersion);
    if (!entry.SourceVersion.empty() && !IsVersionToken(entry.SourceVersion))
        Refuse(name + ".SourceVersion", entry.SourceVersion);
    CheckMd5(name + ".PatchMd5", entry.PatchMd5);
    CheckMd5(name + ".FpPatchMd5", entry.FpPatchMd5);
    CheckArchivePath(name + ".PatchPath", entry.PatchPath);
    CheckArchivePath(name + ".FpPatchPath", entry.FpPatchPath);
    for (std::size_t i = 0; i < entry.OptionalPatchInfos.size(); ++i) {
        const std::string item = name + ".OptionalPatchInfos[" + std::to_string(i) + "]";
        CheckMd5(item + ".PatchMd5", entry.OptionalPatchInfos[i].PatchMd5);
        CheckArchivePath(item + ".PatchPath", entry.OptionalPatchInfos[i].PatchPath);
    }
}

} // namespace

// ---- Member rules ----

bool IsVersionToken(std::string_view text) {
    if (text.empty() || text.size() > 64 || text == "." || text == "..")
        return false;
    for (const char c : text)
        if (!IsAsciiAlnum(c) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

bool IsMd5Text(std::string_view text) {
    if (text.size() != 32)
        return false;
    for (const char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0)
            return false;
    return true;
}

std::string ExtensionOf(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return std::string();
    return std::string(name.substr(dot));
}

bool IsArchiveExtension(std::string_view extension) {
    if (extension.empty())
        return true;
    if (extension[0] != '.' || extension.size() > 17)
        return false;
    for (const char c : extension.substr(1))
        if (!IsAsciiAlnum(c))
            return false;
    return true;
}

// ---- HFPackagePatchInfo ----

std::string HFPackagePatchInfo::GetPatchSavePath() const {
    return ConfinedRealPath(HotfixPaths::GetDownloadTempFolder(m_sourceVersion) + "/" + m_targetVersion + "_" +
                            patchFileInfo.PatchMd5 + ExtensionOf(patchFileInfo.PatchPath));
}

std::int64_t HFPackagePatchInfo::GetNeedDownloadSize() const {
    const std::string savePath = GetPatchSavePath();
    const std::int64_t size = patchFileInfo.PatchSize;
    if (Platform::FileSystem::Exists(savePath) &&
        std::filesystem::file_size(savePath) == static_cast<std::uintmax_t>(size))
        return 0;
    return Core::Service::HttpBridge::CalcRealDownloadSize(savePath, size);
}

std::vector<std::string> HFPackagePatchInfo::GetUrls(const std::vector<std::string>& serverUrls) const {
    std::vector<std::string> urls;
    urls.reserve(serverUrls.size());
    for (const std::string& server : serverUrls)
        urls.push_back(Core::UriUtil::CombineUri({server, patchFileInfo.PatchPath}));
    return urls;
}

void HFPackagePatchInfo::DeletPatchFile() const {
    const std::string savePath = GetPatchSavePath();
    const std::string folder = savePath.substr(0, savePath.rfind('/'));
    // Recursive deletes stay inside the download folder, one level down (a source version's folder).
    const std::string downloadRoot = ConfinedRealPath(HotfixPaths::DownloadTempFolder);
    if (folder.rfind(downloadRoot + "/", 0) != 0 || folder.find('/', downloadRoot.size() + 1) != std::string::npos)
        throw VirtualPathRefused(folder, "not a folder of " + std::string(HotfixPaths::DownloadTempFolder));
    if (Platform::FileSystem::DirectoryExists(folder))
        Platform::FileSystem::DeleteDirectory(folder, true);
}

// ---- HFPatchConfigData ----

bool HFPatchConfigData::HasEntry(const HFPatchConfigData& entry) {
    return entry.Type != HotFixType::None && !entry.TargetVersion.empty();
}

const std::vector<HFPackagePatchInfo>& HFPatchConfigData::AllPackagePatchInfos() const {
    if (allPackagePatchInfos)
        return *allPackagePatchInfos;
    std::vector<HFPackagePatchInfo> list;
    if (!HotfixFlags::HasLaunchedGame() && FpPatchSize >= 1 && !FpPatchPath.empty()) {
        list.emplace_back(HotfixPatchFileInfo(HotfixPaths::FirstPackageName, FpPatchSize, FpPatchContentSize,
                                              FpPatchMd5, FpPatchPath),
                          SourceVersion, TargetVersion);
    } else {
        list.emplace_back(
            HotfixPatchFileInfo(HotfixPaths::FullPackageName, PatchSize, PatchContentSize, PatchMd5, PatchPath),
            SourceVersion, TargetVersion);
        for (const HotfixPatchFileInfo& optional : OptionalPatchInfos)
            if (Core::Service::ServiceFactory::GetOptionalPackageExistFunc(optional.PackageName) !=
                Core::Service::OptionalTagState::None)
                list.emplace_back(optional, SourceVersion, TargetVersion);
    }
    allPackagePatchInfos = std::move(list);
    return *allPackagePatchInfos;
}

template <class Size> std::int64_t HFPatchConfigData::SumOverArchives(Size size) const {
    std::int64_t sum = 0;
    for (const HFPackagePatchInfo& info : AllPackagePatchInfos())
        sum += size(info);
    return sum;
}

std::int64_t HFPatchConfigData::GetPatchSize() const {
    return SumOverArchives([](const HFPackagePatchInfo& info) { return info.GetPatchSize(); });
}

std::int64_t HFPatchConfigData::GetPatchContentSize() const {
    return SumOverArchives([](const HFPackagePatchInfo& info) { return info.GetPatchContentSize(); });
}

std::int64_t HFPatchConfigData::GetNeedDownloadSize() const {
    return SumOverArchives([](const HFPackagePatchInfo& info) { return info.GetNeedDownloadSize(); });
}

std::string HFPatchConfigData::GetPatchUnzipPath() const {
    return ConfinedRealPath(HotfixPaths::UnzipTempFolder);
}

void HFPatchConfigData::DeletPatchFile() const {
    for (const HFPackagePatchInfo& info : AllPackagePatchInfos())
        info.DeletPatchFile();
}

std::string HFPatchConfigData::GetAppStoreUrl(const std::string& appid) const {
    if (SubChannelAppStoreUrl.empty())
        return AppStoreUrl;
    try {
        const auto list =
            Core::JsonUtilityExtension::FromJsonArray<std::vector<AppID2AppStoreUrl>>(SubChannelAppStoreUrl);
        for (const AppID2AppStoreUrl& item : list)
            if (!item.appId.empty() && item.appId == appid && !item.url.empty())
                return item.url;
    } catch (const std::exception& e) {
        HotfixLogger::LogError({std::string(kGetAppStoreUrlFail) + e.what()});
    }
    return AppStoreUrl;
}

// ---- HFControlData ----

HFControlData HFControlData::FromJson(std::string_view json) {
    HFControlData data = Platform::JsonRecord::FromJson<HFControlData>(json);
    CheckEntry("PatchConfigData", data.PatchConfigData);
    CheckEntry("AppRecommendPatchConfigData", data.AppRecommendPatchConfigData);
    CheckEntry("TestingData.PatchConfigData", data.TestingData.PatchConfigData);
    return data;
}

} // namespace Vorex::Framework::Hotfix
