// framework/http/downloader/AndroidDownloadHelper.h
//
// AndroidDownloadHelper — the downloader's calls into its three Java helper classes (network type, background
// state, notifications). Each operation is one Java call bracket (bridge/AndroidJNIUtilBridge.h): a Java error is
// logged with its full text and the operation returns its fallback. Class handles are made on first need and kept
// until ReleaseClasses.
// Threads: any thread; handle creation and release are guarded by HttpDownloader's javaClassLock.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Vorex::Framework::Http::HttpDownloader {

class AndroidDownloadHelper {
public:
    static constexpr const char* kInternetUtilClass = "com.vorex.vorexnativedownloader.InternetUtil";
    static constexpr const char* kNotificationUtilClass = "com.vorex.vorexnativedownloader.NotificationUtil";
    static constexpr const char* kBackgroundUtilClass = "com.vorex.vorexnativedownloader.BackgroundUtil";

    // One bracket: makes the missing handles (internet, notification, background); a just-made background
    // handle is asked "IsBackGround" once.
    static void CreateClasses();
    // One bracket: releases internet and notification, then "UnRegistActivityLifecycleCallbacks" and releases
    // background.
    static void ReleaseClasses();
    static bool HasClasses();

    static bool IsInBackGround();       // false on a Java error
    static bool IsCarrierDataNetwork(); // false on a Java error
    // "IsNotificationAllow"; `callback` gets the answer on this thread, or false when the Java call failed.
    static void TryCheckNotificationPermission(const std::function<void(bool)>& callback);
    static void JumpNotificationPermissionSetting();
    static std::int32_t ShowNotification(const std::string& str);                  // 0 on a Java error
    static std::int32_t ShowNotification(std::int32_t id, const std::string& str); // `id` on a Java error
    static std::int32_t ShowProgressNotification(std::int32_t id, const std::string& title, const std::string& desc,
                                                 std::int32_t max, std::int32_t progress, bool indeterminate);
    static void CancelNotification(std::int32_t id);
    // r, g and b as given (the caller clamps them).
    static void SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                         std::int32_t g, std::int32_t b);
};

} // namespace Vorex::Framework::Http::HttpDownloader
