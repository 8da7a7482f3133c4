// framework/hotfix/version/ResVersionData.h
//
// ResVersionData — which resource version the writable package holds, and for which shipped package
// (BuildGUID) that is true. It owns the process's HFPatchInfo, whose progress record it loads and saves with it.
// Stored as compact JSON {"ResVersion":...,"BuildGUID":...,"hFPatchInfo":{}} either in the file
// "HotFixTemp/vorex-hf-data.json" of the writable package (replaced atomically) or under the preference
// "VorexHotfixResVersionDataKey", AES-encoded (EncryptUtil, Base64) unless encoding is off.
//
// NOTE the encoding key is the storage name itself ("vorex-hf-data.json" or the preference key): stored data
// depends on it, so it stays, and it is obfuscation only; nothing relies on it for integrity.
//
// Failures are logged and become false, null or fresh data; nothing is raised to the caller.
// Threads: main thread (the update service's steps).
#pragma once
#include <memory>
#include <string>

#include "framework/hotfix/HotfixFwd.h"
#include "framework/hotfix/model/HFPatchInfo.h"

namespace Vorex::Framework::Hotfix {

class ResVersionData {
public:
    // Log texts; the failure's text (and where stated the stored text or path) follow.
    static constexpr const char* kLoadTextFailed = "Load encryptJson exception:";
    static constexpr const char* kDecryptFileFailed = "decryptJson:";
    static constexpr const char* kDecryptPrefFailed = "encryptJson:";
    static constexpr const char* kExceptionPart = " exception:";
    static constexpr const char* kDeleteWrongFile = "delete wrong file:";
    // The comma is the full-width one.
    static constexpr const char* kDeserializeFailed = "deserialize json to ResVersionData fail\xEF\xBC\x8Cjson:";
    static constexpr const char* kLoadUnhandled = "load hotfix resversion fail, unhandle exception:";
    static constexpr const char* kDeletePatchFolderFailed =
        "ResVersionData InitData Delete HotFixTempPatchFolder Error :";
    static constexpr const char* kSaveFailed = "save hotfix resversion fail, exception:";
    static constexpr const char* kDeleteFailed = "delete hotfix resversion fail, exception:";
    static constexpr const char* kEnsureFolderFailed = "EnsureFolder {0} failed";

    std::string ResVersion;
    std::string BuildGUID;
    std::unique_ptr<HFPatchInfo> hFPatchInfo;

    ResVersionData();
    ~ResVersionData();

    // Applies the local configuration (HotfixLocalConfigHelper::LoadLocalConfig when none is given): where the
    // data is stored, whether it is encoded (off for good once FORCE_NOT_ENCODE_VERSION_FILE holds 1, which the
    // encoding self-test stores when EncryptUtil fails on this device), and the version of fresh data.
    static void InitHotfixLocalConfigSettingValue(const HotfixLocalConfig* config);
    // The stored data for the installed package, or fresh data; null only on an unexpected failure.
    static std::unique_ptr<ResVersionData> Load();
    // Fresh data (the default version, the current package, an empty progress model), stored; null when it could
    // not be saved. The patch work folder is removed first.
    static std::unique_ptr<ResVersionData> InitData();
    // Removes the stored data and clears HotfixFlags::HasLaunchedGame. The progress record is left alone.
    static void Delete();
    // DownloadTempFolder + "/" + version: the folder of the archives that lead from `version`.
    static std::string GetDownloadTempFolder(const std::string& version);

    // Saves the progress record, then this data. False (logged) on failure.
    bool Save();
    // Takes the current pending target version as ResVersion and saves, when there is one.
    void UpdateResVersion();
    // This data as its stored JSON text.
    std::string ToJson() const;

    // The applied settings.
    static bool SaveInFile();
    static bool EncodeVersionData();
    static const std::string& DefaultResVersion();
    static void SetDefaultResVersion(const std::string& version);
    // Real path of the version data file.
    static std::string LocalVerDataPath();
    // The text the encoding self-test decrypts (the built-in one unless a test sets another). Tests only.
    static void SetEncodeSelfTestTextForTests(const std::string& text);
};

} // namespace Vorex::Framework::Hotfix
