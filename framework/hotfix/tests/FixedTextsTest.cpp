// The hot-fix texts as stated: log lines, messages, file and folder names, package names and keys.
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/patch/HDiffPatch.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "platform/testing/FixedText.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;

const FixedText kNames[] = {
    {"HotfixTempFolder", HotfixService::HotfixTempFolder, "HotFixTemp"},
    {"UnzipTempFolder", HotfixService::UnzipTempFolder, "HotFixTemp/UnzipTemp"},
    {"PatchTempFolder", HotfixService::PatchTempFolder, "HotFixTemp/PatchTemp"},
    {"DownloadTempFolder", HotfixService::DownloadTempFolder, "HotFixTemp/DownloadTemp"},
    {"LocalVerDataFile", HotfixService::LocalVerDataFile, "vorex-hf-data.json"},
    {"PatchProgressRecordFile", HotfixService::PatchProgressRecordFile, "vorex-hf-record-data.txt"},
    {"TempFileSuffix", HotfixService::TempFileSuffix, ".vorextemp"},
    {"FirstPackageName", HotfixService::FirstPackageName, "VorexFirstPackage__"},
    {"FullPackageName", HotfixService::FullPackageName, "VorexFullPackage__"},
    {"NoWritablePackage", HotfixService::kNoWritablePackage, "the writable package is not set up"},
    {"LocalConfigFile", HotfixLocalConfigHelper::kLocalConfigFile, "HotfixLocalConfig.json"},
};
VOREX_PIN_FIXED_TEXTS(Names, kNames);

const FixedText kModel[] = {
    {"PatchOrderError", std::string(HFPatchInfo::kPatchOrderError) + "{0}" + HFPatchInfo::kPatchOrderParam + "{1}",
     "VorexHotfix Patch Order Error  curVersion : {0} paramVersion:{1}"},
    {"NotSetBeforeUnzip", HFPatchInfo::kNotSetBeforeUnzip,
     "_curPatchProgressInfo.PatchStep Not set before UnZip  curstep : "},
    {"NotSetBeforePatch", HFPatchInfo::kNotSetBeforePatch,
     "_curPatchProgressInfo.PatchStep Not set before Patch  curstep : "},
    {"NewException", HFPatchInfo::kNewException, "Hotfix New Exception {0} Message: {1}"},
    {"SameException", HFPatchInfo::kSameException, "Same Exception Happened, ErrorType {0} Meesage:{1}"},
    {"RecordEnsureFolderFailed", HFPatchInfo::kEnsureFolderFailed, "EnsureFolder {0} failed"},
    {"RecordSaveFailed", HFPatchInfo::kSaveFailed, "save hotfix patch progress fail, exception:"},
    {"RecordLoadFailed", HFPatchInfo::kLoadFailed, "Load HFResVersionData Error : "},
    {"RecordLoadedError", HFPatchInfo::kLoadedError, "--errorInfoFb.Message------"},
};
VOREX_PIN_FIXED_TEXTS(Model, kModel);

const FixedText kVersionData[] = {
    {"LoadTextFailed", ResVersionData::kLoadTextFailed, "Load encryptJson exception:"},
    {"DecryptFileFailed",
     std::string(ResVersionData::kDecryptFileFailed) + "{0}" + ResVersionData::kExceptionPart + "{1}",
     "decryptJson:{0} exception:{1}"},
    {"DecryptPrefFailed",
     std::string(ResVersionData::kDecryptPrefFailed) + "{0}" + ResVersionData::kExceptionPart + "{1}",
     "encryptJson:{0} exception:{1}"},
    {"DeleteWrongFile", std::string(ResVersionData::kDeleteWrongFile) + "{0}" + ResVersionData::kExceptionPart + "{1}",
     "delete wrong file:{0} exception:{1}"},
    {"DeserializeFailed",
     std::string(ResVersionData::kDeserializeFailed) + "{0}" + ResVersionData::kExceptionPart + "{1}",
     "deserialize json to ResVersionData fail\xEF\xBC\x8Cjson:{0} exception:{1}"},
    {"LoadUnhandled", ResVersionData::kLoadUnhandled, "load hotfix resversion fail, unhandle exception:"},
    {"DeletePatchFolderFailed", ResVersionData::kDeletePatchFolderFailed,
     "ResVersionData InitData Delete HotFixTempPatchFolder Error :"},
    {"VersionSaveFailed", ResVersionData::kSaveFailed, "save hotfix resversion fail, exception:"},
    {"VersionDeleteFailed", ResVersionData::kDeleteFailed, "delete hotfix resversion fail, exception:"},
    {"VersionEnsureFolderFailed", ResVersionData::kEnsureFolderFailed, "EnsureFolder {0} failed"},
};
VOREX_PIN_FIXED_TEXTS(VersionData, kVersionData);

const FixedText kLocalConfig[] = {
    {"LocalConfigLoadFailed", HotfixLocalConfigHelper::kLoadFailed,
     "load HotfixLocalConfig fail, use default, exception:"},
};
VOREX_PIN_FIXED_TEXTS(LocalConfig, kLocalConfig);

const FixedText kControlData[] = {
    {"GetAppStoreUrlFail", HFPatchConfigData::kGetAppStoreUrlFail, "[HotFix] GetAppStoreUrl Fail:"},
};
VOREX_PIN_FIXED_TEXTS(ControlData, kControlData);

const FixedText kDiffPatch[] = {
    {"ManifestFileName", HDiffPatch::ManifestFileName, "diffManifest.json"},
    {"DiffSuffix", HDiffPatch::DiffSuffix, ".patch"},
    {"LibraryName", HDiffPatch::LibraryName, "hdiffz"},
    {"DeleteError", HDiffPatch::kDeleteError, "ExecutePatch Error Patch Delete File Error: {0} "},
    {"UpdateError", HDiffPatch::kUpdateError,
     "ExecutePatch Error HDiffPatch.Patch  Path: {0}  PatchType: {1} Error Message: {2}"},
    {"PatchException", HDiffPatch::kPatchException,
     "HDiffPatch.Patch Exception  Path: {0}  PatchType: {1} Error Message: {2}"},
    {"PatchStreamException", HDiffPatch::kPatchStreamException,
     "HDiffPatch.PatchStream Exception  Path: {0}  PatchType: {1} Error Message: {2}"},
    {"PatchResError", HDiffPatch::kPatchResError,
     "HDiffPatch.Patch Error res  Path: {0} DiffPath:{1} targetFileSize:{2}  res :{3}"},
    {"NoStream", HDiffPatch::kNoStream, "ExecutePatch Error HDiffPatch.ReadBytes curFileStream error {0}"},
    {"SeekError", HDiffPatch::kSeekError,
     "ExecutePatch Error HDiffPatch.ReadBytes SeekError: Please check if andorid streamingAssets be ziped"},
    {"Md5Error", HDiffPatch::kMd5Error,
     "ExecutePatch Error HDiffPatch.OnPatchDllRes File : {0} MD5 Check Error.ori : {1} ,cur :{2}"},
    {"NativeRes", HDiffPatch::kNativeRes, "HDiffPatchz  Execute {0}  res {1}"},
    {"VerifyException", HDiffPatch::kVerifyException, "OnPatchDllRes Exception "},
};
VOREX_PIN_FIXED_TEXTS(DiffPatch, kDiffPatch);

} // namespace
