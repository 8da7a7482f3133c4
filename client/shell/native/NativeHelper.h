// client/shell/native/NativeHelper.h
//
// NativeHelper — the client's one direct line to the Android bridge class: each call opens a handle to
// NATIVE_CLASS, makes one static call and releases the handle, also when the call fails; a Java failure reaches
// the caller (Platform::JavaException). ToNative carries the SDK bridge's outgoing messages; the rest is offered to
// the game code. IsNotch hands the running activity (the engine player class's static field CURRENT_ACTIVITY) to
// the bridge class once, before its first notch query; a failed lookup is tried again on the next call.
// StoreReviewHelper opens the application's store page.
// Threads: main thread; no locking.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/android/AndroidJavaObject.h"

namespace Vorex::Shell {

class NativeHelper {
public:
    static constexpr const char* NATIVE_CLASS = "com.qmvd.tarsel.bridge.NativeHelper";
    static constexpr const char* PLAYER_CLASS = "com.elvora.player.ElvoraPlayer";
    static constexpr const char* CURRENT_ACTIVITY = "currentActivity";

    static float GetBrightness();
    static void SetBrightness(float brightness);
    static bool IsNotch();
    // A null (none) or empty text makes no call.
    static void ShareText(const std::optional<std::string>& text);
    // A none text reaches Java as a null String.
    static void ToNative(const std::optional<std::string>& json);

    // The kept activity: null until the first IsNotch finds it.
    static const std::shared_ptr<Platform::HostObject>& MainActivity();
};

class StoreReviewHelper {
public:
    static constexpr const char* kStorePrefix = "market://details?id=";

    // Opens kStorePrefix + the application's package identifier.
    static void ShowReviewWindow();
};

} // namespace Vorex::Shell
