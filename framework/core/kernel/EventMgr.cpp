/*
 * Keeps one process-wide map from event id to its listener list and routes listen, unlisten and
 * send calls to the matching entry.
 */
#include "framework/core/kernel/EventMgr.h"

#include "platform/process/ProcessReset.h"

namespace Vorex::Core {

EventMgr& EventMgr::Instance() {
    static EventMgr instance;
    return instance;
}

namespace {
// Registered during static initialisation; the instance itself is touched only when the reset
// runs.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "EventMgr", [] { EventMgr::Instance().ClearForTests(); });
} // namespace

void EventMgr::ListenEvent(const std::string& eventId, const EventAction& action) {
    auto it = _eventDict.find(eventId);
    if (it == _eventDict.end())
        it = _eventDict.emplace(eventId, EventBase(eventId)).first;
    it->second.AddEventListener(action);
}

// An unknown id is ignored and creates no entry.
void EventMgr::UnListenEvent(const std::string& eventId, const EventAction& action) {
    if (auto it = _eventDict.find(eventId); it != _eventDict.end())
        it->second.RemoveEventListener(action);
}

void EventMgr::SendEvent(const std::string& eventId, const std::any& param) {
    auto it = _eventDict.find(eventId);
    if (it == _eventDict.end())
        return;
    // Fire walks a snapshot of the listeners, and map nodes stay put when listeners add events.
    it->second.Fire(param);
}

void EventMgr::SendEventNextFrame(const std::string&, const std::any&) {}

// The pointer stays valid while other events are added, since rehashing an unordered_map does not
// move its elements; ClearForTests invalidates it.
const EventBase* EventMgr::Find(const std::string& eventId) const {
    auto it = _eventDict.find(eventId);
    return it == _eventDict.end() ? nullptr : &it->second;
}

} // namespace Vorex::Core
