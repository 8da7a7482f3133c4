// framework/core/kernel/EventMgr.h
//
// EventMgr — named events with listeners, delivered at once on the caller's thread. An event is made by its
// first ListenEvent and stays in the map when its last listener leaves. SendEventNextFrame and Update do
// nothing: an event sent "next frame" is not delivered.
// Threads: main thread only (neither the instance nor the map is synchronised).
#pragma once
#include <any>
#include <string>
#include <unordered_map>

#include "framework/core/kernel/EventBase.h"

namespace Vorex::Core {

class EventMgr {
public:
    static EventMgr& Instance();

    void ListenEvent(const std::string& eventId, const EventAction& action);
    void UnListenEvent(const std::string& eventId, const EventAction& action);
    void SendEvent(const std::string& eventId, const std::any& param = {});
    void SendEventNextFrame(const std::string& eventId, const std::any& param = {});
    void Update() {}

    // The event of `eventId`, or null.
    const EventBase* Find(const std::string& eventId) const;
    // Drops every event. Tests only.
    void ClearForTests() { _eventDict.clear(); }

private:
    std::unordered_map<std::string, EventBase> _eventDict;
};

} // namespace Vorex::Core
