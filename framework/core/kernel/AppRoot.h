// framework/core/kernel/AppRoot.h
//
// AppRoot — the application root component: counts frames and pumps the asynchronous task manager once per
// frame (so after steps of asynchronous tasks run, one task per frame). Whoever uses AsyncManager puts one on
// a scene object; the root keeps that object through scene loads.
// Timers are driven by the core hub's frame callback alone (Timers registers itself there), so a root does not
// update them a second time in the same frame.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine/Behaviour.h"

namespace Vorex::Core {

class AppRoot : public Platform::Behaviour {
public:
    // The live root, or null (none yet, destroyed, or cleared by OnDestory).
    static std::shared_ptr<AppRoot> Instance();

    // Frames counted since the root came to life.
    std::int64_t FrameNumber() const { return m_FrameNumber; }

    // Allocates `size` bytes and drops them at once, so that the heap grows ahead of need. Ignores size <= 0.
    static void _InitMemoryAllocation(std::int64_t size);
    // Does nothing.
    static void Destroy() {}
    // Clears Instance(). The engine does not call it; OnDestroy does the same when the root is destroyed.
    void OnDestory();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::int64_t m_FrameNumber = 0;
};

} // namespace Vorex::Core
