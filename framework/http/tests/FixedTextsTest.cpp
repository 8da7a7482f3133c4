// Every fixed text of the HTTP download subsystem (log lines, messages, file names, Java class names), pinned
// once against its literal. Behaviour tests match these texts through the constants; this table is the one
// place that says what each constant must hold. A text made of fragments around values is pinned whole: the row
// joins the constants with "{0}" where the value goes, against the fragments as written.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "framework/http/downloader/AndroidDownloadHelper.h"
#include "framework/http/downloader/DownloadArg.h"
#include "framework/http/downloader/HttpDownloadLog.h"
#include "framework/http/downloader/HttpDownloader.h"
#include "framework/http/downloader/NativeDownloadLibrary.h"
#include "framework/http/downloader/UrlText.h"
#include "framework/http/downloader/bridge/AndroidJNIUtilBridge.h"
#include "framework/http/downloader/bridge/VorexCoreBridge.h"
#include "framework/http/manager/CombinedTask.h"
#include "framework/http/manager/HttpDownloadManager.h"
#include "framework/http/manager/MobilePlatformKeepAlive.h"
#include "framework/http/service/HttpDownloadService.h"
#include "framework/http/web/HttpHelper.h"
#include "framework/http/web/IHttpRequest.h"
#include "platform/testing/FixedText.h"

namespace {

using namespace Vorex::Framework::Http;
using namespace Vorex::Framework::Http::HttpDownloader;
using Vorex::Framework::Http::HttpDownloader::Bridge::AndroidJNIUtilBridge;
using Vorex::Framework::Http::HttpDownloader::Bridge::VorexCoreBridge;
using Vorex::Framework::KeepAlive::MobilePlatformKeepAlive;
using Downloader = Vorex::Framework::Http::HttpDownloader::HttpDownloader;

using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;

// The check user agent is stated by its two ends only.
constexpr const char* kUserAgentBegin = "Mozilla/5.0 (Windows NT 6.1; WOW64; ";
// What stands between the two ends is not compared, so a change there passes unnoticed.
constexpr const char* kUserAgentEnd = "rv:11.0) like Gecko";

// Cuts the text to the length of the stated beginning. A text shorter than that comes back whole,
// since substr clamps the count, and then fails the comparison instead of throwing.
std::string Head(std::string_view text, std::string_view stated) {
    return std::string(text.substr(0, stated.size()));
}

std::string Tail(std::string_view text, std::string_view stated) {
    // The sizes are unsigned, so subtracting from a shorter text would wrap to a huge position and
    // substr would throw; such a text is taken from 0 instead. With the 19 characters of
    // kUserAgentEnd, a text of 100 is read from position 81 and one of 10 is returned whole.
    return std::string(text.substr(text.size() > stated.size() ? text.size() - stated.size() : 0));
}

// A row gives a label, the constant and the literal it must equal, in that order. Spelling, spaces
// and punctuation all count. kDownloadFailFormat carries its placeholders itself, so they are part
// of the pinned text. A Java class name is a mere string to the C++ compiler: when the class is
// renamed, the constant and its row have to follow.
const FixedText kManager[] = {
    {"HttpDownloadLog_kLogModuleInitMessage", HttpDownloadLog::kLogModuleInitMessage,
     "HttpDownloadManager LogModule Init."},
    {"CombinedTask_kDisposedMessage", CombinedTask::kDisposedMessage,
     "Invalid Operation: CombinedTask Already Disposed"},
    {"HttpDownloadManager_kTag", HttpDownloadManager::kTag, "[HttpDwonloader]"},
    {"HttpDownloadManager_kDownloadFailFormat", HttpDownloadManager::kDownloadFailFormat,
     "[HttpDwonloader] Download :{0} fail. Error: {1}"},
    {"MobilePlatformKeepAlive_kKeepAliveManagerClass", MobilePlatformKeepAlive::kKeepAliveManagerClass,
     "com.vorex.androidkeepalive.KeepAliveManager"},
    {"MobilePlatformKeepAlive_kMusicVolumeMessage", MobilePlatformKeepAlive::kMusicVolumeMessage,
     "[KeepAlive] Music Volume Must Between 0 and 1, Cur Value:"},
};
// Nothing else here reads the array, so a new table needs a line like this one to be checked at
// all.
VOREX_PIN_FIXED_TEXTS(Manager, kManager);

const FixedText kArguments[] = {
    {"DownloadArg_kInvalidParamsMessage", DownloadArg::kInvalidParamsMessage, "invalid download params"},
    {"DownloadArg_kDownloadFailFormatPrefix", std::string(DownloadArg::kDownloadFailFormatPrefix) + "{0}",
     "[HttpDownloader] Dwonload Fail.{0}"},
    {"DownloadArg_kDownloadFailUrlLabel", DownloadArg::kDownloadFailUrlLabel, " URL"},
    {"UrlText_kTimeQueryName", "?" + std::string(UrlText::kTimeQueryName) + "{0}{1}{2}{3}{4}", "?Time={0}{1}{2}{3}{4}"},
};
VOREX_PIN_FIXED_TEXTS(Arguments, kArguments);

// The messages that end in a colon have the handle appended directly, so handle 7 reads "find
// cppdownloader fail:7". The three temporary-file texts belong together: the filter has to match
// names that end in the extension. NativeDownloadTest.cpp looks for such names by literal, for
// example "a.bin.temp" and "f.bin_temp_progress.temp", so a change here has to be made there too.
const FixedText kBinding[] = {
    {"NativeDownloadLibrary_kLibraryName", NativeDownloadLibrary::kLibraryName, "vorexhttpdownloader"},
    {"NativeDownloadLibrary_kFindFailMessage", NativeDownloadLibrary::kFindFailMessage, "find cppdownloader fail:"},
    {"NativeDownloadLibrary_kRangeCheckOkMessage", NativeDownloadLibrary::kRangeCheckOkMessage,
     "check url multiple range support ok."},
    {"NativeDownloadLibrary_kDetailLogMarkFile", NativeDownloadLibrary::kDetailLogMarkFile,
     "OuterPackage/HttpLogDetailMarkFile"},
    {"HttpDownloader_TempExtension", Downloader::TempExtension, ".temp"},
    {"HttpDownloader_TempMarkStr", Downloader::TempMarkStr, "_temp_"},
    {"HttpDownloader_TempExtensionFilter", Downloader::TempExtensionFilter, "*.temp"},
    {"HttpDownloader_kRemoveFailMessage", Downloader::kRemoveFailMessage, "remove cppdownloader fail,handle:"},
    {"HttpDownloader_kInvalidNotificationStr", Downloader::kInvalidNotificationStr, "invalid notification str"},
    {"HttpDownloader_kInvalidNotificationTitle", Downloader::kInvalidNotificationTitle, "invalid notification title"},
    {"AndroidDownloadHelper_kInternetUtilClass", AndroidDownloadHelper::kInternetUtilClass,
     "com.vorex.vorexnativedownloader.InternetUtil"},
    {"AndroidDownloadHelper_kNotificationUtilClass", AndroidDownloadHelper::kNotificationUtilClass,
     "com.vorex.vorexnativedownloader.NotificationUtil"},
    {"AndroidDownloadHelper_kBackgroundUtilClass", AndroidDownloadHelper::kBackgroundUtilClass,
     "com.vorex.vorexnativedownloader.BackgroundUtil"},
};
VOREX_PIN_FIXED_TEXTS(Binding, kBinding);

// Each message names the one hook that its constant stands for. Many differ only by "Un" or
// "Late", so a text copied to the wrong constant would point the reader at another hook; comparing
// each with its own literal catches that.
const FixedText kBridges[] = {
    {"VorexCoreBridge_kNoStartCoroutine", VorexCoreBridge::kNoStartCoroutine, "Init StartCoroutine First."},
    {"VorexCoreBridge_kNoAddMainThreadTask", VorexCoreBridge::kNoAddMainThreadTask, "Init AddMainThreadTask First."},
    {"VorexCoreBridge_kNoRegisterUpdate", VorexCoreBridge::kNoRegisterUpdate, "Init RegisterUpdate First."},
    {"VorexCoreBridge_kNoUnRegisterUpdate", VorexCoreBridge::kNoUnRegisterUpdate, "Init UnRegisterUpdate First."},
    {"VorexCoreBridge_kNoRegisterOnApplicationQuit", VorexCoreBridge::kNoRegisterOnApplicationQuit,
     "Init RegisterOnApplicationQuit First."},
    {"VorexCoreBridge_kNoUnRegisterOnApplicationQuit", VorexCoreBridge::kNoUnRegisterOnApplicationQuit,
     "Init UnRegisterOnApplicationQuit First."},
    {"VorexCoreBridge_kNoRegisterLateUpdate", VorexCoreBridge::kNoRegisterLateUpdate, "Init RegisterLateUpdate First."},
    {"VorexCoreBridge_kNoUnRegisterLateUpdate", VorexCoreBridge::kNoUnRegisterLateUpdate,
     "Init UnRegisterLateUpdate First."},
    {"VorexCoreBridge_kNoRegisterOnApplicationFocus", VorexCoreBridge::kNoRegisterOnApplicationFocus,
     "Init RegisterOnApplicationFocus First."},
    {"VorexCoreBridge_kNoUnRegisterOnApplicationFocus", VorexCoreBridge::kNoUnRegisterOnApplicationFocus,
     "Init UnRegisterOnApplicationFocus First."},
    {"AndroidJNIUtilBridge_kNoAttachCurrentThread", AndroidJNIUtilBridge::kNoAttachCurrentThread,
     "Init AttachCurrentThread First."},
    {"AndroidJNIUtilBridge_kNoDetachCurrentThread", AndroidJNIUtilBridge::kNoDetachCurrentThread,
     "Init DetachCurrentThread First."},
};
VOREX_PIN_FIXED_TEXTS(Bridges, kBridges);

// Whole texts, with no fragment or value to join, so the rows compare the constants as they are.
const FixedText kService[] = {
    {"HttpDownloadService_kDefaultSucNotificationStr", HttpDownloadService::kDefaultSucNotificationStr,
     "Download Succeeded"},
    {"HttpDownloadService_kDefaultFailNotificationStr", HttpDownloadService::kDefaultFailNotificationStr,
     "Download Failed"},
};
VOREX_PIN_FIXED_TEXTS(Service, kService);

// Leading and trailing spaces differ from row to row and are part of the texts. The colon after
// isNetworkError is the full-width character, not the ASCII one of its neighbours; retyping it on
// one side only makes the row fail. The user agent takes two rows, one for each stated end, cut
// out by Head and Tail.
const FixedText kWeb[] = {
    {"IHttpRequest_kInfoResponseCode", IHttpRequest::kInfoResponseCode, "_request.responseCode : "},
    {"IHttpRequest_kInfoIsHttpError", IHttpRequest::kInfoIsHttpError, " isHttpError: "},
    {"IHttpRequest_kInfoIsNetworkError", IHttpRequest::kInfoIsNetworkError, " isNetworkError： "},
    {"IHttpRequest_kInfoError", IHttpRequest::kInfoError, " _request.error"},
    {"IHttpRequest_kInfoUrl", IHttpRequest::kInfoUrl, " url:"},
    {"HttpHelper_kCheckUserAgent_Begin", Head(HttpHelper::kCheckUserAgent, kUserAgentBegin), kUserAgentBegin},
    {"HttpHelper_kCheckUserAgent_End", Tail(HttpHelper::kCheckUserAgent, kUserAgentEnd), kUserAgentEnd},
    {"HttpHelper_kErrorCodePrefix", HttpHelper::kErrorCodePrefix, "error code :"},
    {"HttpHelper_kDownloadErrorPrefix", HttpHelper::kDownloadErrorPrefix, "Download error:"},
    {"HttpHelper_kFileErrorPrefix", HttpHelper::kFileErrorPrefix, "error:"},
    {"HttpHelper_kUrlErrorSeparator", HttpHelper::kUrlErrorSeparator, " : "},
};
VOREX_PIN_FIXED_TEXTS(Web, kWeb);

} // namespace
