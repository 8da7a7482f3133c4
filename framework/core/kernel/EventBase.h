// framework/core/kernel/EventBase.h
//
// EventBase — one named event and its listeners, called in the order added with (event id, parameter).
// The same listener may be added more than once; removal takes its last occurrence. Fire calls the listeners
// present when it starts (a listener added or removed during delivery takes effect from the next Fire).
// Listeners are not guarded: an exception leaves Fire. Threads: main thread only.
#pragma once
#include <any>
#include <string>
#include <vector>

#include "framework/core/base/Delegate.h"

namespace Vorex::Core {

using EventAction = Delegate<void(const std::string& eventId, const std::any& param)>;

class EventBase {
public:
    explicit EventBase(std::string eventId) : id(std::move(eventId)) {}

    void AddEventListener(const EventAction& action) { actions.push_back(action); }
    // Removes the last occurrence of `action`; an absent one is ignored.
    void RemoveEventListener(const EventAction& action);
    void Fire(const std::any& param) const;

    bool HasListeners() const { return !actions.empty(); }
    int ListenerCount() const { return static_cast<int>(actions.size()); }

    std::string id;
    std::vector<EventAction> actions;
};

} // namespace Vorex::Core
