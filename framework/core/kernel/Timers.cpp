/*
 * Drives the listed timers from the hub's per-frame callback. The constructor and Create first
 * make sure the current hub calls Update, which walks the list and drops a timer whose own Update
 * returns true. Removal during a walk only nulls the entry; the depth counter shared by Update and
 * Destory tells when the nulls can be swept out.
 */
#include "framework/core/kernel/Timers.h"

#include <algorithm>

#include "framework/core/kernel/VorexCore.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Core {

namespace {
// Made on first use only: making the manager needs a hub.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkCore, "Timers", [] {
        if (auto* timers = Timers::Existing())
            timers->ResetForTests();
    });
} // namespace

Timers::Timers() {
    EnsureRegistered();
}

void Timers::EnsureRegistered() {
    auto hub = VorexCore::InstancePtr();
    // An expired weak pointer locks to null, so a new hub does not match and gets its own
    // registration, while an unchanged hub is not registered twice.
    if (m_hub.lock() == hub)
        return;
    hub->RegisterUpdate(Action::From(this, &Timers::Update));
    m_hub = hub;
}

std::shared_ptr<Timer> Timers::Create(Callback cb, bool loop, CallbackWithTime cbt, bool releaseAfterStop) {
    EnsureRegistered();
    auto timer = std::make_shared<Timer>(std::move(cb), loop, std::move(cbt), releaseAfterStop);
    m_Timers.push_back(timer);
    return timer;
}

void Timers::Destory(const std::shared_ptr<Timer>& timer) {
    auto it = std::find(m_Timers.begin(), m_Timers.end(), timer);
    if (it == m_Timers.end() || !timer)
        return;
    if (m_walking > 0)
        *it = nullptr; // the walk may stand on this node; erased when it ends
    else
        m_Timers.erase(it);
}

void Timers::Update() {
    ++m_walking;
    struct EndWalk {
        Timers& self;
        ~EndWalk() {
            // Runs even when a callback throws. If walks are nested, just the outermost, taking
            // the counter from 1 to 0, erases nodes.
            if (--self.m_walking == 0)
                self.m_Timers.remove(nullptr);
        }
    } endWalk{*this};
    // std::list iterators stay valid while timers are appended; removed entries are only nulled.
    for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it) {
        // This copy keeps the timer alive while its own callback destroys it; the entry is null by
        // then, so the comparison below fails.
        std::shared_ptr<Timer> timer = *it;
        if (timer && timer->Update() && *it == timer)
            *it = nullptr;
    }
}

int Timers::Count() const {
    return static_cast<int>(
        std::count_if(m_Timers.begin(), m_Timers.end(), [](const auto& t) { return t != nullptr; }));
}

void Timers::ResetForTests() {
    if (auto hub = m_hub.lock())
        hub->UnRegisterUpdate(Action::From(this, &Timers::Update));
    m_Timers.clear();
    m_hub.reset();
    m_walking = 0;
}

} // namespace Vorex::Core
