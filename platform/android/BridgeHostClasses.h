// platform/android/BridgeHostClasses.h
//
// Built-in host classes for the client shell's own line to Android:
//   "com.qmvd.tarsel.bridge.NativeHelper"  static _getBrightness() -> float, _setBrightness(float),
//                                           _isNotch() -> boolean, _shareText(String), _toNative(String),
//                                           SetActivity(Activity)
//   "com.elvora.player.ElvoraPlayer"        static field currentActivity: the running activity
//                                           ("android.app.Activity", getContentResolver())
//   "android.provider.Settings$Secure"      static getString(ContentResolver, name): the Journal answer
//                                           "Settings.Secure.<name>" (null when none)
//   "com.qmvd.imeilib.IMEIHelper"           static getIMEI(Activity): the answer "IMEIHelper.getIMEI"
//                                           (default "IMEI_NOT_AVAILABLE")
//   "com.custom.OaidWrapper"                new OaidWrapper(), register(), getOAID(): the answer
//                                           "OaidWrapper.getOAID" (null when none)
//   "com.google.android.gms.ads.identifier.AdvertisingIdClient"
//                                           static getAdvertisingIdInfo(Activity): an Info whose getId() is the
//                                           answer "AdvertisingIdClient.getId" (the Info is null when none)
// The JavaBridge journals every call with its arguments; the answers come from settable state (below), the
// brightness set last being the one read back.
// Threads: any thread (one lock).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/android/JavaBridge.h"

namespace Platform {

struct BridgeHostClasses {
    static constexpr const char* kNativeHelper = "com.qmvd.tarsel.bridge.NativeHelper";
    static constexpr const char* kPlayer = "com.elvora.player.ElvoraPlayer";
    static constexpr const char* kCurrentActivity = "currentActivity";
    static constexpr const char* kActivityClass = "android.app.Activity";
    static constexpr const char* kSecureSettings = "android.provider.Settings$Secure";
    static constexpr const char* kImeiHelper = "com.qmvd.imeilib.IMEIHelper";
    static constexpr const char* kOaidWrapper = "com.custom.OaidWrapper";
    static constexpr const char* kAdvertisingIdClient = "com.google.android.gms.ads.identifier.AdvertisingIdClient";
    static constexpr const char* kImeiAnswer = "IMEIHelper.getIMEI";
    static constexpr const char* kOaidAnswer = "OaidWrapper.getOAID";
    static constexpr const char* kAdvertisingIdAnswer = "AdvertisingIdClient.getId";
    // + the setting's name.
    static constexpr const char* kSecureSettingAnswer = "Settings.Secure.";

    static void SetBrightness(float value);
    static float Brightness();
    static void SetNotch(bool value);

    static void RegisterAll(const std::function<void(const std::string&, std::shared_ptr<HostClass>)>& add);
};

} // namespace Platform
