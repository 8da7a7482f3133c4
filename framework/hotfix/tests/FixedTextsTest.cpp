// The hot-fix texts as stated: log lines, messages, file and folder names, package names and keys.
#include "framework/hotfix/base/HotfixLogger.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/model/PatchProgressRecord.h"
#include "framework/hotfix/patch/HDiffPatch.h"
#include "framework/hotfix/patch/HPatchUtils.h"
#include "framework/hotfix/predownload/HotFixPreDownload.h"
#include "framework/hotfix/request/ControlDataRequester.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/hotfix/steps/HotFixCheck.h"
#include "framework/hotfix/steps/HotFixDownload.h"
#include "framework/hotfix/steps/HotFixPatchBase.h"
#include "framework/hotfix/steps/HotFixReDownload.h"
#include "framework/hotfix/steps/HotFixRequestPatchData.h"
#include "framework/hotfix/steps/HotFixUnzipBase.h"
#include "framework/hotfix/steps/HotFixUpdateResVersion.h"
#include "framework/hotfix/steps/PatchTasks.h"
#include "framework/hotfix/unzip/ArchiveUnzipWorker.h"
#include "framework/hotfix/unzip/ZipUnzipWorker.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"
#include "framework/hotfix/version/ResVersionData.h"
#include "platform/testing/FixedText.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;

// Pins the hot-fix constants to literal texts, so that a changed constant no longer agrees with
// its row. Each row gives a case name, the text as the code holds it and the text expected, and
// the macro after a table takes that table under a label. Where a message is put together from
// several constants, the row joins them with {0} and {1} in place of the runtime values, so the
// literal shows the complete message. The rows share no state and their order carries no meaning.
// An intended change of text has to be made both in the constant and here.
const FixedText kNames[] = {
    {"HotfixTempFolder", HotfixService::HotfixTempFolder, "HotFixTemp"},
    {"UnzipTempFolder", HotfixService::UnzipTempFolder, "HotFixTemp/UnzipTemp"},
    {"PatchTempFolder", HotfixService::PatchTempFolder, "HotFixTemp/PatchTemp"},
    {"DownloadTempFolder", HotfixService::DownloadTempFolder, "HotFixTemp/DownloadTemp"},
    {"LocalVerDataFile", HotfixService::LocalVerDataFile, "vorex-hf-data.json"},
    {"PatchProgressRecordFile", HotfixService::PatchProgressRecordFile, "vorex-hf-record-data.txt"},
    {"PatchProgressJournalSuffix", PatchProgressRecord::kJournalSuffix, ".journal"},
    {"TempFileSuffix", HotfixService::TempFileSuffix, ".vorextemp"},
    {"FirstPackageName", HotfixService::FirstPackageName, "VorexFirstPackage__"},
    {"FullPackageName", HotfixService::FullPackageName, "VorexFullPackage__"},
    {"NoWritablePackage", HotfixService::kNoWritablePackage, "the writable package is not set up"},
    {"LocalConfigFile", HotfixLocalConfigHelper::kLocalConfigFile, "HotfixLocalConfig.json"},
    {"LoggerTag", HotfixLogger::kTag, "Hotfix"},
};
// Most of these names reach the disk. An installed client may already hold files and folders under
// them, so a renamed one would no longer be found. The unzip, patch and download folders all lie
// inside HotFixTemp, and a new name for that folder has to be carried into the other three.
VOREX_PIN_FIXED_TEXTS(Names, kNames);

// Two kinds of message stand here. NewException carries {0} and {1} inside the constant itself,
// while PatchOrderError is two constants with a value after each: versions 1.0.3 and 1.0.4 give
// "curVersion : 1.0.3 paramVersion:1.0.4" at its end. Turning one kind into the other also means
// changing the code that fills in the values.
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
    {"RecordNotVerified", PatchProgressRecord::kNotVerified, "the record is not a valid HFPatchInfoFB buffer"},
    {"JournalDamaged", PatchProgressRecord::kJournalDamaged, "the record's journal is damaged"},
    {"JournalMismatch", PatchProgressRecord::kJournalMismatch, "the record's journal does not match the record"},
    {"RecordLoadedError", HFPatchInfo::kLoadedError, "--errorInfoFb.Message------"},
};
// Several classes use the same constant names, such as kSaveFailed and kLoadFailed. The prefix in
// the case name, Record here and Version or LocalConfig further down, tells which class a failing
// row belongs to.
VOREX_PIN_FIXED_TEXTS(Model, kModel);

// Four messages share kExceptionPart, which is " exception:" with its leading space, so a change
// to it breaks four rows at once. The bytes EF BC 8C are the UTF-8 form of a full-width comma. A
// hex escape takes in every hex digit that follows it, and this one ends only because the next
// letter is j. Text starting with a to f there would need a split literal.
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
// VersionEnsureFolderFailed has the same text as RecordEnsureFolderFailed but comes from a
// constant of its own, so each is pinned separately. The text alone does not tell which of the two
// classes wrote a log line.
VOREX_PIN_FIXED_TEXTS(VersionData, kVersionData);

// The load message ends in a colon because the exception text follows it. The name of the file
// concerned is pinned with the other disk names in kNames.
const FixedText kLocalConfig[] = {
    {"LocalConfigLoadFailed", HotfixLocalConfigHelper::kLoadFailed,
     "load HotfixLocalConfig fail, use default, exception:"},
    {"LocalConfigNull", HotfixLocalConfigHelper::kLocalConfigNull, "_localConfig is null"},
};
VOREX_PIN_FIXED_TEXTS(LocalConfig, kLocalConfig);

// Covers the service together with its steps, unzip workers and patch helpers. Not every row is a
// message: TestMarkerFile is a file name and UnzipTempSuffix a suffix. ErrorLog joins two
// constants around the error type, with three spaces before "msg:". UnzipTaskFailed ends in a line
// break that belongs to the text, so whatever is appended starts on a new line. In
// TopPriorityError the bytes EF BC 9A are a full-width colon, and the brace after them ends the
// hex escape.
const FixedText kService[] = {
    {"TestMarkerFile", HotfixService::TestMarkerFile, "kramtset.kramtset"},
    {"ResVersionLoadFail", HotfixService::kResVersionLoadFail, "resVersion Load Fail,Please Retry"},
    {"ErrorLog", std::string(HotfixService::kErrorLogPrefix) + "{0}" + HotfixService::kErrorLogMessage + "{1}",
     "HotfixService Error :{0}   msg:{1}"},
    {"UnhandledErrorType", HotfixService::kUnhandledErrorType, "unhandle error type:"},
    {"CustomUrlsEmpty", HotfixService::kCustomUrlsEmpty, "[HotfixService] CustomUrls Fail,urls is empty or null."},
    {"CustomUrlsNoConfig", HotfixService::kCustomUrlsNoConfig,
     "[HotfixService] CustomUrls Fail,can't load local config."},
    {"CustomControlUrlsEmpty", HotfixService::kCustomControlUrlsEmpty,
     "[HotfixService] SetCustomIndependentControlDataUrls Fail,urls is empty or null."},
    {"CustomControlUrlsNoConfig", HotfixService::kCustomControlUrlsNoConfig,
     "[HotfixService] SetCustomIndependentControlDataUrls Fail,can't load local config."},
    {"EmptyCustomIdentifier", HotfixService::kEmptyCustomIdentifier, "not support empty customIdentifier"},
    {"NoProgress", HotfixService::kNoProgress, "the unfinished patch made no progress, version:"},
    {"UpdateResStepError", HotFixUpdateResVersion::kStepError, "HotFixUpdateResVersion Step Error{0}"},
    {"DeleteDownloadFolderError", HotFixUpdateResVersion::kDeleteFolderError,
     "[HotfixService]: When Delete TempDownloadFolder Error, Version:{0}  Error:{1}"},
    {"UnzipTempSuffix", ZipUnzipWorker::kTempSuffix, ".unzipTemp"},
    {"UnzipTaskFailed", ZipUnzipWorker::kTaskFailed, "TryHandleException Fail.\r\n"},
    {"ArchiveDisposed", ArchiveUnzipWorker::kDisposed, "_handle is disposed"},
    {"GenerateQueueError", HotFixUnzipBase::kGenerateQueueError, "[HotfixService] UnzipError When GenerateQueue : {0}"},
    {"UnzipEmpty", HotFixUnzipBase::kUnzipEmpty, "Unzip Empty , manifestFileName not found!"},
    {"ManifestNotExist", HotFixUnzipBase::kManifestNotExist, "[HotfixService] [{0}] ManifestFile not exist"},
    {"TopPriorityError", HotFixUnzipBase::kTopPriorityError,
     "[HotfixService] [{0}] TopPriorityError:{1}, Error:{2}, TopError\xEF\xBC\x9A{3}"},
    {"PatchStepError", HotFixPatchBase::kStepError, "HotFixPatchBase Step Error{0}"},
    {"ChecksumError", HotFixPatchBase::kChecksumError, "Vorex Patch ReDownloadError virtualPath :{0}"},
    {"ReDownloadException", HotFixPatchBase::kReDownloadException, "OnReDownloadSuc exception : "},
    {"PatchFailed", HotFixPatchBase::kPatchFailed, "hotfix patch failed"},
    {"PatchFailEvent", HotFixPatchBase::kPatchFailEvent, "hotfix patch error download file failed"},
    {"ExecutePatchError", HPatchUtils::kExecutePatchError, "ExecutePatch Error : {0}"},
    {"NoOldFile", HPatchUtils::kNoOldFile, "Cannot Find Old File When Patch,Path :"},
    {"FinishPatchError", HPatchUtils::kFinishPatchError,
     "ExecutePatch Error : HPatchUtils.FinishPatch DiffInfo VirtualPath :{0} Error:{1}"},
    {"ReDownloadError", HotFixReDownload::kReDownloadError, "HotFixReDownload Error VirtualPath :{0} Error: {1}"},
    {"QueryClosed", HotfixService::kQueryClosed,
     "When hotfixLocalConfig.openHotfix is false QueryHotfixInfo will always get false. "},
    {"QueryTooEarly", HotfixService::kQueryTooEarly,
     "Vorex Hotfix has not started or is going. Please call QueryHotfixInfo after the hotfix is complete. "},
    {"PreDownloadObject", HotFixPreDownload::kSceneObjectName, "HotFixPreDownload"},
    {"FinishLastPatchError", kFinishLastPatchError, "HotFixFinishLastPatch Error "},
    {"DownloadFail", HotFixDownload::kDownloadFail, "[HotfixService] Download Patch Fail."},
    {"StoreUrlRefused", HotFixCheck::kStoreUrlRefused, "[HotfixService] refused to open store address: "},
    {"NoResVersionData", HotFixRequestPatchData::kNoResVersionData, "no ResVersionData found, and create failed"},
    {"NoControlDataUrls", HotFixRequestPatchData::kNoControlDataUrls,
     "ControlDataUrls is null or ControlDataUrls.Length == 0"},
    {"ChainRepeats", HotFixRequestPatchData::kChainRepeats, "HFControlData chain repeats the version "},
    {"ChainTooLong", HotFixRequestPatchData::kChainTooLong, "HFControlData chain longer than 64 documents"},
};
// The 64 in ChainTooLong is written out in the text and does not follow a limit changed elsewhere,
// so the message and this row have to be updated by hand with it.
VOREX_PIN_FIXED_TEXTS(Service, kService);

// NotFound is the NoData text with "HttpStatusCode404Error, " in front, so a log search for the
// NoData text finds both. NullData is followed by the body received: a body of null gives
// "HFControlData is null,Json:null". DateParse puts the unreadable value between its two
// constants, as in "TryParse date(yesterday) fail,".
const FixedText kRequest[] = {
    {"NoServerUrls", ControlDataRequester::kNoServerUrls,
     "LocalConfig.serverUrls is null or .LocalConfig.serverUrls.Count == 0"},
    {"NullData", ControlDataRequester::kNullData, "HFControlData is null,Json:"},
    {"NotFound", ControlDataRequester::kNotFound, "HttpStatusCode404Error, Can not get remote HFControlData json."},
    {"NoData", ControlDataRequester::kNoData, "Can not get remote HFControlData json."},
    {"DateParse",
     std::string(ControlDataRequester::kDateParsePrefix) + "{0}" + ControlDataRequester::kDateParseSuffix + "{1}",
     "TryParse date({0}) fail,{1}"},
};
// ControlDataRequesterTest compares most messages with these same constants and would still pass
// if their wording changed. The literals here are what holds the wording itself.
VOREX_PIN_FIXED_TEXTS(Request, kRequest);

// This prefix is tagged "[HotFix]", while the service messages use "[HotfixService]". A
// case-sensitive log filter for one does not find the other.
const FixedText kControlData[] = {
    {"GetAppStoreUrlFail", HFPatchConfigData::kGetAppStoreUrlFail, "[HotFix] GetAppStoreUrl Fail:"},
};
VOREX_PIN_FIXED_TEXTS(ControlData, kControlData);

// DiffSuffix is part of the package layout: the diff for Lua/stored.lua is unpacked as
// Lua/stored.lua.patch. UpdateError, PatchException and PatchStreamException end in the same words
// from "Path:" on, so only their openings tell them apart in a log.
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
// HDiffPatchTest searches the log for pieces of NativeRes and Md5Error written out as literals,
// double spaces included. A change to either text has to be made there as well.
VOREX_PIN_FIXED_TEXTS(DiffPatch, kDiffPatch);

} // namespace
