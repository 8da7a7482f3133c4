// Every fixed text of the subpackage subsystem (log lines, messages, file names), pinned once against its
// literal. The bridges' messages are pinned by their own table in BridgeTest.cpp, whose rows hold the literals.
#include <gtest/gtest.h>

#include <string>

#include "framework/subpackage/catalogue/SubpackageCatalogueFormat.h"
#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"
#include "framework/subpackage/container/SubPackageOptionalTagInfoContainer.h"
#include "framework/subpackage/container/detail/CatalogueEntries.h"
#include "framework/subpackage/pack/AssetPackManagerBridge.h"
#include "framework/subpackage/pack/PreDownloadExtracter.h"
#include "framework/subpackage/record/SubPackageResFileInfo.h"
#include "framework/subpackage/service/DownloadService.h"
#include "platform/testing/FixedText.h"

namespace {

using namespace Vorex::Framework::Asset::Subpackage;
using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;
using Optional = SubPackageOptionalTagInfoContainer;

// Each row gives a case name, the text as the code holds it, and the literal it must equal.
// Messages kept in pieces are joined around their placeholders first, so the row checks the
// finished sentence: kResFileMissingBegin, "{0}" and kResFileMissingEnd give Can't get resfile
// "{0}" from subpackageinfo. The std::string around the first piece is what makes + work, since
// two C strings can't be added. CatalogueMissing and DescMissing repeat the file names of the
// first two rows inside their text, so renaming a catalogue file touches its message too. The two
// load failures read alike but are separate constants, hence two rows.
const FixedText kTexts[] = {
    {"SubpackageBundleInfoName", CatalogueFormat::kSubpackageBundleInfoName, "SubpackageBundleInfo.txt"},
    {"OptionalTagDescInfoName", CatalogueFormat::kOptionalTagDescInfoName, "SubpackageOptionalTagDescInfo.txt"},
    {"OptionalTagInfoName", CatalogueFormat::kOptionalTagInfoName, "SubpackageOptionalTagInfo"},
    {"UnknownTag", SubPackageResFileInfo::kUnknownTag, "Unknown"},
    {"UnknownTagError", SubPackageResFileInfo::kUnknownTagError, "get subpackage res tag error, unknown tag."},
    {"BundleToString", SubPackageBundleInfo::kToStringFormat,
     "BundleName: {0} BundleCrc32: {1} BundleSize: {2} Tag:{3} ChunkFile: {4} ChunkFrom: {5}"},
    {"CatalogueMissing", SubPackageBundleInfoContainer::kCatalogueMissing,
     "Can't find file \"SubpackageBundleInfo.txt\", \"SubpackageBundleInfo.txt\" will generate after build with "
     "subpackage."},
    {"LoadFailed", SubPackageBundleInfoContainer::kLoadFailed, "LoadSubPackageInfo failed!"},
    {"ResFileMissing",
     std::string(SubPackageBundleInfoContainer::kResFileMissingBegin) + "{0}" +
         SubPackageBundleInfoContainer::kResFileMissingEnd,
     "Can't get resfile \"{0}\" from subpackageinfo"},
    {"DescMissing", Optional::kDescMissing,
     "Can't find file \"SubpackageOptionalTagDescInfo.txt\",\"SubpackageOptionalTagDescInfo.txt\" will generate "
     "after build with subpackage."},
    {"OptionalLoadFailed", Optional::kLoadFailed, "LoadSubPackageInfo failed!"},
    {"TagFileMissing", std::string(Optional::kTagFileMissing) + "\"{0}\"", "Can't find file \"{0}\""},
    {"TagMismatch", std::string(Optional::kTagMismatchBegin) + "{0}" + Optional::kTagMismatchMiddle + "{1}",
     "OptionalResFileInfo:{0} not equal infoFB:{1}"},
    {"UnsafeName", detail::kUnsafeName, "subpackage: refused the unsafe level or tag \"{0}\""},
    {"ChunkIndexOutOfRange", detail::kChunkIndexOutOfRange,
     "subpackage: entry \"{0}\" names chunk {1} of {2}, skipped"},
    {"RangeTooLarge", detail::kRangeTooLarge,
     "subpackage: entry \"{0}\" lies at offset {1} with size {2}, outside the 4 GiB a record can reach, skipped"},
    {"UnsafeSavePath", detail::kUnsafeSavePath, "subpackage: entry \"{0}\" would be saved outside the package: {1}"},
    {"FileIndexOutOfRange", detail::kFileIndexOutOfRange, "subpackage: tag \"{0}\" lists file {1} of {2}, skipped"},
    {"TagIndexOutOfRange", detail::kTagIndexOutOfRange, "subpackage: names of tag index {0} of {1} skipped"},
};
// The array is only data and compares nothing until it is handed over here. A table added to this
// file needs a line of its own like this one, with a name that no other table uses.
VOREX_PIN_FIXED_TEXTS(Subpackage, kTexts);

using DS = DownloadService;
// Holds names of files and folders next to log texts. Exact characters count, including the ones
// that are easy to overlook: RecordLineBreak is "\r\n" while LackingAssetLine ends in a bare "\n",
// and ObserverUpdate and IntegrityFailed end in a space while TagInvalid and InvalidTag stop at
// the colon. OptionalRecordSuffix is an underscore followed by the text of
// ProcessedFileRecordFile, but the two are separate constants, so changing one leaves the other as
// it was. Rows with a Begin piece are joined with their placeholders, as in the table above.
const FixedText kService[] = {
    {"TagWithBundlesName", CatalogueFormat::kTagWithBundlesName, "SubpackageTagWithBundles.txt"},
    {"ReadyTagFolder", DS::kReadyTagFolder, "SubpackageReadyTag"},
    {"ReadyOptionalTagFolder", DS::kReadyOptionalTagFolder, "SubpackageReadyOptionalTag"},
    {"ProcessedFileRecordFile", DS::kProcessedFileRecordFile, "ProcessedFileRecordFile"},
    {"OptionalRecordSuffix", DS::kOptionalRecordSuffix, "_ProcessedFileRecordFile"},
    {"AllTagReadyMarkFile", DS::kAllTagReadyMarkFile, "AllTagReadyMarkFile"},
    {"RecordLackingAssetsMode", DS::kRecordLackingAssetsMode, "RecordLackingAssetsMode"},
    {"LackingAssetList", DS::kLackingAssetList, "LackingAssetList.txt"},
    {"RecordLineBreak", DS::kRecordLineBreak, "\r\n"},
    {"EnterRecordLackingAssetsMode", DS::kEnterRecordLackingAssetsMode, "Asset enter RecordLackingAssetsMode"},
    {"ParseOptionalTag", std::string(DS::kParseOptionalTagBegin) + "{0}" + DS::kParseOptionalTagMiddle + "{1}",
     "Parse OptionalSubpackage Tag:{0} Error,Content:{1}"},
    {"ObserverUpdate", DS::kObserverUpdate, "-->update observer : "},
    {"DuplicateAssetsWarning", DS::kDuplicateAssetsWarning,
     "When enableOptionalPackageHasDuplicateAssets is false, you'd better download all the required packages before "
     "downloading the optional ones, or else it may result in incomplete resources for the optional packages, "
     "triggering a large number of urgent resource downloads, which will affect the smoothness."},
    {"TagInvalid", DS::kTagInvalid, "Subpackage Tag is invalid:"},
    {"CheckErrorNone", DS::kCheckErrorNone, "CheckError SubpackageError is None."},
    {"AutoRetry", DS::kAutoRetry, "Auto RetryDownload Subpackage"},
    {"FileFailed", DS::kFileFailed, "Download file \"{0}\" from remote failed. Error: {1}"},
    {"OnlyOptionalCancel", std::string(DS::kOnlyOptionalCancelBegin) + "{0}" + DS::kOnlyOptionalCancelEnd,
     "Only optional subpackage tag can cancel,tag({0}) is not optional tag,skip it."},
    {"OptionalRecordFailed", DS::kOptionalRecordFailed, "GetOptionalTagProcessedFileData fail:"},
    {"InvalidTag", DS::kInvalidTag, "invalid tag:"},
    {"IntegrityFailed", DS::kIntegrityFailed, "processed subpackageRes enough, but CheckTagDataIntegrity failed: "},
    {"RequiredIntegrityFailed", DS::kRequiredIntegrityFailed, "CheckRequiredSubpackageDataIntegrity failed"},
    {"NullUrgentCallback", DS::kNullUrgentCallback, "tmpUrgentDwonloadCallback,bundleName:{0} Error:{1}"},
    {"AlreadyUrgent", std::string(DS::kAlreadyUrgentBegin) + "{0}" + DS::kAlreadyUrgentEnd,
     "res({0}) is already in urgent downloading."},
    {"LackingAssetLine", DS::kLackingAssetLine, "resName={0}=frameCount={1}=DateTime={2}\n"},
    {"BatchRemoteLoadingFail", DS::kBatchRemoteLoadingFail, "BatchRemoteLoading Fail,"},
    {"UrgentUnknown", DS::kUrgentUnknown, "Can not find urgent download bundle:"},
    {"TagsContainsBundleFail", DS::kTagsContainsBundleFail, "TryGetTagsContainsBundle fail:"},
    {"InvalidBatchTimeout", DS::kInvalidBatchTimeout, "Invalid Batch Remote Loading Timeout:"},
    {"NoRangeCheckChunk", DS::kNoRangeCheckChunk, "can not find a chunk to check url multiple range support count."},
};
// The table is named after the service and the one below after its notifications, although both
// read their constants from DownloadService.
VOREX_PIN_FIXED_TEXTS(DownloadService, kService);

// Similar texts are told apart here: InvalidNotificationTag is "invalid tag" without a colon,
// whereas InvalidTag in the table above has one. InvalidPercent spells out its range, 1-999, so a
// change of the accepted range has to change this text as well. SpeedFirstText is complete with
// its digit, "0B/S", while the other three speed rows hold a bare unit that still needs a number
// in front.
const FixedText kNotifications[] = {
    {"InvalidPercent", DS::kInvalidPercent, "invalid percent(1-999):"},
    {"InvalidNotificationTag", DS::kInvalidNotificationTag, "invalid tag"},
    {"InvalidNotificationStr", DS::kInvalidNotificationStr, "invalid notificationStr"},
    {"SpeedFirstText", DS::kSpeedFirstText, "0B/S"},
    {"SpeedBytes", DS::kSpeedBytes, "B/S"},
    {"SpeedKiloBytes", DS::kSpeedKiloBytes, "KB/S"},
    {"SpeedMegaBytes", DS::kSpeedMegaBytes, "MB/S"},
};
// The unnamed namespace closed below is reopened further down. Both blocks are one scope within
// this source file, so the arrays and aliases of the second must not reuse a name such as DS or
// kTexts for something else.
VOREX_PIN_FIXED_TEXTS(Notifications, kNotifications);

} // namespace

namespace {

using Vorex::Framework::Asset::Subpackage::AssetPackManagerBridge;
using Vorex::Framework::Asset::Subpackage::PackStateInfo;
using Vorex::Framework::Asset::Subpackage::PreDownloadExtracter;
using Vorex::Framework::Asset::Subpackage::PreDownloadExtracterBase;
using Bridge = AssetPackManagerBridge;
using X = PreDownloadExtracter;

// The Java class names are looked up at run time, so no compiler notices a wrong letter in them.
// PreDownloadExtracterTest.cpp uses the constants themselves, for instance kManagerFactory,
// kLogPrefix and kLoopOverLimit, and would follow a changed value without failing; the literals
// here are what hold them still. kDecompressFail already contains the "[PreDownloadExtracter] "
// prefix, as does kDiskFull, but kSizeOverTotal does not. NoObserver repeats the class name of
// ObserverClass in its text.
const Vorex::Testing::FixedText kPacks[] = {
    {"PlayerActivityClass", Bridge::kPlayerActivityClass, "com.elvora.player.ElvoraPlayer"},
    {"CurrentActivity", Bridge::kCurrentActivity, "currentActivity"},
    {"ManagerFactory", Bridge::kManagerFactory, "com.google.android.play.core.assetpacks.AssetPackManagerFactory"},
    {"ObserverClass", Bridge::kObserverClass, "com.vorex.assetpackobserver.AssetPackObserver"},
    {"ArrayList", Bridge::kArrayList, "java.util.ArrayList"},
    {"ShowLogMarkFile", Bridge::kShowLogMarkFile, "VOREX_ASSET_PACK_OBSERVER_SHOW_LOG_MARK_FILE"},
    {"NoManager", Bridge::kNoManager, "Can Not Get Java AssetPackManager"},
    {"NoObserver", Bridge::kNoObserver, "Can Not Get com.vorex.assetpackobserver.AssetPackObserver"},
    {"FetchNoList", Bridge::kFetchNoList, "Fetch assetPack fail, packList is null."},
    {"CancelNoList", Bridge::kCancelNoList, "Cancel assetPack fail, packList is null."},
    {"StateNoList", Bridge::kStateNoList, "GetAssetPackStateDict fail, packList is null."},
    {"StateMissingKey", Bridge::kStateMissingKey, "GetAssetPackStateDict but javaPackStateMap don't contains key:"},
    {"StateException", Bridge::kStateException, "GetAssetPackStateDict exception:"},
    {"PackStateText", PackStateInfo::kTextFormat, "Name:{0} Type:{1} TransferProgressPercentage:{2}"},
    {"ExtractingTag", PreDownloadExtracterBase::kExtractingTag, "ExtractingPreDownloadRes"},
    {"LogPrefix", X::kLogPrefix, "[PreDownloadExtracter] "},
    {"SizeOverTotal", X::kSizeOverTotal,
     "_extractedFileSize:{0} + _totalDecompressedSize:{1} > _totalExtractFileSize:{2}"},
    {"CompletedNoPath", std::string(X::kCompletedNoPathBegin) + "{0}" + X::kCompletedNoPathEnd,
     "[PreDownloadExtracter] packName:{0} State:COMPLETED but can't get packAssetsFolderPath"},
    {"DecompressFailState", std::string(X::kDecompressFail) + X::kDecompressFailState,
     "[PreDownloadExtracter] google play decompress pack fail, packName:{0} decompress fail, final State:{1}"},
    {"DecompressFailNoPath", std::string(X::kDecompressFail) + X::kDecompressFailPack + "{0}" + X::kCompletedNoPathEnd,
     "[PreDownloadExtracter] google play decompress pack fail, packName:{0} State:COMPLETED but can't get "
     "packAssetsFolderPath"},
    {"LoopOverLimit", std::string(X::kDecompressFail) + X::kDecompressFailPack + "{0}" + X::kLoopOverLimit,
     "[PreDownloadExtracter] google play decompress pack fail, packName:{0}, loop count over limit"},
    {"DiskFull", X::kDiskFull, "[PreDownloadExtracter] harddisk full, can not extract aab fast follow asset pack."},
    {"MoveTempSuffix", X::kMoveTempSuffix, ".extracting"},
};
// Some pieces serve several rows, so one edit can fail more than one case: kCompletedNoPathEnd
// closes both CompletedNoPath and DecompressFailNoPath, and kDecompressFail opens three rows.
// kDecompressFailState brings its own {0} and {1}, which is why its row adds none, while
// kDecompressFailPack stops where the pack name goes and its rows insert "{0}" by hand.
VOREX_PIN_FIXED_TEXTS(AssetPacks, kPacks);

} // namespace
