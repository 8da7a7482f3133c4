// platform/android/KeepAliveHostClass.h
//
// The built-in host class "com.vorex.androidkeepalive.KeepAliveManager": static getInstance() returns the one
// manager object (TurnOn(String), TurnOff(), IsOn() -> boolean, SetNotificationSmallIcon(String, String, int,
// int, int)); static GetKeepAliveNotificationId() -> int. A headless process has no foreground service to keep
// alive, so the manager keeps the on/off state and records each change in the Journal under facility
// "KeepAlive" (calls "TurnOn" with the notification text, "TurnOff", "SetNotificationSmallIcon").
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/android/JavaBridge.h"

namespace Platform {

class KeepAliveHostClass : public HostClass {
public:
    static constexpr const char* kClassName = "com.vorex.androidkeepalive.KeepAliveManager";
    static constexpr const char* kJournalFacility = "KeepAlive";
    static constexpr std::int32_t kNotificationId = 20230;

    KeepAliveHostClass();
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) override;

private:
    std::shared_ptr<HostObject> m_manager;
};

} // namespace Platform
