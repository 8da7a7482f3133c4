/*
 * Removes listeners and delivers events for a single event's ordered list.
 */
#include "framework/core/kernel/EventBase.h"

namespace Vorex::Core {

void EventBase::RemoveEventListener(const EventAction& action) {
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        if (*it == action) {
            // A reverse iterator's base lies one past its element, hence the step: for A, B, A,
            // removing A erases index 2.
            actions.erase(std::next(it).base());
            return;
        }
    }
}

void EventBase::Fire(const std::any& param) const {
    if (actions.empty())
        return;
    const std::vector<EventAction> snapshot = actions; // listeners may change the list while being called
    for (const auto& action : snapshot)
        action(id, param);
}

} // namespace Vorex::Core
