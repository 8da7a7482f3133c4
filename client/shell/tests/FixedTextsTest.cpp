// The client shell's fixed texts, pinned once against their literals. Behaviour tests match these texts
// through the constants.
#include <gtest/gtest.h>

#include <string>

#include "client/shell/CodeLoader.h"
#include "client/shell/ShellStartup.h"
#include "client/shell/VersionAOT.h"
#include "client/shell/components/SceneComponents.h"
#include "client/shell/components/ViewComponents.h"
#include "client/shell/crash/CrashReporter.h"
#include "client/shell/data/ASerializer.h"
#include "client/shell/data/Base64.h"
#include "client/shell/data/BigInteger.h"
#include "client/shell/data/LData.h"
#include "client/shell/desktop/Win32API.h"
#include "client/uikit/AnimationExtension.h"
#include "client/uikit/CameraBackground.h"
#include "client/uikit/SceneObjectExtension.h"
#include "client/shell/entry/Main.h"
#include "client/shell/foundation/DateTimeHelper.h"
#include "client/shell/foundation/Log.h"
#include "client/shell/foundation/QmTimer.h"
#include "client/shell/helpers/FileOperate.h"
#include "client/shell/helpers/UStaticFuncs.h"
#include "client/shell/hotfix/TarselHotfixController.h"
#include "client/shell/hotfix/TarselHotfixService.h"
#include "client/shell/hotfix/TarselHotfixSettings.h"
#include "client/shell/native/NativeHelper.h"
#include "client/shell/record/QMRecord.h"
#include "client/shell/sdk/SDKHelper.h"
#include "client/shell/svc/CustomPipelineShaderCollection.h"
#include "platform/testing/FixedText.h"

namespace {

using namespace Vorex::Shell;
using QmFoundation::QmTimer;

using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;

// Each row holds a label, the constant as the program sees it, and the expected text written out.
// Keep the third column a literal: naming the constant there would compare it with itself, and any
// change would pass. Templates are pinned unfilled, so {0} stands in both columns.
const FixedText kStartUp[] = {
    {"ShellStartup_kStartFailed", ShellStartup::kStartFailed, "Do VorexFramework.Start failed with error : {0}"},
};
// The group name is a bare word, different for each table, and the table has to be defined above
// the line that hands it over.
VOREX_PIN_FIXED_TEXTS(StartUp, kStartUp);

// The rows come from several classes, and the label's first part tells which one. A method name
// inside a text, such as SetServerTimeZoneInfo, is plain wording: renaming the method does not
// change it, so both places need an edit.
const FixedText kTime[] = {
    {"PlatformNotAvailableError_kMessage", PlatformNotAvailableError::kMessage,
     "{0} is not available on this platform"},
    {"DateTimeHelper_kUnreadableTime", DateTimeHelper::kUnreadableTime, "The text is not a date and time: {0}"},
    {"DateTimeHelper_kUnreadableZone", DateTimeHelper::kUnreadableZone, "SetServerTimeZoneInfo: not a time zone: {0}"},
    {"QmTimer_kNotDeltaMode", QmTimer::kNotDeltaMode, "Try to get delta time on Timer!"},
};
VOREX_PIN_FIXED_TEXTS(Time, kTime);

// Two rows pin pieces by joining them. kColorOpen + "{0}>{1}" + kColorClose must give
// "<color={0}>{1}</color>", which leaves only "<color=" and "</color>" for the two ends.
// kException1 is a bare prefix, unlike its two neighbours, so the row adds the placeholders and
// the constant itself must be "[Error1]". The std::string on the left makes + join texts; the
// result is a temporary, so a mere view of it kept in the table would dangle.
const FixedText kLog[] = {
    {"Log_defaultinfocolor", Log::defaultinfocolor, "#ff00ff"},
    {"Log_defaultdebugcolor", Log::defaultdebugcolor, "#66ccff"},
    {"Log_defaultwarncolor", Log::defaultwarncolor, "orange"},
    {"Log_defaulterrorcolor", Log::defaulterrorcolor, "red"},
    {"Log_kErrorLine", Log::kErrorLine, "[{0}][Exception]{1}"},
    {"Log_kTraceLabel", Log::kTraceLabel, "][Trace]"},
    {"Log_kInfoLabel", Log::kInfoLabel, "][Info]"},
    {"Log_kDebugLabel", Log::kDebugLabel, "][Debug]"},
    {"Log_kWarningLabel", Log::kWarningLabel, "][Warning]"},
    {"Log_kColorTag", std::string(Log::kColorOpen) + "{0}>{1}" + Log::kColorClose, "<color={0}>{1}</color>"},
    {"Log_kException0", Log::kException0, "[Error0]{0}\n{1}"},
    {"Log_kException2", Log::kException2, "[Error2]{0} {1}\n{2}"},
    {"Log_kException1", std::string(Log::kException1) + "{0} {1}\n{2}", "[Error1]{0} {1}\n{2}"},
};
// The level labels start with "][" because they close a bracket opened before them and open their
// own: "[x" followed by kInfoLabel reads "[x][Info]". Dropping the first character would leave the
// earlier bracket open.
VOREX_PIN_FIXED_TEXTS(Log, kLog);

// Prefixes join directly with what follows, so their final underscore counts: "ld1_" and "name"
// make "ld1_name". The two Psid errors differ in more than the verb: the first takes three values
// and has no space after its comma, the second takes four and has spaces. A caller that fills one
// like the other would misplace or lose a value.
const FixedText kData[] = {
    {"LData_LDataPre", LData::LDataPre, "ld1_"},
    {"LData_cacheExpirationKey", LData::cacheExpirationKey, "LDATA_CACHE_EXPIRATION"},
    {"LData_kInputKeyPrefix", LData::kInputKeyPrefix, "InputKey_"},
    {"LData_kGetByPsidError", LData::kGetByPsidError, "GetByPsid---Error--->{0}_{1},{2}"},
    {"LData_kSaveByPsidError", LData::kSaveByPsidError, "SaveByPsid---Error--->{0}_{1}, {2}, {3}"},
    {"ASerializer_kDeserializeFailed", ASerializer::kDeserializeFailed, "DeserializeNoJson failed"},
    {"Base64_kInvalid", Base64::kInvalid, "The input is not a valid Base-64 string"},
    {"KavoRoot_kValueCutShort", detail::kValueCutShort, "The stored bytes end before the value"},
    {"KavoRoot_kNoHooks", detail::kNoHooks, "No custom importer or exporter is registered for the type"},
    {"BigInteger_kTextMissing", kBigIntegerTextMissing, "The big integer text is missing"},
};
// The last three constants are not class members: two live in the detail namespace and one stands
// free in the shell's namespace. Their labels are therefore chosen by hand and do not follow from
// a qualified name.
VOREX_PIN_FIXED_TEXTS(Data, kData);

const FixedText kNative[] = {
    {"NativeHelper_NATIVE_CLASS", NativeHelper::NATIVE_CLASS, "com.qmvd.tarsel.bridge.NativeHelper"},
    {"NativeHelper_PLAYER_CLASS", NativeHelper::PLAYER_CLASS, "com.elvora.player.ElvoraPlayer"},
    {"NativeHelper_CURRENT_ACTIVITY", NativeHelper::CURRENT_ACTIVITY, "currentActivity"},
    {"StoreReviewHelper_kStorePrefix", StoreReviewHelper::kStorePrefix, "market://details?id="},
};
// Renaming the Java class or its package has to be matched in the constant and in the literal
// above; this group only proves that those two agree, not that the Java side exists.
VOREX_PIN_FIXED_TEXTS(Native, kNative);

using Tarsel::SDK::QMVDSDK;
using Tarsel::SDK::SDKHelper;
using Tarsel::SDK::SDKManager;
using Tarsel::SDK::SDKMessage;
// JSON keys are case-sensitive, so "MethodName" and "methodName" are different members. ServerID
// is a text, "100", not a number. The permission name is Android's own and cannot be reworded.
// kQMVD and SDK_CATY hold the same text but are separate constants, so each has a row and a change
// to just one of them is noticed. The texts ending in "--->" are openings to which a detail can be
// added directly.
const FixedText kSdk[] = {
    {"SDKMessage_kMethodNameKey", SDKMessage::kMethodNameKey, "MethodName"},
    {"SDKMessage_kMethodArgsKey", SDKMessage::kMethodArgsKey, "MethodArgs"},
    {"SDKMessage_kNotAnObject", SDKMessage::kNotAnObject, "SDKMessage: the text is not a JSON object"},
    {"SDKHelper_ServerID", SDKHelper::ServerID, "100"},
    {"SDKHelper_kEventScreenSizeChanged", SDKHelper::kEventScreenSizeChanged, "EventScreenSizeChanged"},
    {"SDKManager_kQMVD", SDKManager::kQMVD, "QMVD"},
    {"SDKManager_kNotOneText", SDKManager::kNotOneText,
     "SDKManager: the operation {0} does not take one text argument"},
    {"QMVDSDK_kRequestedKey", QMVDSDK::kRequestedKey, "Requested_POST_NOTIFICATIONS"},
    {"QMVDSDK_kPostNotifications", QMVDSDK::kPostNotifications, "android.permission.POST_NOTIFICATIONS"},
    {"QMVDSDK_kCheckFailed", QMVDSDK::kCheckFailed, "QMVDSDK.Init---CheckAndFixDependenciesAsync()---Failed--->"},
    {"QMVDSDK_kDeleteTokenStart", QMVDSDK::kDeleteTokenStart, "QMVDSDK.Init---DeleteTokenAsync()--->Start"},
    {"QMVDSDK_kGetTokenStart", QMVDSDK::kGetTokenStart, "QMVDSDK.Init---GetTokenAsync()--->Start"},
    {"QMVDSDK_kGetTokenResult", QMVDSDK::kGetTokenResult, "QMVDSDK.Init---GetTokenAsync()---Result--->"},
    {"QMVDSDK_kTokenReceived", QMVDSDK::kTokenReceived, "token received"},
    {"VersionAOT_BUNDLE_VERSION", VersionAOT::BUNDLE_VERSION, "0.0.12"},
    {"VersionAOT_CHANNEL", VersionAOT::CHANNEL, "googleplay"},
    {"VersionAOT_SDK_CATY", VersionAOT::SDK_CATY, "QMVD"},
};
// BUNDLE_VERSION and CHANNEL are pinned too, so raising the version or building for another
// channel by editing VersionAOT fails this group until the literal is changed with it.
VOREX_PIN_FIXED_TEXTS(Sdk, kSdk);

// The file name takes two values: with "a" and "b" it becomes "crash_a_b.log". The exclusives are
// read with at(), which throws std::out_of_range if the list gets too short. This table is built
// before main, so such a throw would end the program before any test starts, rather than fail one
// row.
const FixedText kCrash[] = {
    {"CrashReporter_kFileNamePattern", CrashReporter::kFileNamePattern, "crash_{0}_{1}.log"},
    {"CrashReporter_kFolderName", CrashReporter::kFolderName, "Crashes"},
    {"CrashReporter_kContentType", CrashReporter::kContentType, "text/plain; charset=utf-8"},
    {"CrashReporter_kUploadFailed", CrashReporter::kUploadFailed, "ExceptionUploadURL {0} failed to access\n{1}\n{2}"},
    {"CrashReporter_kAppendFailed", CrashReporter::kAppendFailed,
     "CrashReporter: could not append a report to {0}: {1}"},
    {"CrashReporter_exclusive0", CrashReporter::exclusives.at(0), "WebSocket was disconnected"},
    {"CrashReporter_exclusive1", CrashReporter::exclusives.at(1), "Invalid request,"},
};
// Position matters for the exclusives: swapping the two entries fails both rows even though the
// set of texts is the same. The comma ending "Invalid request," belongs to the text. An entry
// added to the list needs a row of its own to be pinned.
VOREX_PIN_FIXED_TEXTS(Crash, kCrash);

// The folder filter is pinned with its capital A and closing slash. The path test of FileOperate
// expects relative paths that start with exactly this text, such as "Assets/ui/a.png", and expects
// an error for "/home/p/assets/a.png". The MD5 text ends in a colon without a space, so a detail
// added to it follows at once.
const FixedText kHelpers[] = {
    {"UStaticFuncs_kMd5Failed", UStaticFuncs::kMd5Failed, "GetMD5HashFromFile() fail,error:"},
    {"PlatformHelper_kShowEntityParamsKey", PlatformHelper::kShowEntityParamsKey, "ShowEntityParams"},
    {"FileOperate_ASSET_FOLDER_FILTER", FileOperate::ASSET_FOLDER_FILTER, "Assets/"},
};
VOREX_PIN_FIXED_TEXTS(Helpers, kHelpers);

// Three kinds of text share this table: an Android permission name, which the system defines; an
// object name and short keys, where a changed letter makes a different key; and failure messages.
// The messages end in a colon and a space, so the reason can be appended as it is. Editors that
// trim spaces inside quotes would break them.
const FixedText kRecord[] = {
    {"QMRecord_PHONE_STATE_PERMISSION", QMRecord::PHONE_STATE_PERMISSION, "android.permission.READ_PHONE_STATE"},
    {"QMRecord_kObjectName", QMRecord::kObjectName, "QMRecord"},
    {"QMRecord_kInstallKey", QMRecord::kInstallKey, "af_app_install"},
    {"QMRecord_kFirstOpenKey", QMRecord::kFirstOpenKey, "first_open_time"},
    {"QMRecord_kFirstLoginKey", QMRecord::kFirstLoginKey, "af_app_first_login"},
    {"QMRecord_kSourceKey", QMRecord::kSourceKey, "install_source"},
    {"QMRecord_kInstallTimeKey", QMRecord::kInstallTimeKey, "first_install_time"},
    {"QMRecord_kAndroidIdFailed", QMRecord::kAndroidIdFailed, "ttttttttttGetAndroidId: "},
    {"QMRecord_kGaidFailed", QMRecord::kGaidFailed, "ttttttttttGetGAID: "},
    {"QMRecord_kImeiFailed", QMRecord::kImeiFailed, "ttttttttttGetGetIMEI: "},
    {"QMRecord_kIpFailed", QMRecord::kIpFailed, "获取IP地址失败: "},
};
// The IP message is Chinese, so the encoding of this source has to agree with that of the header
// that defines the constant; otherwise the bytes differ while both look alike on screen.
VOREX_PIN_FIXED_TEXTS(Record, kRecord);

// The excluded shaders are pinned by position, so reordering the list fails rows even if its
// content stays the same. Square brackets do not promise a range check, unlike the at() used for
// the crash texts: shortening the list below four entries means removing the matching rows too.
// The shader names carry no file extension, whereas the default path is a full asset path from
// "Assets/" down to ".asset".
const FixedText kShaders[] = {
    {"CustomPipelineShaderCollection_kExcluded0", Elvora::CustomPipelineShaderCollection::kExcluded[0],
     "Elvora/2.0/KR_Water_CG"},
    {"CustomPipelineShaderCollection_kExcluded1", Elvora::CustomPipelineShaderCollection::kExcluded[1],
     "Elvora/2.0/Terrain/KR_TerrainMicroSplat"},
    {"CustomPipelineShaderCollection_kExcluded2", Elvora::CustomPipelineShaderCollection::kExcluded[2],
     "Elvora/HLOD/KR_PbrLayered_Bake"},
    {"CustomPipelineShaderCollection_kExcluded3", Elvora::CustomPipelineShaderCollection::kExcluded[3],
     "Elvora/HLOD/KR_StandardPbrBake"},
    {"ShaderSVCPathTest_kDefaultPath", Elvora::ShaderSVCPathTest::kDefaultPath,
     "Assets/Elvora/ConfigSetting/SVC/PC_SVC/SVCSetting.asset"},
};
// A fifth excluded shader would leave this group passing, since it reads just indexes 0 to 3; add
// a row together with the entry.
VOREX_PIN_FIXED_TEXTS(Shaders, kShaders);

// kDefaultShader exists in two classes with different values, "UI/Unlit/Transparent" and
// "Unlit/Transparent-Color", and the class name in the label tells a failing one from the other.
// The leading underscore of "_MainTex" and "_Color" is part of the name. The TagTimes messages
// have the tag inside the sentence, so they need filling, while the face error is an opening to
// append to.
const FixedText kComponents[] = {
    {"TagTimes_kNoTag", TagTimes::kNoTag, "TagTimes: there is no tag {0}"},
    {"TagTimes_kRepeatedTag", TagTimes::kRepeatedTag, "TagTimes: the tag {0} is repeated"},
    {"CameraBackground_kDefaultShader", CameraBackground::kDefaultShader, "UI/Unlit/Transparent"},
    {"CameraBackgroundCinemachine_kDefaultShader", CameraBackgroundCinemachine::kDefaultShader,
     "Unlit/Transparent-Color"},
    {"CameraBackgroundQuad_kMainTexture", CameraBackgroundQuad::kMainTexture, "_MainTex"},
    {"CameraBackgroundQuad_kColor", CameraBackgroundQuad::kColor, "_Color"},
    {"AutoFace_kDownloadError", AutoFace::kDownloadError, "Download face error:"},
};
VOREX_PIN_FIXED_TEXTS(Components, kComponents);

// These are openings without placeholders, and their endings differ. Adding "run" to kPlayError
// gives "animationName = run", but adding it to kAnimationNull gives "animation:run" with no
// space. A space added or removed at the end therefore changes the logged line. The separator has
// a space on both sides: "A" and "B" joined with it read "A : B".
const FixedText kEngineObjectHelpers[] = {
    {"AnimationExtension_kNoStatePlaying", AnimationExtension::kNoStatePlaying, "No AnimationState playing "},
    {"AnimationExtension_kAnimationNull", AnimationExtension::kAnimationNull,
     "animation is null, want to play animation:"},
    {"AnimationExtension_kClipNull", AnimationExtension::kClipNull, "animation.clip is null, want to play animation:"},
    {"AnimationExtension_kPlayError", AnimationExtension::kPlayError, "Animation._Play Error, animationName = "},
    {"AnimationExtension_kSetNormalizedTimeError", AnimationExtension::kSetNormalizedTimeError,
     "Animation.SetNormalizedTime Error, animationName = "},
    {"AnimationExtension_kSetTimeError", AnimationExtension::kSetTimeError,
     "Animation.SetTime Error, animationName = "},
    {"SceneObjectExtension_kKeywordsSeparator", SceneObjectExtension::kKeywordsSeparator, " : "},
};
// The helpers pinned here come from the uikit folder, not from the shell itself, so a change of
// wording there fails this shell test.
VOREX_PIN_FIXED_TEXTS(EngineObjectHelpers, kEngineObjectHelpers);
// kApiMarker includes its hyphen, so in a text like "Android 13 API-33" the digits begin right
// after the marker. Not finding the level and not being able to read it as a number have separate
// messages, which keeps the two failures apart in a log. The prefab name includes its extension;
// the debug file name has none.
const FixedText kEntryTexts[] = {
    {"Main_kToVantoNotJson", Main::kToVantoNotJson, "Main--ToVanto-->not json format-->"},
    {"Main_kApiExtractFailed", Main::kApiExtractFailed, "Failed to extract Android API Level."},
    {"Main_kApiParseFailed", Main::kApiParseFailed, "Failed to parse Android API Level."},
    {"Main_kLoadHotfixUiFailed", Main::kLoadHotfixUiFailed, "Load ui_hotfix failed"},
    {"Main_kDebugFile", Main::kDebugFile, "DEBUG_FILE"},
    {"Main_kHotfixControllerPrefab", Main::kHotfixControllerPrefab, "TarselHotfixController.prefab"},
    {"Main_kAndroidPrefix", Main::kAndroidPrefix, "Android"},
    {"Main_kApiMarker", Main::kApiMarker, "API-"},
};
VOREX_PIN_FIXED_TEXTS(EntryTexts, kEntryTexts);

// The two folder paths end without a slash, so a separator has to be put between them and a file
// name: "Assets/HotUpdateDlls/MetaDataDll" + "/" + "a". Adding a slash to the constant would then
// double it. The settings file name is a bare name with its extension and no folder.
const FixedText kCodeLoaderTexts[] = {
    {"CodeLoader_CodeFile", CodeLoader::CodeFile, "Codes"},
    {"CodeLoader_HotfixCodePath", CodeLoader::HotfixCodePath, "Assets/HotUpdateDlls/HotUpdateDll"},
    {"CodeLoader_HotfixMetaPath", CodeLoader::HotfixMetaPath, "Assets/HotUpdateDlls/MetaDataDll"},
    {"TarselHotfixSettings_ConfigFileName", TarselHotfixSettings::ConfigFileName, "TarselHotfixSettings.txt"},
};
VOREX_PIN_FIXED_TEXTS(CodeLoaderTexts, kCodeLoaderTexts);

// Three messages open with the same words and differ in what they ask of the player:
// kUpdateErrorRetry says to contact support or retry, kUpdateErrorSupport only to contact support,
// and kRepairAndRestart that the retry button repairs files and quits the game. Choosing the wrong
// one promises something the button may not do. Sizes and counts are filled in: kUpdating with 3
// and 10 shows "正在更新 3/10". The \n in a text is a real line break on screen. English texts among
// them, such as "textTitle" or "gameResReqBegin", are identifiers and must not be translated.
const FixedText kPatchScreenTexts[] = {
    {"TarselHotfixController_kTextLeftTop1", TarselHotfixController::kTextLeftTop1, "textLeftTop1"},
    {"TarselHotfixController_kTextLeftTop2", TarselHotfixController::kTextLeftTop2, "textLeftTop2"},
    {"TarselHotfixController_kSliderText2", TarselHotfixController::kSliderText2, "sliderText2"},
    {"TarselHotfixController_kTextProgress", TarselHotfixController::kTextProgress, "textProgress"},
    {"TarselHotfixController_kTextState", TarselHotfixController::kTextState, "textState"},
    {"TarselHotfixController_kUiTip2", TarselHotfixController::kUiTip2, "ui_tip_2"},
    {"TarselHotfixController_kTextTitle", TarselHotfixController::kTextTitle, "textTitle"},
    {"TarselHotfixController_kTextContent", TarselHotfixController::kTextContent, "textContent"},
    {"TarselHotfixController_kBtnRed", TarselHotfixController::kBtnRed, "btnRed"},
    {"TarselHotfixController_kBtnGreen", TarselHotfixController::kBtnGreen, "btnGreen"},
    {"TarselHotfixController_kMobileDataConfirm", TarselHotfixController::kMobileDataConfirm,
     "您当前处于非WIFI环境，更新需要下载\n{0}，是否继续？"},
    {"TarselHotfixController_kUpdateErrorRetry", TarselHotfixController::kUpdateErrorRetry,
     "更新资源版本异常错误，请联系客服或重试"},
    {"TarselHotfixController_kCheckFailed", TarselHotfixController::kCheckFailed, "检查资源更新失败，请联系客服或重试"},
    {"TarselHotfixController_kStartingScripts", TarselHotfixController::kStartingScripts, "正在启动脚本"},
    {"TarselHotfixController_kDataFailed", TarselHotfixController::kDataFailed, "资源更新数据获取失败，请联系客服"},
    {"TarselHotfixController_kUnzipFailed", TarselHotfixController::kUnzipFailed, "资源解压缩失败，请联系客服或重试"},
    {"TarselHotfixController_kRetry", TarselHotfixController::kRetry, "重试"},
    {"TarselHotfixController_kInitFailed", TarselHotfixController::kInitFailed, "初始化数据失败，请重启游戏并重试"},
    {"TarselHotfixController_kAlertTitle", TarselHotfixController::kAlertTitle, "异常提示"},
    {"TarselHotfixController_kNoConnection", TarselHotfixController::kNoConnection,
     "无法连接服务器，请检查您的网络连接"},
    {"TarselHotfixController_kServerData", TarselHotfixController::kServerData, "服务器数据异常，请联系客服或重试"},
    {"TarselHotfixController_kPreDownloadContent", TarselHotfixController::kPreDownloadContent,
     "发现可预先下载新版本资源，推荐下载\n需要存储空间：{0}"},
    {"TarselHotfixController_kNewVersion", TarselHotfixController::kNewVersion, "发现新版本，需要下载{0}，是否更新？"},
    {"TarselHotfixController_kGameUpdate", TarselHotfixController::kGameUpdate, "版本更新"},
    {"TarselHotfixController_kUpdating", TarselHotfixController::kUpdating, "正在更新 {0}/{1}"},
    {"TarselHotfixController_kUnpacking", TarselHotfixController::kUnpacking, "正在解压 {0}/{1}（此过程不消耗流量）"},
    {"TarselHotfixController_kDiskFullContent", TarselHotfixController::kDiskFullContent,
     "存储空间不足，请释放部分空间后重试\n需要存储空间：{0}"},
    {"TarselHotfixController_kDiskFullTitle", TarselHotfixController::kDiskFullTitle, "空间不足"},
    {"TarselHotfixController_kPlay", TarselHotfixController::kPlay, "开始游戏"},
    {"TarselHotfixController_kUpdate", TarselHotfixController::kUpdate, "更新"},
    {"TarselHotfixController_kSkip", TarselHotfixController::kSkip, "跳过"},
    {"TarselHotfixController_kContinue", TarselHotfixController::kContinue, "继续"},
    {"TarselHotfixController_kUpdateNow", TarselHotfixController::kUpdateNow, "我要更新"},
    {"TarselHotfixController_kRecommended", TarselHotfixController::kRecommended, "推荐更新"},
    {"TarselHotfixController_kPreDownload", TarselHotfixController::kPreDownload, "预先下载"},
    {"TarselHotfixController_kInitializing", TarselHotfixController::kInitializing, "正在初始化"},
    {"TarselHotfixController_kLoadingData", TarselHotfixController::kLoadingData, "正在加载数据"},
    {"TarselHotfixController_kBuildingWorld", TarselHotfixController::kBuildingWorld, "正在构建世界"},
    {"TarselHotfixController_kCheckingUpdate", TarselHotfixController::kCheckingUpdate, "正在检查资源更新"},
    {"TarselHotfixController_kRequestingUpdate", TarselHotfixController::kRequestingUpdate, "正在请求资源更新"},
    {"TarselHotfixController_kRepairAndRestart", TarselHotfixController::kRepairAndRestart,
     "更新资源版本异常错误，点击重试按钮修复文件并退出游戏，然后请重启游戏并重试"},
    {"TarselHotfixController_kUpdateErrorSupport", TarselHotfixController::kUpdateErrorSupport,
     "更新资源版本异常错误，请联系客服"},
    {"TarselHotfixController_kDownloadFailed", TarselHotfixController::kDownloadFailed,
     "资源更新下载异常，请联系客服或重试"},
    {"TarselHotfixController_kClientUpgrade", TarselHotfixController::kClientUpgrade,
     "客户端已升级新版本，请前往应用商店更新"},
    {"TarselHotfixController_kFirstLaunchKey", TarselHotfixController::kFirstLaunchKey, "FirstLaunchKey1"},
    {"TarselHotfixController_kLanguageKey", TarselHotfixController::kLanguageKey, "Language"},
    {"TarselHotfixController_kEventResReqBegin", TarselHotfixController::kEventResReqBegin, "gameResReqBegin"},
    {"TarselHotfixController_kEventResReqSuccess", TarselHotfixController::kEventResReqSuccess, "gameResReqSuccess"},
    {"TarselHotfixController_kEventResReqResult", TarselHotfixController::kEventResReqResult, "gameResReqResult"},
    {"TarselHotfixController_kEventResServerFail", TarselHotfixController::kEventResServerFail, "resServerFail"},
    {"TarselHotfixController_kEventDllLoadComplete", TarselHotfixController::kEventDllLoadComplete, "dllLoadComplete"},
    {"TarselHotfixController_kPropClientVersion", TarselHotfixController::kPropClientVersion, "ClientVersion"},
    {"TarselHotfixController_kPropCurVersion", TarselHotfixController::kPropCurVersion, "CurVersion"},
    {"TarselHotfixController_kPropTargetVersion", TarselHotfixController::kPropTargetVersion, "TargetVersion"},
    {"TarselHotfixController_kPropResult", TarselHotfixController::kPropResult, "result"},
    {"TarselHotfixController_kPropFailReason", TarselHotfixController::kPropFailReason, "fail_reason"},
    {"TarselHotfixController_kResultFailed", TarselHotfixController::kResultFailed, "失败"},
    {"TarselHotfixController_kPercent", TarselHotfixController::kPercent, "{0}%"},
    {"TarselHotfixController_kUnitMB", TarselHotfixController::kUnitMB, "MB"},
    {"TarselHotfixController_kUnitByte", TarselHotfixController::kUnitByte, "Byte"},
    {"TarselHotfixController_kUnitKB", TarselHotfixController::kUnitKB, "KB"},
    {"TarselHotfixController_kMetaListFile", TarselHotfixController::kMetaListFile, "aotdlls.json"},
    {"TarselHotfixController_kMainType", TarselHotfixController::kMainType, "CodesMain"},
    {"TarselHotfixController_kStartGame", TarselHotfixController::kStartGame, "StartGame"},
    {"TarselHotfixController_kNoEntry", TarselHotfixController::kNoEntry, "Please press F5 or F6 to start the game."},
    {"TarselHotfixController_kLoadFailedPrefix", TarselHotfixController::kLoadFailedPrefix, "Load "},
    {"TarselHotfixController_kLoadFailedSuffix", TarselHotfixController::kLoadFailedSuffix, " Failed "},
    {"TarselHotfixController_kNoDialogForTip", TarselHotfixController::kNoDialogForTip,
     "no dialog for this tip, answered yes: "},
    {"TarselHotfixController_kManifestMissing", TarselHotfixController::kManifestMissing,
     "code manifest, signature or public key missing: "},
    {"TarselHotfixController_kManifestBadSignature", TarselHotfixController::kManifestBadSignature,
     "code manifest signature does not verify"},
    {"TarselHotfixController_kManifestVersion", TarselHotfixController::kManifestVersion,
     "code manifest is for another resource version: "},
    {"TarselHotfixController_kFileNotInManifest", TarselHotfixController::kFileNotInManifest,
     "code file is not in the code manifest: "},
    {"TarselHotfixController_kFileMismatch", TarselHotfixController::kFileMismatch,
     "code file does not match the code manifest: "},
    {"TarselHotfixController_kPlainMismatch", TarselHotfixController::kPlainMismatch,
     "deciphered code file does not match the code manifest: "},
};
// Some messages are split around a name: kLoadFailedPrefix, "x" and kLoadFailedSuffix make "Load x
// Failed ", with the spaces coming from the two constants. Most of the manifest messages end in a
// colon and a space for the file or version concerned; the signature one stands alone.
// kFileMismatch and kPlainMismatch differ by the word "deciphered", which tells a mismatch in the
// file as stored from one found after deciphering.
VOREX_PIN_FIXED_TEXTS(PatchScreenTexts, kPatchScreenTexts);

// Event names and messages are different kinds of text: events are fixed words, while most
// messages are templates. The number of values varies: kMsgDownloadSuc takes one, kMsgUnzipSuc
// two, kMsgDownloadFail three and kMsgUnzipFail four. kMsgUnzipStart has no placeholder but ends
// in a comma and a space, so a value can be appended, whereas kMsgDownloadStart is complete. Asset
// and resDec events each form a begin, success and error set; renaming one member breaks the
// pattern for whoever counts them together.
const FixedText kHotfixAdapterTexts[] = {
    {"TarselHotfixService_kEventAssetBegin", TarselHotfixService::kEventAssetBegin, "gameUpdateAssetBegin"},
    {"TarselHotfixService_kEventAssetSuccess", TarselHotfixService::kEventAssetSuccess, "gameUpdateAssetSuccess"},
    {"TarselHotfixService_kEventAssetError", TarselHotfixService::kEventAssetError, "gameUpdateAssetError"},
    {"TarselHotfixService_kEventResDecBegin", TarselHotfixService::kEventResDecBegin, "gameResDecBegin"},
    {"TarselHotfixService_kEventResDecSuccess", TarselHotfixService::kEventResDecSuccess, "gameResDecSuccess"},
    {"TarselHotfixService_kEventResDecError", TarselHotfixService::kEventResDecError, "gameResDecError"},
    {"TarselHotfixService_kEventLoadingComplete", TarselHotfixService::kEventLoadingComplete, "loadingComplete"},
    {"TarselHotfixService_kEventHotUpdateComplete", TarselHotfixService::kEventHotUpdateComplete, "hotUpdateComplete"},
    {"TarselHotfixService_kMsgDownloadStart", TarselHotfixService::kMsgDownloadStart, "OnDownloadStart"},
    {"TarselHotfixService_kMsgDownloadSuc", TarselHotfixService::kMsgDownloadSuc, "OnDownloadSuc, {0}"},
    {"TarselHotfixService_kMsgDownloadFail", TarselHotfixService::kMsgDownloadFail, "OnDownloadFail, {0}, {1}, {2}"},
    {"TarselHotfixService_kMsgUnzipStart", TarselHotfixService::kMsgUnzipStart, "OnUnzipStart, "},
    {"TarselHotfixService_kMsgUnzipSuc", TarselHotfixService::kMsgUnzipSuc, "OnUnzipSuc, {0}, {1}"},
    {"TarselHotfixService_kMsgUnzipFail", TarselHotfixService::kMsgUnzipFail, "OnUnzipFail, {0}, {1}, {2}, {3}"},
    {"TarselHotfixService_kPropUrl", TarselHotfixService::kPropUrl, "url"},
    {"TarselHotfixService_kPropMsg", TarselHotfixService::kPropMsg, "msg"},
    {"TarselHotfixService_kPropLoadingDuration", TarselHotfixService::kPropLoadingDuration, "loading_duration"},
};
// A new constant in one of these classes is not picked up by itself; it is pinned only once a row
// for it is added to a table.
VOREX_PIN_FIXED_TEXTS(HotfixAdapterTexts, kHotfixAdapterTexts);

} // namespace
