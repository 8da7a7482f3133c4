// Every fixed text of the framework core (log lines, messages, exception texts, file and folder names, keys),
// pinned once against its literal. Behaviour tests match these texts through the constants; this table is
// the one place that says what each constant must hold. A text made of fragments around values is pinned whole:
// the row joins the constants with "{0}", "{1}" where the values go, against the fragments as written.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/archive/VorexArchiveUtil.h"
#include "framework/core/archive/ZipUtil.h"
#include "framework/core/base/Singleton.h"
#include "framework/core/buffer/LoopByteBuffer.h"
#include "framework/core/collections/CQueue.h"
#include "framework/core/collections/ObservableList.h"
#include "framework/core/crypto/CRC32Util.h"
#include "framework/core/crypto/MD5Util.h"
#include "framework/core/debug/DebugUIPanel.h"
#include "framework/core/device/AndroidMemoryProfiler.h"
#include "framework/core/device/DiskUtils.h"
#include "framework/core/device/DiskUtilsBridge.h"
#include "framework/core/filesystem/AABRuntimeSetting.h"
#include "framework/core/filesystem/FileSystemSetting.h"
#include "framework/core/filesystem/FileSystemSettingConfig.h"
#include "framework/core/filesystem/InApkSetting.h"
#include "framework/core/filesystem/Inner2OuterCopier.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/OuterPackageFileChecker.h"
#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"
#include "framework/core/filesystem/VFileFormat.h"
#include "framework/core/filesystem/VFileIndex.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/filesystem/VorexSetting.h"
#include "framework/core/json/JsonUtilityExtension.h"
#include "framework/core/json/VorexJSON.h"
#include "framework/core/kernel/AsyncManager.h"
#include "framework/core/kernel/FileReaderAsyncTask.h"
#include "framework/core/kernel/Request.h"
#include "framework/core/kernel/VorexConstant.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/net/FtpHelper.h"
#include "framework/core/pool/ObjectPool.h"
#include "framework/core/pool/SceneObjectPool.h"
#include "framework/core/pool/VorexObjPool.h"
#include "framework/core/prefs/VorexPlayerPrefs.h"
#include "framework/core/prefs/VorexPlayerPrefsKeyDefine.h"
#include "framework/core/report/ReportConsts.h"
#include "framework/core/report/ReportUtil.h"
#include "framework/core/service/HttpBridge.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/start/CoreInjector.h"
#include "framework/core/start/VorexFramework.h"
#include "framework/core/utility/AppConfig.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/core/utility/PathUtil.h"
#include "framework/core/utility/Utility.h"
#include "platform/testing/FixedText.h"

namespace {

using namespace Vorex;
using namespace Vorex::Core;
using namespace Vorex::Core::FileSystem;
using namespace Vorex::Core::ReportSystem;
using namespace Vorex::Core::Service;
using namespace Vorex::Framework;
using Vorex::Framework::Core::AAB::AABRuntimeSetting;

using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;

// Makes an owning string from a view. A std::string is not created implicitly from a
// std::string_view, and a view cannot be joined to a literal with +, so a constant held as a view
// has to pass through here first. In Text(VorexJSON::kInvalidCharPrefix) + "{0}" the left side is
// already a string, which makes the rest of the chain valid. The length comes from the view, so no
// terminating NUL is needed.
std::string Text(std::string_view text) {
    return std::string(text);
}

// A row holds a label made of class and constant name, the constant itself, and the expected text
// typed out by hand. The third column must stay a literal: if it named the constant, both sides
// would change together and the row could not fail. CoreInjector::GetPlatformName returns
// kAndroidPlatformName and throws kUnknownPlatform; its other names, such as "iOS" and "Linux",
// are literals inside that function and have no row here.
const FixedText kStart[] = {
    {"VorexFramework_kAlreadyStarted", VorexFramework::kAlreadyStarted, "VorexFramework already started."},
    {"CoreInjector_kUnknownPlatform", CoreInjector::kUnknownPlatform, "Unknown Platform."},
    {"CoreInjector_kAndroidPlatformName", CoreInjector::kAndroidPlatformName, "Android"},
};
// The table has internal linkage and this line is its only use, so a table without such a line
// would compile while none of its rows were checked. A new group therefore needs both parts, the
// array and the macro line, with a group name that no other table in the file uses.
VOREX_PIN_FIXED_TEXTS(Start, kStart);

// The std::string around kLogFormatPrefix is needed because two C strings cannot be added; with it
// the row yields "#Vorex# " plus "{0}", which also pins the space after the second "#".
// kSameTagMessage and kLoadErrorPrefix end in a space as well, and that space is part of the
// expected text. The three AsyncManager formats differ only in the bracketed state name, so a copy
// of one into another's place shows up here.
const FixedText kKernel[] = {
    {"VorexConstant_LuaByte64Extension", VorexConstant::LuaByte64Extension, ".64bytes"},
    {"VorexConstant_LuaByte32Extension", VorexConstant::LuaByte32Extension, ".32bytes"},
    {"VorexCore_kSceneObjectName", VorexCore::kSceneObjectName, "VorexCore"},
    {"VorexCore_kQuitMessage", VorexCore::kQuitMessage, "Application Is Quit, Can Not CreateInstance"},
    {"VorexCore_kLogFormatPrefix", std::string(VorexCore::kLogFormatPrefix) + "{0}", "#Vorex# {0}"},
    {"AsyncManager_kBeforeLoopedFormat", AsyncManager::kBeforeLoopedFormat, "AsyncTask {0} [AS_Before] looped."},
    {"AsyncManager_kDoingLoopedFormat", AsyncManager::kDoingLoopedFormat, "AsyncTask {0} [AS_Doing] looped."},
    {"AsyncManager_kAfterLoopedFormat", AsyncManager::kAfterLoopedFormat, "AsyncTask {0} [AS_After] looped."},
    {"Request_kSameTagMessage", Request::kSameTagMessage, "Same Tag already exist: "},
    {"FileReaderAsyncTask_kNullCallbackMessage", FileReaderAsyncTask::kNullCallbackMessage,
     "callback can't be null when read file"},
    {"FileReaderAsyncTask_kEmptyRequestMessage", FileReaderAsyncTask::kEmptyRequestMessage,
     "request can't be null & empty when read file"},
    {"FileReaderAsyncTask_kLoadErrorPrefix", FileReaderAsyncTask::kLoadErrorPrefix, "error on load file "},
};
VOREX_PIN_FIXED_TEXTS(Kernel, kKernel);

// Each message names the function that has to be set first, and the two classes punctuate
// differently: the ServiceFactory texts end without a full stop, the HttpBridge texts with one.
// Keep that difference when adding a row, since a single character is enough to make the two sides
// unequal. The function name inside a message is plain text, so renaming the function in code does
// not update it.
const FixedText kService[] = {
    {"ServiceFactory_kNoSubpackageService", ServiceFactory::kNoSubpackageService,
     "Init GetSubpackageDownloadService First"},
    {"ServiceFactory_kNoClearReadyTagFolder", ServiceFactory::kNoClearReadyTagFolder,
     "Init ClearSubpackageReadyTagFolder First"},
    {"ServiceFactory_kNoOptionalPackageExist", ServiceFactory::kNoOptionalPackageExist,
     "Init GetOptionalPackageExistFunc First"},
    {"ServiceFactory_kNoHttpDownloadService", ServiceFactory::kNoHttpDownloadService,
     "Init GetHttpDownloadService First"},
    {"ServiceFactory_kNoHttpDownloader", ServiceFactory::kNoHttpDownloader, "Init GetDefaultHttpDownloader First"},
    {"ServiceFactory_kNoHttpWebRequestService", ServiceFactory::kNoHttpWebRequestService,
     "Init GetHttpWebRequestService First"},
    {"HttpBridge_kNoCalcRealDownloadSize", HttpBridge::kNoCalcRealDownloadSize, "Init CalcRealDownloadSize First."},
    {"HttpBridge_kNoSetNetworkStatusObseverUrls", HttpBridge::kNoSetNetworkStatusObseverUrls,
     "Init SetNetworkStatusObseverUrls First."},
    {"HttpBridge_kNoSetInvokeCallback", HttpBridge::kNoSetInvokeCallback, "Init SetInvokeCallback First."},
    {"HttpBridge_kNoSetLimitSpeed", HttpBridge::kNoSetLimitSpeed, "Init SetLimitSpeed First."},
    {"HttpBridge_kNoGenAndroidJavaClass", HttpBridge::kNoGenAndroidJavaClass, "Init GenAndroidJavaClass First."},
    {"HttpBridge_kNoDisposeAndroidJavaClass", HttpBridge::kNoDisposeAndroidJavaClass,
     "Init DisposeAndroidJavaClass First."},
};
VOREX_PIN_FIXED_TEXTS(Service, kService);

// The two titles are not ASCII, so what is compared is their encoded bytes: in UTF-8 the first
// takes 15 bytes for five characters and the second 6 bytes for two. This file and the header with
// the constants must be read by the compiler in the same encoding, or the rows differ although the
// texts look alike. The scene object name is a string of its own and does not follow a rename of
// the class.
const FixedText kDebug[] = {
    {"DebugUIPanel_kSceneObjectName", DebugUIPanel::kSceneObjectName, "DebugUIPanel"},
    {"DebugUIPanel_kBackTitle", DebugUIPanel::kBackTitle, "回到上一级"},
    {"DebugUIPanel_kCloseTitle", DebugUIPanel::kCloseTitle, "关闭"},
};
VOREX_PIN_FIXED_TEXTS(Debug, kDebug);

// Adjacent literals in a row are merged by the compiler, so "VorexSetting/"
// "RedundantFileCheckSumInfoFB" "_Temp" is one path without gaps. In kNormalisedDuplicatePath the
// escapes stand for a single backslash between double quotes. kNotExist is built from a prefix and
// a suffix around the slot, and the brackets belong to those fragments: the result reads "Try Copy
// File({0}) To OuterPackage,But It's Not Exist." The index messages number their slots, so a
// changed number fails even when the wording stays the same.
const FixedText kFileSystem[] = {
    {"VFileSystem_AssetModuleDeleteRedundantFileMarkFilePath", VFileSystem::AssetModuleDeleteRedundantFileMarkFilePath,
     "VorexSetting/DeleteRedundantFile_Asset"},
    {"VFileSystem_kMoveRecordFileName", VFileSystem::kMoveRecordFileName, "FileMoveRecorder.bytes"},
    {"VFileSystem_kVorexSettingFolder", VFileSystem::kVorexSettingFolder, "VorexSetting/"},
    {"VFileSystem_kBuildinSettingFolder", VFileSystem::kBuildinSettingFolder, "VorexSetting/BuildinSetting/"},
    {"VFileSystem_kInApkSettingFolder", VFileSystem::kInApkSettingFolder, "VorexSetting/Resources/"},
    {"VFileSystem_kEditorSettingFolder", VFileSystem::kEditorSettingFolder, "Assets/VorexSetting/EditorSetting/"},
    {"VFileSystem_kNoInnerFile", VFileSystem::kNoInnerFile, "no inner file "},
    {"VFileSystem_kModeAccessMismatch", VFileSystem::kModeAccessMismatch,
     "'fileMode' and 'fileAccess' do not cooperate."},
    {"VFileSystem_kNotAValidFullPath", VFileSystem::kNotAValidFullPath, "'{0}' is not a valid full path!"},
    {"FileSystemSetting_kFileName", FileSystemSetting::kFileName, "FileSystemSettingConfig.json"},
    {"FileSystemSetting_FileSystemSettingPath", FileSystemSetting::FileSystemSettingPath,
     "VorexSetting/BuildinSetting/FileSystemSettingConfig.json"},
    {"FileSystemSetting_kNullConfig", FileSystemSetting::kNullConfig, "_RedundantFileConfig is null"},
    {"FileSystemSetting_kBundles", FileSystemSetting::kBundles, "Bundles"},
    {"FileSystemSetting_kVorexSetting", FileSystemSetting::kVorexSetting, "VorexSetting"},
    {"Inner2OuterFileConfigItem_kTextFormat", Inner2OuterFileConfigItem::kTextFormat, "Path:{0}, Override:{1}"},
    {"InApkSetting_kFileName", InApkSetting::kFileName, "InApkSetting.json"},
    {"InApkSetting_kResourceName", InApkSetting::kResourceName, "InApkSetting"},
    {"InApkSetting_kLoadFailed", InApkSetting::kLoadFailed, "Get InApkSetting failed."},
    {"InnerPackage_kRootBeforeInit", InnerPackage::kRootBeforeInit, "Assets/"},
    {"InnerPackage_kSplitApkName", InnerPackage::kSplitApkName, "split_install_time.apk"},
    {"InnerPackage_kBaseApkMarker", InnerPackage::kBaseApkMarker, "base.apk!"},
    {"InnerPackage_kSplitApkMarker", InnerPackage::kSplitApkMarker, "split_install_time.apk!"},
    {"InnerPackage_kExpansionSuffix", InnerPackage::kExpansionSuffix, "obb"},
    {"InnerPackage_kPatchPrefix", InnerPackage::kPatchPrefix, "patch"},
    {"InnerPackage_kCantFindFile", InnerPackage::kCantFindFile, "Can't find file \"{0}\" in archive or vfileContent."},
    {"InnerPackage_kCantFindContentFile", InnerPackage::kCantFindContentFile, "Can't find file \"{0}\" in archive."},
    {"InnerPackage_kHasDirectory", InnerPackage::kHasDirectory, "HasDirectory"},
    {"VFileFormat_kIndexFileName", VFileFormat::kIndexFileName, "_vfileIndexV2.fb"},
    {"VFileFormat_kContentFilePrefix", VFileFormat::kContentFilePrefix, "_vfileContent"},
    {"VFileFormat_kArchiveAssetsPrefix", VFileFormat::kArchiveAssetsPrefix, "assets/"},
    {"VFileIndex_kCorruptIndex", VFileIndex::kCorruptIndex,
     "File index \"{0}\" is corrupt or truncated: its {1} bytes fail verification."},
    {"VFileIndex_kDuplicatePath", VFileIndex::kDuplicatePath, "File index \"{0}\" lists \"{1}\" more than once."},
    {"VFileIndex_kNormalisedDuplicatePath", VFileIndex::kNormalisedDuplicatePath,
     "File index \"{0}\" lists \"{1}\", which repeats \"{2}\" once \"\\\" reads as \"/\"; the entry is skipped."},
    {"VFileIndex_kPathWithNul", VFileIndex::kPathWithNul,
     "File index \"{0}\" lists \"{1}\", a path holding a NUL byte; the entry is skipped."},
    {"VFileIndex_kEntryWithoutPath", VFileIndex::kEntryWithoutPath,
     "File index \"{0}\" has an entry without a path in content file {1}."},
    {"VFileIndex_kUnsafeContentFile", VFileIndex::kUnsafeContentFile,
     "File index \"{0}\" names the content file \"{1}\", which lies outside the package."},
    {"OuterPackage_kOuterFolderName", OuterPackage::kOuterFolderName, "OuterPackage"},
    {"OuterPackage_kCopyTempSuffix", OuterPackage::kCopyTempSuffix, ".copyTemp"},
    {"OuterPackage_kNotExist", std::string(OuterPackage::kNotExistPrefix) + "{0}" + OuterPackage::kNotExistSuffix,
     "Try Copy File("
     "{0}"
     ") To OuterPackage,But It's Not Exist."},
    {"OuterPackage_kCopyFailedPrefix", OuterPackage::kCopyFailedPrefix, "CopyFromInternal: "},
    {"OuterPackage_kCopyListInvokeFailed", OuterPackage::kCopyListInvokeFailed,
     "GetInner2OuterFileList DynamicInvoke failed , please check the delegate registed :\n {0}"},
    {"OuterPackage_kInner2OuterJsonFailed", OuterPackage::kInner2OuterJsonFailed,
     "读取Inner2Outer列表的json文件失败，请检查Vorex->FileSystem->FileSystemSettingWindows "
     "添加要拷贝到包外的文件配置里配置的json格式是否正确"},
    {"OuterPackage_kInner2OuterJsonEmpty", OuterPackage::kInner2OuterJsonEmpty,
     "FileSystemSetting.InnerToOuterJsonList[{0}]:{1}中没有识别到需要复制的文件，请确认并移除该配置"},
    {"Inner2OuterCopier_kRecordFileName", Inner2OuterCopier::kRecordFileName, "Inner2OuterCopyRecord.json"},
    {"Inner2OuterCopier_kDefaultFolder", Inner2OuterCopier::kDefaultFolder, "Cri"},
    {"Inner2OuterCopier_kMetaSuffix", Inner2OuterCopier::kMetaSuffix, ".meta"},
    {"RedundantFileCheckSumInfo_RedundantFileCheckSumInfoFBName",
     RedundantFileCheckSumInfo::RedundantFileCheckSumInfoFBName, "RedundantFileCheckSumInfoFB"},
    {"RedundantFileCheckSumInfo_RedundantFileCheckSumInfoFB_RelativePath",
     RedundantFileCheckSumInfo::RedundantFileCheckSumInfoFB_RelativePath,
     "VorexSetting/"
     "RedundantFileCheckSumInfoFB"},
    {"RedundantFileCheckSumInfo_TempRedundantFileCheckSumInfoFB_RelativePath",
     RedundantFileCheckSumInfo::TempRedundantFileCheckSumInfoFB_RelativePath,
     "VorexSetting/"
     "RedundantFileCheckSumInfoFB"
     "_Temp"},
    {"OuterPackageFileChecker_kOnFinishNull", OuterPackageFileChecker::kOnFinishNull,
     "[OuterPackageFileChecker] onFinish can not be null"},
    {"OuterPackageFileChecker_kMissingCheckSumInfo", OuterPackageFileChecker::kMissingCheckSumInfo,
     "try check outerpackage files but outer == null({0})  inner == null({1})"},
    {"OuterPackageFileChecker_kMissingFile", OuterPackageFileChecker::kMissingFile,
     "[OuterPackageFileChecker][Check] Result: {0} Missing file: {1}"},
    {"AABRuntimeSetting_NORMAL_ASSET_LEVEL", AABRuntimeSetting::NORMAL_ASSET_LEVEL, "NORMAL_ASSET_LEVEL"},
    {"AABRuntimeSetting_kRuntimeSettingsFileName", AABRuntimeSetting::kRuntimeSettingsFileName,
     "AABRuntimeSettings.json"},
    {"AABRuntimeSetting_kAssetPackInfoFileName", AABRuntimeSetting::kAssetPackInfoFileName, "AABAssetPackInfoFB.txt"},
    {"AABRuntimeSetting_AABRuntimeSettingsVirtualPath", AABRuntimeSetting::AABRuntimeSettingsVirtualPath,
     "VorexSetting/BuildinSetting/"
     "AABRuntimeSettings.json"},
    {"AABRuntimeSetting_AABAssetPackInfoFBVirtualPath", AABRuntimeSetting::AABAssetPackInfoFBVirtualPath,
     "VorexSetting/BuildinSetting/"
     "AABAssetPackInfoFB.txt"},
    {"AABRuntimeSetting_kFastFollowAssetPackNameFormat", AABRuntimeSetting::kFastFollowAssetPackNameFormat,
     "fast_follow_{0}"},
    {"VorexSetting_kFilePath", VorexSetting::kFilePath, "VorexSetting/EditorSetting/VorexSetting.json"},
};
// A folder change reaches several rows of the table above. "VorexSetting/BuildinSetting/" stands
// alone in kBuildinSettingFolder and again at the head of FileSystemSettingPath,
// AABRuntimeSettingsVirtualPath and AABAssetPackInfoFBVirtualPath; the file names at their ends
// have rows of their own. Slashes count: VFileSystem::kVorexSettingFolder ends in "/", while
// FileSystemSetting::kVorexSetting holds the same word without it, so one cannot replace the
// other. The two apk markers likewise end in "!", which kSplitApkName lacks.
VOREX_PIN_FIXED_TEXTS(FileSystem, kFileSystem);

// Some texts here have a twin in another group: kMetaExtension holds ".meta" like
// Inner2OuterCopier::kMetaSuffix, and kBundlesFolder is "Bundles/" where
// FileSystemSetting::kBundles is "Bundles". They are separate constants with separate rows, so a
// change to one leaves the other as it was. kPlatformNameNotInitialised names the hook that
// CoreInjector::Regist fills. kColorComponentOutOfRange has four slots although only the first
// three carry the labels r, g and b, so code that fills it needs four values.
const FixedText kUtility[] = {
    {"FileUtil_NativeFileUtilLibraryName", FileUtil::NativeFileUtilLibraryName, "vorexnativefileutil"},
    {"FileUtil_kIsFileExistEntryPoint", FileUtil::kIsFileExistEntryPoint, "IsFileExist"},
    {"FileUtil_kEnsureFolderDenied", FileUtil::kEnsureFolderDenied,
     "EnsureFolder failed with UnauthorizedAccessException"},
    {"FileUtil_kMetaExtension", FileUtil::kMetaExtension, ".meta"},
    {"PathUtil_kPlatformNameNotInitialised", PathUtil::kPlatformNameNotInitialised,
     "Init PathUtil.GetPlatformName First."},
    {"PathUtil_kVorexFolder", PathUtil::kVorexFolder, "Vorex"},
    {"PathUtil_kBundlesFolder", PathUtil::kBundlesFolder, "Bundles/"},
    {"Utility_kRemoveLengthOutOfRange", Utility::kRemoveLengthOutOfRange,
     "removeLength:{0} out of the number of smr materials:{1}"},
    {"Utility_kColorComponentOutOfRange", Utility::kColorComponentOutOfRange,
     "Only accept numbers between 0 - 255, r:{0},g:{1},b:{2},{3}"},
    {"AppConfig_AppName", Text(AppConfig::AppName), "Vorex"},
};
VOREX_PIN_FIXED_TEXTS(Utility, kUtility);

// The log file row starts from std::string("{0}/") so that each following + has a string on its
// left. Only "MemoryDump_" and ".csv" come from the class; the slash, the slots and the date
// pattern are typed into both columns. The row therefore pins the two fragments and shows the
// intended whole, but it cannot notice a change in how the running code formats the time. Both
// DiskUtilsBridge messages name hooks that CoreInjector::Regist sets.
const FixedText kDevice[] = {
    {"DiskUtils_kJavaClass", DiskUtils::kJavaClass, "com.marnu.diskutils.DiskUtils"},
    {"DiskUtilsBridge_kCheckAvailableSpaceBytesNotInitialised",
     DiskUtilsBridge::kCheckAvailableSpaceBytesNotInitialised, "Init DiskUtilsBridge.CheckAvailableSpaceBytes First."},
    {"DiskUtilsBridge_kIsHardDiskFullNotInitialised", DiskUtilsBridge::kIsHardDiskFullNotInitialised,
     "Init DiskUtilsBridge.IsHardDiskFull First."},
    {"AndroidMemoryProfiler_kLogFileName",
     std::string("{0}/") + AndroidMemoryProfiler::kLogFilePrefix + "{1:yyyy-MM-dd_HH-mm-ss}" +
         AndroidMemoryProfiler::kLogFileExtension,
     "{0}/MemoryDump_{1:yyyy-MM-dd_HH-mm-ss}.csv"},
    {"AndroidMemoryProfiler_kNameColumn", AndroidMemoryProfiler::kNameColumn, "name"},
    {"AndroidMemoryProfiler_kStatUnitSuffix", AndroidMemoryProfiler::kStatUnitSuffix, " [KB]"},
    {"AndroidMemoryProfiler_kStatNames0", AndroidMemoryProfiler::kStatNames[0], "summary.native-heap"},
    {"AndroidMemoryProfiler_kStatNames1", AndroidMemoryProfiler::kStatNames[1], "summary.private-other"},
    {"AndroidMemoryProfiler_kStatNames2", AndroidMemoryProfiler::kStatNames[2], "summary.graphics"},
    {"AndroidMemoryProfiler_kStatNames3", AndroidMemoryProfiler::kStatNames[3], "summary.system"},
    {"AndroidMemoryProfiler_kStatNames4", AndroidMemoryProfiler::kStatNames[4], "summary.code"},
    {"AndroidMemoryProfiler_kStatNames5", AndroidMemoryProfiler::kStatNames[5], "summary.total-swap"},
    {"AndroidMemoryProfiler_kStatNames6", AndroidMemoryProfiler::kStatNames[6], "summary.total-pss"},
};
// The stat names above are pinned by index, so their order is fixed along with their wording:
// swapping entries 3 and 4 fails two rows, since "summary.system" and "summary.code" would trade
// places. The rows read indexes 0 to 6, so the list must keep at least seven entries or the last
// row reads out of range. An eighth entry would pass unnoticed until it gets a row for index 7.
VOREX_PIN_FIXED_TEXTS(Device, kDevice);

// CRC32Util and MD5Util each define a FileErrorPrefix with the same text, GetMD5HashFromFile()
// included, and each has its own row, so an edit to just one of them is caught. The two length
// messages both speak of 4 bytes, the size of a CRC-32 value. MissingPathLog ends in a space,
// which keeps a path appended to it apart from the words. In CostLogFormat slot 0 comes before
// slot 1, the one followed by the unit s.
const FixedText kCrypto[] = {
    {"CRC32Util_FileErrorPrefix", CRC32Util::FileErrorPrefix, "GetMD5HashFromFile() fail, error:"},
    {"CRC32Util_NoRoomForCrcMessage", CRC32Util::NoRoomForCrcMessage,
     "Length of data should be less than array length - 4 bytes of CRC data"},
    {"CRC32Util_InputTooShortMessage", CRC32Util::InputTooShortMessage, "Input array should be 4 bytes at least"},
    {"MD5Util_FileErrorPrefix", MD5Util::FileErrorPrefix, "GetMD5HashFromFile() fail, error:"},
    {"MD5Util_MissingPathLog", MD5Util::MissingPathLog, "Can't find path "},
    {"MD5Util_CostLogFormat", MD5Util::CostLogFormat, "Generate md5 from {0} cost {1} s"},
};
VOREX_PIN_FIXED_TEXTS(Crypto, kCrypto);

// The spaces around the missing entry's name belong to the fragments, not to the slot: the prefix
// ends with a colon and a space, and the suffix begins with a space. Trimming either one changes
// the joined text and fails the row. kPackFailedFormat contains a real line break followed by one
// space before slot 2, so a message filled from it spans at least two lines, and anything that
// searches for it line by line sees only a part.
const FixedText kArchive[] = {
    {"ZipUtil_kMiniGameOnlyMessage", ZipUtil::kMiniGameOnlyMessage,
     "Function Invalid On Current Platform,Only Valid For MiniGame"},
    {"ZipUtil_kEntryMissing", std::string(ZipUtil::kEntryMissingPrefix) + "{0}" + ZipUtil::kEntryMissingSuffix,
     "目标文件: "
     "{0}"
     " 不存在"},
    {"ZipUtil_kPackFailedFormat", ZipUtil::kPackFailedFormat,
     "ZipUtil.ZipFileFromDirectoryExceptInvalidFileTypes with srcName {0}, destName {1} failed with exception :\n {2}"},
    {"VorexArchiveUtil_kLibraryName", VorexArchiveUtil::kLibraryName, "vorexarchive"},
};
VOREX_PIN_FIXED_TEXTS(Archive, kArchive);

// The first row joins two fragments and two slots; with x and 12 filled in it would read "invlid
// json, 'x' at 12". The opening quote mark belongs to the prefix and the closing one to the middle
// fragment. Because a slot stands between them, moving a quote from one fragment to the other
// changes the result and is caught. kInvalidInt ends with an opening double quote, so whatever is
// appended follows it directly. Of the three type messages, only the dictionary one has two slots.
const FixedText kJson[] = {
    {"VorexJSON_kInvalidChar", Text(VorexJSON::kInvalidCharPrefix) + "{0}" + Text(VorexJSON::kInvalidCharAt) + "{1}",
     "invlid json, '{0}' at {1}"},
    {"VorexJSON_kMapOpenString", Text(VorexJSON::kMapOpenString), "another \" is needed"},
    {"VorexJSON_kMapOpenObject", Text(VorexJSON::kMapOpenObject), "'}' is needed"},
    {"VorexJSON_kListOpenString", Text(VorexJSON::kListOpenString), "a another \" needed"},
    {"VorexJSON_kListOpenList", Text(VorexJSON::kListOpenList), "']' is needed"},
    {"VorexJSON_kListNotSupported", Text(VorexJSON::kListNotSupported), "List with type {0} is not supported"},
    {"VorexJSON_kArrayNotSupported", Text(VorexJSON::kArrayNotSupported), "Array with type {0} is not supported"},
    {"VorexJSON_kDictionaryNotSupported", Text(VorexJSON::kDictionaryNotSupported),
     "Dictionary<{0},{1}> is not supported"},
    {"VorexJSON_kKeyAdded", Text(VorexJSON::kKeyAdded), "{0} has been added"},
    {"VorexJSON_kInvalidInt", Text(VorexJSON::kInvalidInt), "invalid str for int \""},
    {"JsonUtilityExtension_kNull", Text(JsonUtilityExtension::kNull), "null"},
};
// These rows use exact wording, so a reworded parser message needs its constant and its literal
// changed in the same edit. Tests that match through the constant would go on passing after a
// change to the constant alone; the literal is what makes such a change visible.
VOREX_PIN_FIXED_TEXTS(Json, kJson);

// A static member of a class template can be named only through a concrete type, so int stands in
// as the element type. The rows check the int instantiation; other element types share the text as
// long as no specialisation redefines it. CQueue and ObservableList each hold their own
// "Argument_InvalidOffLen", hence one row for each class. These texts are identifiers rather than
// sentences, and their underscores and capitals count.
const FixedText kCollections[] = {
    {"CQueue_EmptyQueueMessage", Collections::CQueue<int>::EmptyQueueMessage, "EmptyQueue"},
    {"CQueue_InvalidOffLenMessage", Collections::CQueue<int>::InvalidOffLenMessage, "Argument_InvalidOffLen"},
    {"ObservableList_InvalidOffLenMessage", Collections::ObservableList<int>::InvalidOffLenMessage,
     "Argument_InvalidOffLen"},
};
VOREX_PIN_FIXED_TEXTS(Collections, kCollections);

// A key's text cannot be derived from its constant's name: CLEAR_OUTPACKAGE_FLAG holds
// "vorex_ClearOutPackageFiles", while FORCE_NOT_ENCODE_VERSION_FILE holds its own name. Prefixes
// vary too, between "vorex_", "Vorex_Asset_" and none, and case matters. A value saved under one
// key is not found under another, so editing a key loses track of what installed copies have
// already stored. Copy the text exactly when adding a row. The last row is a message, not a key;
// it puts the rejected key between its brackets.
const FixedText kPrefs[] = {
    {"VorexPlayerPrefsKeyDefine_CLEAR_OUTPACKAGE_FLAG", VorexPlayerPrefsKeyDefine::CLEAR_OUTPACKAGE_FLAG,
     "vorex_ClearOutPackageFiles"},
    {"VorexPlayerPrefsKeyDefine_PRE_BUILD_GUID", VorexPlayerPrefsKeyDefine::PRE_BUILD_GUID, "vorex_prebuildGUID"},
    {"VorexPlayerPrefsKeyDefine_COPY_FILE_ON_FIRST_LAUNCH_FLAG",
     VorexPlayerPrefsKeyDefine::COPY_FILE_ON_FIRST_LAUNCH_FLAG, "vorex_CopyFileFromInner2Outer"},
    {"VorexPlayerPrefsKeyDefine_SUBPACKAGE_ALLOW_CARRIER_DATA_NETWORK_DOWNLOADING_STORE_KEY",
     VorexPlayerPrefsKeyDefine::SUBPACKAGE_ALLOW_CARRIER_DATA_NETWORK_DOWNLOADING_STORE_KEY,
     "Vorex_Asset_AllowCarrierDataNetworkDownloading"},
    {"VorexPlayerPrefsKeyDefine_SUBPACKAGE_ALLOW_BACKAGEGROUND_DOWNLOADING_STORE_KEY",
     VorexPlayerPrefsKeyDefine::SUBPACKAGE_ALLOW_BACKAGEGROUND_DOWNLOADING_STORE_KEY,
     "Vorex_Asset_AllowBackgroundDownloading"},
    {"VorexPlayerPrefsKeyDefine_SUBPACKAGE_AUTO_RETRY_DOWNLOADING_STORE_KEY",
     VorexPlayerPrefsKeyDefine::SUBPACKAGE_AUTO_RETRY_DOWNLOADING_STORE_KEY, "Vorex_Asset_AutoRetryDownloading"},
    {"VorexPlayerPrefsKeyDefine_HOTFIX_LOCAL_RES_VERSION_DATA_KEY",
     VorexPlayerPrefsKeyDefine::HOTFIX_LOCAL_RES_VERSION_DATA_KEY, "VorexHotfixResVersionDataKey"},
    {"VorexPlayerPrefsKeyDefine_VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY",
     VorexPlayerPrefsKeyDefine::VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY, "VOREX_HOTFIX_HAS_LAUNCHED_GAME_KEY"},
    {"VorexPlayerPrefsKeyDefine_FORCE_NOT_ENCODE_VERSION_FILE",
     VorexPlayerPrefsKeyDefine::FORCE_NOT_ENCODE_VERSION_FILE, "FORCE_NOT_ENCODE_VERSION_FILE"},
    {"VorexPlayerPrefsKeyDefine_VOREX_FIRST_PACKAGE_HOTFIX_OCCURRED",
     VorexPlayerPrefsKeyDefine::VOREX_FIRST_PACKAGE_HOTFIX_OCCURRED, "VOREX_FIRST_PACKAGE_HOTFIX_OCCURRED"},
    {"VorexPlayerPrefs_kInvalidKey",
     std::string(VorexPlayerPrefs::kInvalidKeyPrefix) + "{0}" + VorexPlayerPrefs::kInvalidKeySuffix,
     "Invalid VorexPlayerPrefs Key,Please Define Key("
     "{0}"
     ") In Class VorexPlayerPrefsKeyDefine Brfore Ues It."},
};
VOREX_PIN_FIXED_TEXTS(Prefs, kPrefs);

// "anonymous" is the customary login name for public FTP access, so a server may depend on its
// exact form. Both messages about local files carry a slot for the file, with a space on each side
// of it; the one about the remote file has no slot and cannot say which file it means. It also
// ends in a full-width exclamation mark, a different character from the ASCII one, which an editor
// or input method can easily swap.
const FixedText kNet[] = {
    {"FtpHelper_kDefaultUserName", FtpHelper::kDefaultUserName, "anonymous"},
    {"FtpHelper_kRemoteFileExistsWarning", FtpHelper::kRemoteFileExistsWarning, "FTP服务上面已经存在同名文件！"},
    {"FtpHelper_kLocalFileMissingError", FtpHelper::kLocalFileMissingError, "本地不存在 {0} 文件"},
    {"FtpHelper_kLocalFileExistsWarning", FtpHelper::kLocalFileExistsWarning, "本地 {0} 文件已存在"},
};
VOREX_PIN_FIXED_TEXTS(Net, kNet);

// Three of these constants sit at namespace scope, so their labels have no class part. The
// singleton message is split between "new " and "class()" only to fit the line width; the space at
// the end of the first piece is needed, or the merged text would read "newclass()". The
// SceneObjectPool and LoopByteBuffer messages end in a space, which separates them from anything
// appended. Singleton and LoopByteBuffer come from other folders but share this group.
const FixedText kPool[] = {
    {"kObjectPoolReleasedTwiceMessage", kObjectPoolReleasedTwiceMessage,
     "Internal error. Trying to destroy object that is already released to pool."},
    {"kVorexObjPoolNullReturnMessage", kVorexObjPoolNullReturnMessage,
     "VorexObjPool: return error, the obj you return is null !!"},
    {"SceneObjectPool_kNotEnoughRoomMessage", SceneObjectPool::kNotEnoughRoomMessage,
     "Get pool object failed. Not enough room on pool - "},
    {"kSingletonRepeatedCreationMessage", kSingletonRepeatedCreationMessage,
     "You have tried to create a new singleton class where you should have instanced it. Replace your \"new "
     "class()\" with \"class.Instance\""},
    {"LoopByteBuffer_kNotEnoughBytesMessage", LoopByteBuffer::kNotEnoughBytesMessage,
     "SeekReadBytes has not enough bytes "},
};
VOREX_PIN_FIXED_TEXTS(Pool, kPool);

// The record file format and the search pattern have to agree. With a, b and c in its slots the
// format gives "vorex_report_a_bc.json", which "vorex_report*" matches; change the start of one
// and the other must follow, or a search by the pattern misses the files. The two id files begin
// with "vorex_rptid" and so stay outside that pattern. In kSaveError the text after the line break
// starts at once, while in kReadError it starts with a space. kGrownIdBackwards puts two values
// between three fragments, the new value first and the stored one second.
const FixedText kReport[] = {
    {"ReportConsts_Store_HOTFIX", ReportConsts::Store::HOTFIX, "hotfix"},
    {"ReportConsts_Topic_DEFAULT", ReportConsts::Topic::DEFAULT, "default"},
    {"ReportConsts_kReportFolder", ReportConsts::kReportFolder, "vorex_report/"},
    {"ReportConsts_kRecordFileFormat", ReportConsts::kRecordFileFormat, "vorex_report_{0}_{1}{2}.json"},
    {"ReportConsts_kRecordFilePattern", ReportConsts::kRecordFilePattern, "vorex_report*"},
    {"ReportConsts_kEncryptedMark", ReportConsts::kEncryptedMark, "_ECTA"},
    {"ReportConsts_kReportedIdFile", ReportConsts::kReportedIdFile, "vorex_rptid_reported.txt"},
    {"ReportConsts_kGrownIdFile", ReportConsts::kGrownIdFile, "vorex_rptid_grow.txt"},
    {"ReportConsts_kUrlFormat", ReportConsts::kUrlFormat, "http://{0}.{1}/logstores/{2}/track"},
    {"ReportConsts_kBodyRawSizeHeader", ReportConsts::kBodyRawSizeHeader, "x-log-bodyrawsize"},
    {"ReportConsts_kApiVersionHeader", ReportConsts::kApiVersionHeader, "x-log-apiversion"},
    {"ReportConsts_kApiVersion", ReportConsts::kApiVersion, "0.6.0"},
    {"ReportConsts_kWriteThreadError", ReportConsts::kWriteThreadError, "[ReportManager][DoWriteThread] "},
    {"ReportConsts_kUploadThreadError", ReportConsts::kUploadThreadError, "[ReportManager][DoUploadThread] "},
    {"ReportConsts_kSendError", ReportConsts::kSendError, "[ReportManager][Send] "},
    {"ReportConsts_kWebError", ReportConsts::kWebError, "[ReportManager][HandleWebException] "},
    {"ReportConsts_kSaveError", ReportConsts::kSaveError,
     "[ReportDataCenter][Save] Exception:{0}"
     "\n"
     "File path:{1}"},
    {"ReportConsts_kReadError", ReportConsts::kReadError,
     "[ReportDataCenter][GetNextGroup] Exception:{0}"
     "\n"
     " delete file: {1}"},
    {"ReportConsts_kGrownIdBackwards",
     std::string(ReportConsts::kGrownIdBackwards1) + "{0}" + ReportConsts::kGrownIdBackwards2 + "{1}" +
         ReportConsts::kGrownIdBackwards3,
     "新传输的值:"
     "{0}"
     "比磁盘存储的值:"
     "{1}"
     "小"},
    {"ReportUtil_kConfigFileName", ReportUtil::kConfigFileName, "VorexReportConfig.json"},
};
// Because the format and the pattern above have separate rows, each is compared only with its own
// literal. Nothing here tests that they match each other, so editing both columns of one row can
// pass while the pair no longer fits. The same holds for the paths and file names in the file
// system group.
VOREX_PIN_FIXED_TEXTS(Report, kReport);

} // namespace
