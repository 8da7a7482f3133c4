// Fixture for the routine and task tests: an engine per test, an active object with a behaviour to own
// routines, and a counter of live coroutine frames.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/testing/WaitUntil.h"

namespace Platform::Testing {

// Lives in a coroutine frame: the count of live instances is the count of live frames holding one.
struct FrameProbe {
    static inline std::atomic<int> live{0};
    FrameProbe() { live.fetch_add(1); }
    FrameProbe(const FrameProbe&) = delete;
    ~FrameProbe() { live.fetch_sub(1); }
};

class Host : public Behaviour {
public:
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate)
            onUpdate();
    }
};

class AsyncTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.25f; // exact in binary, so time sums are exact

    AsyncTest() {
        FrameProbe::live = 0;
        object = SceneObject::Create("Owner");
        host = object->AddComponent<Host>();
    }

    void Frame(float dt = kFrame) { engine->Step(dt); }

    // Steps frames until `condition` holds or a generous wall-clock deadline passes (work on other threads).
    bool PumpUntil(const std::function<bool()>& condition) {
        return ::Vorex::Testing::WaitUntil(condition, std::chrono::seconds(20), [this] { Frame(); });
    }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>(EngineOptions{});
    LogCapture log;
    std::shared_ptr<SceneObject> object;
    std::shared_ptr<Host> host;
};

} // namespace Platform::Testing
