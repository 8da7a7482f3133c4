#include "framework/hotfix/version/ResVersionData.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <exception>
#include <string>
#include <tuple>
#include <utility>

#include "framework/core/base/TextFormat.h"
#include "framework/core/crypto/EncryptUtil.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/prefs/VorexPlayerPrefs.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/hotfix/base/HotfixFlags.h"
#include "framework/hotfix/base/HotfixPaths.h"
#include "framework/hotfix/base/ReplacedFiles.h"
#include "framework/hotfix/version/EncodeSelfTest.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"
#include "platform/io/FileSystem.h"
#include "platform/json/JsonRecord.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Hotfix {

using Core::EncryptUtil;
using Core::FileUtil;
using Core::VorexPlayerPrefs;
using Core::FileSystem::OuterPackage;
using Keys = Core::VorexPlayerPrefsKeyDefine;

namespace {

struct Settings {
    bool saveInFile = false;
    bool encodeVersionData = true;
    std::string defaultResVersion;
    std::string selfTestText = kEncodeSelfTestText;
};

Settings& S() {
    static Settings settings;
    return settings;
}

[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkHotfix, "ResVersionData", [] { S() = Settings{}; });

// The stored member list; hFPatchInfo has no stored members and is an empty object.
struct NoMembers {
    static constexpr auto Fields() { return std::tuple<>(); }
};
struct StoredForm {
    std::string ResVersion;
    std::string BuildGUID;
    NoMembers hFPatchInfo;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(StoredForm, ResVersion), PLATFORM_JSON_FIELD(StoredForm, BuildGUID),
                               PLATFORM_JSON_FIELD(StoredForm, hFPatchInfo));
    }
};
// What is read: hFPatchInfo is ignored whatever it holds.
struct ReadForm {
    std::string ResVersion;
    std::string BuildGUID;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(ReadForm, ResVersion), PLATFORM_JSON_FIELD(ReadForm, BuildGUID));
    }
};

// The encoding key: the storage's own name.
std::string StorageKey() {
    return S().saveInFile ? HotfixPaths::LocalVerDataFile : Keys::HOTFIX_LOCAL_RES_VERSION_DATA_KEY;
}

// EncryptUtil round trip on this device: the built-in encoding of the file name must decrypt to it.
bool EncodingWorksHere() {
    try {
        return EncryptUtil::AesDecrypt(S().selfTestText, HotfixPaths::LocalVerDataFile) ==
               HotfixPaths::LocalVerDataFile;
    } catch (const std::exception&) {
        return false;
    }
}

// The stored text, or empty when there is none.
std::string ReadStoredText() {
    if (!S().saveInFile)
        return VorexPlayerPrefs::GetString(Keys::HOTFIX_LOCAL_RES_VERSION_DATA_KEY, "");
    const std::string path = ResVersionData::LocalVerDataPath();
    try {
        if (Platform::FileSystem::Exists(path))
            return FileUtil::LoadFileText(path);
    } catch (const std::exception& e) {
        HotfixLogger::LogError({std::string(ResVersionData::kLoadTextFailed) + e.what()});
    }
    return std::string();
}

// A stored copy that cannot be decrypted at all is removed, so that the fresh data replaces it.
void RemoveUndecryptable() {
    if (!S().saveInFile) {
        VorexPlayerPrefs::DeleteKey(Keys::HOTFIX_LOCAL_RES_VERSION_DATA_KEY);
        return;
    }
    const std::string path = ResVersionData::LocalVerDataPath();
    try {
        FileUtil::DeleteFile(path);
    } catch (const std::exception& e) {
        HotfixLogger::LogError(
            {std::string(ResVersionData::kDeleteWrongFile) + path + ResVersionData::kExceptionPart + e.what()});
    }
}

// The plain JSON text of the stored copy, or empty.
std::string DecodeStoredText(const std::string& stored) {
    if (stored.empty() || !S().encodeVersionData)
        return stored;
    try {
        return EncryptUtil::AesDecrypt(stored, StorageKey());
    } catch (const std::exception& e) {
        const char* prefix = S().saveInFile ? ResVersionData::kDecryptFileFailed : ResVersionData::kDecryptPrefFailed;
        HotfixLogger::LogError({prefix + stored + ResVersionData::kExceptionPart + e.what()});
        RemoveUndecryptable();
        return std::string();
    }
}

} // namespace

ResVersionData::ResVersionData() = default;
ResVersionData::~ResVersionData() = default;

bool ResVersionData::SaveInFile() {
    return S().saveInFile;
}
bool ResVersionData::EncodeVersionData() {
    return S().encodeVersionData;
}
const std::string& ResVersionData::DefaultResVersion() {
    return S().defaultResVersion;
}
void ResVersionData::SetDefaultResVersion(const std::string& version) {
    S().defaultResVersion = version;
}

void ResVersionData::SetEncodeSelfTestTextForTests(const std::string& text) {
    S().selfTestText = text;
}

std::string ResVersionData::LocalVerDataPath() {
    return HotfixPaths::WritableRealPath(HotfixPaths::HotfixTempFolder) + "/" + HotfixPaths::LocalVerDataFile;
}

std::string ResVersionData::GetDownloadTempFolder(const std::string& version) {
    return HotfixPaths::GetDownloadTempFolder(version);
}

void ResVersionData::InitHotfixLocalConfigSettingValue(const HotfixLocalConfig* config) {
    HotfixLocalConfig loaded;
    if (!config) {
        loaded = HotfixLocalConfigHelper::LoadLocalConfig();
        config = &loaded;
    }
    S().saveInFile = config->saveOuterPackageVersionInFile;
    S().encodeVersionData = VorexPlayerPrefs::GetInt(Keys::FORCE_NOT_ENCODE_VERSION_FILE, 0) == 1
                                ? false
                                : config->encodeOuterPackageVersion;
    if (S().encodeVersionData && !EncodingWorksHere()) {
        S().encodeVersionData = false;
        VorexPlayerPrefs::SetInt(Keys::FORCE_NOT_ENCODE_VERSION_FILE, 1);
        VorexPlayerPrefs::Save();
    }
    S().defaultResVersion = config->ver;
}

std::unique_ptr<ResVersionData> ResVersionData::Load() {
    try {
        const std::string text = DecodeStoredText(ReadStoredText());
        if (!text.empty()) {
            try {
                const ReadForm form = Platform::JsonRecord::FromJson<ReadForm>(text);
                auto data = std::make_unique<ResVersionData>();
                data->ResVersion = form.ResVersion;
                data->BuildGUID = form.BuildGUID;
                data->hFPatchInfo = std::make_unique<HFPatchInfo>();
                data->hFPatchInfo->LoadProgressInfo();
                // Data made for another shipped package describes files that package no longer has.
                if (data->BuildGUID == OuterPackage::QueryInnerPackageVersion())
                    return data;
            } catch (const Platform::JsonException& e) {
                HotfixLogger::LogError({kDeserializeFailed + text + kExceptionPart + e.what()});
            }
        }
        return InitData();
    } catch (const std::exception& e) {
        HotfixLogger::LogError({std::string(kLoadUnhandled) + e.what()});
        return nullptr;
    }
}

std::unique_ptr<ResVersionData> ResVersionData::InitData() {
    auto data = std::make_unique<ResVersionData>();
    data->ResVersion = S().defaultResVersion;
    data->BuildGUID = OuterPackage::QueryInnerPackageVersion();
    data->hFPatchInfo = std::make_unique<HFPatchInfo>();
    try {
        const std::string patchTemp = HotfixPaths::WritableRealPath(HotfixPaths::PatchTempFolder);
        if (Platform::FileSystem::DirectoryExists(patchTemp))
            Platform::FileSystem::DeleteDirectory(patchTemp, true);
        ReplacedFiles::Drop(); // kept for a version no record owes any more
    } catch (const std::exception& e) {
        HotfixLogger::LogError({std::string(kDeletePatchFolderFailed) + e.what()});
    }
    if (!data->Save())
        return nullptr;
    return data;
}

std::string ResVersionData::ToJson() const {
    StoredForm form;
    form.ResVersion = ResVersion;
    form.BuildGUID = BuildGUID;
    return Platform::JsonRecord::ToJson(form);
}

bool ResVersionData::Save() {
    try {
        const std::string json = ToJson();
        if (hFPatchInfo)
            hFPatchInfo->SavePatchProgressInfo();
        const std::string stored = S().encodeVersionData ? EncryptUtil::AesEncrypt(json, StorageKey()) : json;
        if (S().saveInFile) {
            const std::string path = LocalVerDataPath();
            if (!FileUtil::EnsureFolder(path)) {
                HotfixLogger::LogError({Core::FormatNumbered(kEnsureFolderFailed, {path})});
                return false;
            }
            // Replaced, never deleted first: a crash must not leave the writable package without its version.
            Platform::FileSystem::ReplaceAtomically(
                path, std::span(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()));
        } else {
            VorexPlayerPrefs::SetString(Keys::HOTFIX_LOCAL_RES_VERSION_DATA_KEY, stored);
            VorexPlayerPrefs::Save();
        }
        return true;
    } catch (const std::exception& e) {
        HotfixLogger::LogError({std::string(kSaveFailed) + e.what()});
        return false;
    }
}

void ResVersionData::UpdateResVersion() {
    if (!hFPatchInfo)
        return;
    const std::string target = hFPatchInfo->CurPatchTargetRes();
    if (target.empty())
        return;
    ResVersion = target;
    Save();
}

void ResVersionData::Delete() {
    try {
        if (S().saveInFile) {
            FileUtil::DeleteFile(LocalVerDataPath());
        } else if (VorexPlayerPrefs::HasKey(Keys::HOTFIX_LOCAL_RES_VERSION_DATA_KEY)) {
            VorexPlayerPrefs::DeleteKey(Keys::HOTFIX_LOCAL_RES_VERSION_DATA_KEY);
            VorexPlayerPrefs::Save();
        }
        HotfixFlags::ClearLaunchedGameFlag();
    } catch (const std::exception& e) {
        HotfixLogger::LogError({std::string(kDeleteFailed) + e.what()});
    }
}

} // namespace Vorex::Framework::Hotfix
