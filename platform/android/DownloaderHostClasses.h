// platform/android/DownloaderHostClasses.h
//
// Built-in host classes for the downloader's Java helpers (all static methods):
//   "com.vorex.vorexnativedownloader.InternetUtil"      IsCarrierDataNetwork() -> boolean
//   "com.vorex.vorexnativedownloader.BackgroundUtil"    IsBackGround() -> boolean, UnRegistActivityLifecycleCallbacks()
//   "com.vorex.vorexnativedownloader.NotificationUtil"  IsNotificationAllow() -> boolean, GoToNotificationSetting(),
//       ShowNotification(String) -> int (a new id), ShowNotification(int id, String) -> id,
//       ShowProgressNotification(int id, String title, String desc, int max, int progress, boolean) -> id
//       (a new one for id <= 0), CancelNotification(int), SetNotificationSmallIcon(String, String, int, int, int)
// Answers come from the Journal keys below ("true" / "false"); every call is in the Journal through the bridge, and
// each notification shown or cancelled is also recorded under facility "Notifications" (call "Show",
// "ShowProgress" or "Cancel", the id first).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/android/JavaBridge.h"

namespace Platform {

struct DownloaderHostClasses {
    static constexpr const char* kInternetUtil = "com.vorex.vorexnativedownloader.InternetUtil";
    static constexpr const char* kNotificationUtil = "com.vorex.vorexnativedownloader.NotificationUtil";
    static constexpr const char* kBackgroundUtil = "com.vorex.vorexnativedownloader.BackgroundUtil";

    static constexpr const char* kCarrierDataKey = "InternetUtil.IsCarrierDataNetwork";          // default "false"
    static constexpr const char* kBackgroundKey = "BackgroundUtil.IsBackGround";                 // default "false"
    static constexpr const char* kNotificationAllowKey = "NotificationUtil.IsNotificationAllow"; // default "true"
    static constexpr const char* kNotificationsFacility = "Notifications";

    static void RegisterAll(const std::function<void(const std::string&, std::shared_ptr<HostClass>)>& add);
};

} // namespace Platform
