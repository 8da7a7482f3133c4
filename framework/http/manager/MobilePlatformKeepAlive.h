// framework/http/manager/MobilePlatformKeepAlive.h
//
// MobilePlatformKeepAlive — the Java keep-alive manager "com.vorex.androidkeepalive.KeepAliveManager", which keeps
// the process working while downloads run in the background and shows the keep-alive notification. The download
// manager turns it on when its worker starts with background download allowed and off when the worker stops.
//
// Every operation that reaches Java is one Java call bracket (AndroidJNIUtilBridge.h: attach, the calls, a Java
// error logged with its full text and turned into the fallback, detach). Operations on the manager object fetch
// it anew through the static "getInstance" each time. The service keeps no on/off state of its own.
// Threads: any thread (the main thread, the download worker); the class handle is guarded by one lock.
#pragma once
#include <cstdint>
#include <string>

namespace Vorex::Framework::KeepAlive {

class MobilePlatformKeepAlive {
public:
    static constexpr const char* kKeepAliveManagerClass = "com.vorex.androidkeepalive.KeepAliveManager";
    static constexpr const char* kMusicVolumeMessage = "[KeepAlive] Music Volume Must Between 0 and 1, Cur Value:";

    // Makes the class handle when missing.
    static void GenAndroidJavaClass();
    // Releases the class handle when set; a later Java operation makes it again.
    static void DisposeAndroidJavaClass();
    static bool HasJavaClass();

    static void TurnOn(const std::string& notificationStr); // "TurnOn"(text)
    // "TurnOff"(); returns at once, before any thread attach, while turning off is not allowed.
    static void TurnOff();
    static bool IsTurnOn();                           // "IsOn"(); false on a Java error
    static std::int32_t GetKeepAliveNotificationId(); // static "GetKeepAliveNotificationId"(); 0 on a Java error
    // r, g and b clamped to 0..255 first.
    static void SetNotificationSmallIcon(const std::string& name, const std::string& type, std::int32_t r,
                                         std::int32_t g, std::int32_t b);
    static void SetAllowTurnOff(bool allow);
    static bool AllowTurnOff();
    // Logs kMusicVolumeMessage + the value when it is outside 0..1 (or not a number); nothing reaches Java.
    static void SetMusicVolume(float volum);
    static void SetCustomMusicClips(const std::string& musicClips); // does nothing
};

} // namespace Vorex::Framework::KeepAlive
