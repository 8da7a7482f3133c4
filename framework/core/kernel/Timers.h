// framework/core/kernel/Timers.h
//
// Timers — the timer manager: a list of timers in creation order, updated once per frame by the core hub's
// frame callback (registered when the manager is made, and again whenever the hub has been replaced).
// Update walks the list; a timer that asks for removal leaves it. Timers may be created or destroyed from
// inside a timer callback: a timer created during the walk is updated in the same walk, a destroyed one is
// not updated again. Callbacks are not guarded: an exception leaves Update (and the hub's frame walk).
// Threads: main thread only.
#pragma once
#include <list>
#include <memory>

#include "framework/core/base/Singleton.h"
#include "framework/core/kernel/Timer.h"

namespace Vorex::Core {

class VorexCore;

class Timers : public Vorex::Singleton<Timers> {
public:
    using Callback = Timer::Callback;
    using CallbackWithTime = Timer::CallbackWithTime;

    Timers();

    // A new disarmed timer appended to the list.
    std::shared_ptr<Timer> Create(Callback cb, bool loop = false, CallbackWithTime cbt = {},
                                  bool releaseAfterStop = false);
    // Removes `timer` from the list; an unlisted timer is ignored.
    void Destory(const std::shared_ptr<Timer>& timer);
    // Updates every listed timer once.
    void Update();

    int Count() const;
    // Drops every timer and the hub registration, so a test starts over. Tests only.
    void ResetForTests();

private:
    void EnsureRegistered();

    std::list<std::shared_ptr<Timer>> m_Timers; // a destroyed entry is nulled during a walk, erased after it
    std::weak_ptr<VorexCore> m_hub;             // the hub whose frame list calls Update
    int m_walking = 0;
};

} // namespace Vorex::Core
