#include "framework/http/downloader/AndroidDownloadHelper.h"

#include <memory>

#include "framework/http/downloader/HttpDownloader.h"
#include "framework/http/downloader/bridge/AndroidJNIUtilBridge.h"
#include "platform/android/AndroidJavaClass.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Framework::Http::HttpDownloader {
namespace {

using Bridge::JavaCall;
using Platform::AndroidJavaClass;

std::unique_ptr<AndroidJavaClass> internetUtil;     // under HttpDownloader::JavaClassLock()
std::unique_ptr<AndroidJavaClass> notificationUtil; // under HttpDownloader::JavaClassLock()
std::unique_ptr<AndroidJavaClass> backgroundUtil;   // under HttpDownloader::JavaClassLock()

// Drops the handles without a Java call: the thread-attach bridge may already be reset.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkHttp, "AndroidDownloadHelper", [] {
        std::lock_guard lock(HttpDownloader::JavaClassLock());
        internetUtil.reset();
        notificationUtil.reset();
        backgroundUtil.reset();
    });

// The handle, made when missing. Calls through it run under the lock too: a handle is used by one thread at a time.
template <class R, class F> R WithClass(std::unique_ptr<AndroidJavaClass>& handle, const char* name, F&& call) {
    std::lock_guard lock(HttpDownloader::JavaClassLock());
    if (!handle)
        handle = std::make_unique<AndroidJavaClass>(name);
    return call(*handle);
}

} // namespace

void AndroidDownloadHelper::CreateClasses() {
    JavaCall([] {
        std::lock_guard lock(HttpDownloader::JavaClassLock());
        if (!internetUtil)
            internetUtil = std::make_unique<AndroidJavaClass>(kInternetUtilClass);
        if (!notificationUtil)
            notificationUtil = std::make_unique<AndroidJavaClass>(kNotificationUtilClass);
        if (!backgroundUtil) {
            backgroundUtil = std::make_unique<AndroidJavaClass>(kBackgroundUtilClass);
            backgroundUtil->CallStatic<bool>("IsBackGround");
        }
    });
}

void AndroidDownloadHelper::ReleaseClasses() {
    JavaCall([] {
        std::lock_guard lock(HttpDownloader::JavaClassLock());
        internetUtil.reset();
        notificationUtil.reset();
        if (backgroundUtil) {
            auto background = std::move(backgroundUtil); // released even when the call below fails
            background->CallStatic("UnRegistActivityLifecycleCallbacks");
        }
    });
}

bool AndroidDownloadHelper::HasClasses() {
    std::lock_guard lock(HttpDownloader::JavaClassLock());
    return internetUtil && notificationUtil && backgroundUtil;
}

bool AndroidDownloadHelper::IsInBackGround() {
    return JavaCall(false, [] {
        return WithClass<bool>(backgroundUtil, kBackgroundUtilClass,
                               [](AndroidJavaClass& c) { return c.CallStatic<bool>("IsBackGround"); });
    });
}

bool AndroidDownloadHelper::IsCarrierDataNetwork() {
    return JavaCall(false, [] {
        return WithClass<bool>(internetUtil, kInternetUtilClass,
                               [](AndroidJavaClass& c) { return c.CallStatic<bool>("IsCarrierDataNetwork"); });
    });
}

void AndroidDownloadHelper::TryCheckNotificationPermission(const std::function<void(bool)>& callback) {
    bool allowed = JavaCall(false, [] {
        return WithClass<bool>(notificationUtil, kNotificationUtilClass,
                               [](AndroidJavaClass& c) { return c.CallStatic<bool>("IsNotificationAllow"); });
    });
    if (callback)
        callback(allowed); // a failed call answers "not allowed" rather than leaving the caller waiting
}

void AndroidDownloadHelper::JumpNotificationPermissionSetting() {
    JavaCall([] {
        WithClass<int>(notificationUtil, kNotificationUtilClass, [](AndroidJavaClass& c) {
            c.CallStatic("GoToNotificationSetting");
            return 0;
        });
    });
}

std::int32_t AndroidDownloadHelper::ShowNotification(const std::string& str) {
    return JavaCall<std::int32_t>(0, [&] {
        return WithClass<std::int32_t>(notificationUtil, kNotificationUtilClass, [&](AndroidJavaClass& c) {
            return c.CallStatic<std::int32_t>("ShowNotification", str);
        });
    });
}

std::int32_t AndroidDownloadHelper::ShowNotification(std::int32_t id, const std::string& str) {
    return JavaCall<std::int32_t>(id, [&] {
        return WithClass<std::int32_t>(notificationUtil, kNotificationUtilClass, [&](AndroidJavaClass& c) {
            return c.CallStatic<std::int32_t>("ShowNotification", id, str);
        });
    });
}

std::int32_t AndroidDownloadHelper::ShowProgressNotification(std::int32_t id, const std::string& title,
                                                             const std::string& desc, std::int32_t max,
                                                             std::int32_t progress, bool indeterminate) {
    return JavaCall<std::int32_t>(0, [&] {
        return WithClass<std::int32_t>(notificationUtil, kNotificationUtilClass, [&](AndroidJavaClass& c) {
            return c.CallStatic<std::int32_t>("ShowProgressNotification", id, title, desc, max, progress,
                                              indeterminate);
        });
    });
}

void AndroidDownloadHelper::CancelNotification(std::int32_t id) {
    JavaCall([&] {
        WithClass<int>(notificationUtil, kNotificationUtilClass, [&](AndroidJavaClass& c) {
            c.CallStatic("CancelNotification", id);
            return 0;
        });
    });
}

void AndroidDownloadHelper::SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                                     std::int32_t g, std::int32_t b) {
    JavaCall([&] {
        WithClass<int>(notificationUtil, kNotificationUtilClass, [&](AndroidJavaClass& c) {
            c.CallStatic("SetNotificationSmallIcon", name, type, r, g, b);
            return 0;
        });
    });
}

} // namespace Vorex::Framework::Http::HttpDownloader
