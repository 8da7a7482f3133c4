// platform/android/BridgeHostClasses.h
//
// Built-in host classes for the client shell's own line to Android:
//   "com.qmvd.tarsel.bridge.NativeHelper"  static _getBrightness() -> float, _setBrightness(float),
//                                           _isNotch() -> boolean, _shareText(String), _toNative(String),
//                                           SetActivity(Activity)
//   "com.elvora.player.ElvoraPlayer"        static field currentActivity: the running activity
//                                           ("android.app.Activity")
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

    static void SetBrightness(float value);
    static float Brightness();
    static void SetNotch(bool value);

    static void RegisterAll(const std::function<void(const std::string&, std::shared_ptr<HostClass>)>& add);
};

} // namespace Platform
