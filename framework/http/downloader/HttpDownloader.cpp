#include "framework/http/downloader/HttpDownloader.h"

#include <algorithm>
#include <stdexcept>

#include "framework/http/downloader/AndroidDownloadHelper.h"
#include "framework/http/downloader/HttpDownloadLog.h"
#include "framework/http/downloader/NativeDownloadLibrary.h"
#include "framework/http/downloader/NativeDownloader.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Http::HttpDownloader {
namespace {

std::int64_t s_javaClassRefCount = 0; // under JavaClassLock()

// The handles themselves are dropped beside them (AndroidDownloadHelper).
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkHttp, "HttpDownloader", [] {
        std::lock_guard lock(HttpDownloader::JavaClassLock());
        s_javaClassRefCount = 0;
    });

// The one-time log set-up runs when the type is first used.
const bool s_logModuleInit = (HttpDownloadLog::InitLogModule(), true);

std::int32_t Clamp255(std::int32_t v) {
    return std::clamp(v, 0, 255);
}

} // namespace

HttpDownloader::HttpDownloader(std::shared_ptr<DownloadArg> arg) {
    (void)s_logModuleInit;
    core = std::make_shared<NativeDownloader>(std::move(arg));
    m_handle = core->Handle();
    NativeDownloadLibrary::Register(m_handle, core);
    NativeDownloadLibrary::SetAllowDownloadInBackground(m_handle, true);
    NativeDownloadLibrary::SetAllowCarrierDataNetworkDownload(m_handle, true);
}

HttpDownloader::~HttpDownloader() {
    try {
        Dispose();
    } catch (const std::exception& e) {
        HttpDownloadLog::LogErrorMsg(HttpDownloadLog::ExceptionText(e));
    }
}

NativeDownloader& HttpDownloader::Core() const {
    if (!core)
        throw std::logic_error(kDisposedMessage);
    return *core;
}

std::shared_ptr<DownloadArg> HttpDownloader::Arg() const {
    return core ? core->Arg() : nullptr;
}
std::int32_t HttpDownloader::Error() const {
    return Core().Error();
}
ErrorType HttpDownloader::TopPriorityError() const {
    return Core().TopPriorityError();
}
std::int64_t HttpDownloader::DownloadedSize() const {
    return Core().DownloadedSize();
}
std::int64_t HttpDownloader::TargetSize() const {
    return Core().TargetSize();
}
bool HttpDownloader::IsAbort() const {
    return Core().IsAbort();
}
bool HttpDownloader::IsAborting() const {
    return Core().IsAborting();
}
void HttpDownloader::StartDownLoad() {
    Core().Start();
}
void HttpDownloader::Abort() {
    Core().Abort();
}
void HttpDownloader::EnableSpeedLimit(bool isLimit) {
    Core().EnableSpeedLimit(isLimit);
}
void HttpDownloader::SetOverrideRetryCountLimit(std::int32_t times) {
    Core().SetOverrideRetryCountLimit(times);
}
void HttpDownloader::SetThreadLimit(std::int32_t limit) {
    auto& c = Core();
    if (limit > 0)
        c.SetThreadLimit(limit);
}
void HttpDownloader::SetAllowDownloadInBackground(bool allow) {
    auto& c = Core();
    if (allow == allowBackground)
        return;
    allowBackground = allow;
    c.SetAllowDownloadInBackground(allow);
}
void HttpDownloader::SetAllowCarrierDataNetworkDownload(bool allow) {
    auto& c = Core();
    if (allow == allowCarrierData)
        return;
    allowCarrierData = allow;
    c.SetAllowCarrierDataNetworkDownload(allow);
}
void HttpDownloader::SetSucNotificationStr(const std::string& suc) {
    auto& c = Core();
    if (auto a = c.Arg())
        a->sucNotificationStr = suc;
    c.SetSucNotificationStr(suc);
}
void HttpDownloader::SetFailNotificationStr(const std::string& fail) {
    auto& c = Core();
    if (auto a = c.Arg())
        a->failNotificationStr = fail;
    c.SetFailNotificationStr(fail);
}
void HttpDownloader::SetMinMaxClipSize(std::int64_t minClipSize, std::int64_t maxClipSize) {
    Core().SetMinMaxClipSize(minClipSize, maxClipSize);
}

void HttpDownloader::Dispose() {
    if (disposed)
        return;
    if (!NativeDownloadLibrary::Unregister(m_handle))
        HttpDownloadLog::LogErrorMsg(kRemoveFailMessage + std::to_string(m_handle));
    if (core) {
        core->Dispose();
        core.reset();
    }
    disposed = true;
}

void HttpDownloader::Init() {
    GenAndroidJavaClass();
}

void HttpDownloader::UnInit() {
    DisposeAndroidJavaClass();
}

std::recursive_mutex& HttpDownloader::JavaClassLock() {
    static std::recursive_mutex lock;
    return lock;
}

void HttpDownloader::GenAndroidJavaClass() {
    std::lock_guard lock(JavaClassLock());
    if (s_javaClassRefCount == 0)
        AndroidDownloadHelper::CreateClasses();
    ++s_javaClassRefCount;
}

void HttpDownloader::DisposeAndroidJavaClass() {
    std::lock_guard lock(JavaClassLock());
    if (--s_javaClassRefCount < 0)
        s_javaClassRefCount = 0;
    if (s_javaClassRefCount == 0)
        AndroidDownloadHelper::ReleaseClasses();
}

std::int64_t HttpDownloader::JavaClassRefCount() {
    std::lock_guard lock(JavaClassLock());
    return s_javaClassRefCount;
}

void HttpDownloader::SetLimitSpeed(std::int64_t speed) {
    NativeDownloadLibrary::SetDownloadSpeedLimit(speed);
}

std::int64_t HttpDownloader::CalcRealDownloadSize(const std::string& destPath, std::int64_t targetSize) {
    return NativeDownloadLibrary::NativeCalcRealDownloadSize(DownloaderCore::NormalizeSeparators(destPath), targetSize);
}

std::int64_t HttpDownloader::GetAlreadyDownloadSize(const std::string& destPath, std::int64_t targetSize) {
    return targetSize - CalcRealDownloadSize(destPath, targetSize);
}

void HttpDownloader::SetInvokeCallback(bool invoke) {
    NativeDownloadLibrary::SetInvokeFinishAndVerboseCallback(invoke);
}

std::int32_t HttpDownloader::SetDownloadPathPrefix(const std::string& pathPrefix) {
    return NativeDownloadLibrary::SetDownloadPathPrefix(pathPrefix);
}

void HttpDownloader::RemoveDownloadPathPrefix(std::int32_t pathPrefixHandle) {
    NativeDownloadLibrary::RemoveDownloadPathPrefix(pathPrefixHandle);
}

void HttpDownloader::CheckUrlMultipleRangeSupportCount(const std::vector<std::string>& urls,
                                                       const std::optional<Core::Action>& callback) {
    NativeDownloadLibrary::CheckUrlMultipleRangeSupportCount(urls, callback);
}

void HttpDownloader::SetNetworkStatusObseverUrls(const std::string&) {}

bool HttpDownloader::IsCarrierDataNetwork() {
    return AndroidDownloadHelper::IsCarrierDataNetwork();
}

bool HttpDownloader::IsInBackGround() {
    return AndroidDownloadHelper::IsInBackGround();
}

void HttpDownloader::TryCheckNotificationPermission(const std::function<void(bool)>& callback) {
    AndroidDownloadHelper::TryCheckNotificationPermission(callback);
}

void HttpDownloader::JumpNotificationPermissionSetting() {
    AndroidDownloadHelper::JumpNotificationPermissionSetting();
}

std::int32_t HttpDownloader::ShowNotification(const std::string& str) {
    if (str.empty()) {
        HttpDownloadLog::LogErrorMsg(kInvalidNotificationStr);
        return 0;
    }
    return AndroidDownloadHelper::ShowNotification(str);
}

std::int32_t HttpDownloader::ShowNotification(std::int32_t id, const std::string& str) {
    if (str.empty()) {
        HttpDownloadLog::LogErrorMsg(kInvalidNotificationStr);
        return 0;
    }
    return AndroidDownloadHelper::ShowNotification(id, str);
}

std::int32_t HttpDownloader::ShowProgressNotification(std::int32_t id, const std::string& title,
                                                      const std::string& desc, std::int32_t max, std::int32_t progress,
                                                      bool indeterminate) {
    if (title.empty()) {
        HttpDownloadLog::LogErrorMsg(kInvalidNotificationTitle);
        return 0;
    }
    return AndroidDownloadHelper::ShowProgressNotification(id, title, desc, max, progress, indeterminate);
}

void HttpDownloader::CancelNotification(std::int32_t id) {
    AndroidDownloadHelper::CancelNotification(id);
}

void HttpDownloader::SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                              std::int32_t g, std::int32_t b) {
    if (name.empty() || type.empty())
        return;
    AndroidDownloadHelper::SetNotificationSmallIcon(name, type, Clamp255(r), Clamp255(g), Clamp255(b));
}

} // namespace Vorex::Framework::Http::HttpDownloader
