// ecs/systems/tests/SystemTestSupport.h
//
// The systems of a small test module, registered in the type registry with their attributes as hot-loaded code
// declares them, and a fixture that also catches the error log (the log's sinks run on its own thread, so the
// tests wait for a line rather than read it at once).
#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ecs/systems/SystemAttributes.h"
#include "ecs/systems/SystemBase.h"
#include "ecs/systems/SystemCommandBuffer.h"
#include "ecs/systems/SystemGroup.h"
#include "ecs/tests/EcsTestSupport.h"
#include "platform/log/Log.h"
#include "platform/testing/WaitUntil.h"

namespace ECS::testing {

inline constexpr int kSeen = 5; // the flag the flag systems require
inline constexpr int kSkip = 6; // the flag they must not have

// Counts its hooks; no component, so OnUpdate runs.
class PlainSystem : public SystemBase {
public:
    std::vector<float> ran;
    int before = 0, onUpdate = 0, after = 0;
    void SetInterval(float interval) { SetUpdateInterval(interval); }

protected:
    void BeforeUpdate(float) override { ++before; }
    void OnUpdate(float t) override {
        ++onUpdate;
        ran.push_back(t);
    }
    void AfterUpdate(float) override { ++after; }
};

// Walks Position entities with kSeen and without kSkip, recording each update's entities.
class FlagSystem : public SystemBase {
public:
    std::vector<std::vector<int>> seen; // per run
    int before = 0, after = 0;
    std::function<void(EntityData)> onEntity;
    bool Walk() { return FlagMatchLoop2(); }

protected:
    void CreateSystem() override {
        RequireHaveComponent<Position>();
        RequireHaveFlag(kSeen);
        RequireNotHaveFlag(kSkip);
    }
    void BeforeUpdate(float) override {
        ++before;
        seen.emplace_back();
    }
    void AfterUpdate(float) override { ++after; }
    void OnEntityDataUpdate(EntityData data) override {
        seen.back().push_back(data.Index());
        if (onEntity)
            onEntity(data);
    }
};

// The same walk over Velocity entities, time-limited to 1 ms.
class TimedSystem : public FlagSystem {
public:
    TimedSystem() { updateOptLimitTime = 1; }
};

// Velocity entities, any flags: the flag walk with an empty filter.
class VelocitySystem : public FlagSystem {
protected:
    void CreateSystem() override { RequireHaveComponent<Velocity>(); }
};

// Registry: a base type and two systems derived from it; one with a constructor argument.
class BaseSystem : public SystemBase {};
class DerivedOne : public BaseSystem {};
class DerivedTwo : public BaseSystem {};
class ArgSystem : public SystemBase {
public:
    explicit ArgSystem(int v) : value(v) {}
    int value;
};
class HighPriority : public SystemBase {
public:
    HighPriority() { SystemUpatePriority = 10; }
};
class NotASystem : public Platform::Reflection::Object {};
class AutoUpdated : public PlainSystem {};  // AutoCreate, AutoUpdate, AlwaysUpdate, in TestGroup
class AutoCreated : public PlainSystem {};  // AutoCreate only, in TestGroup
class AbstractAuto : public PlainSystem {}; // abstract: never made

// Groups and ordering.
class TestGroup : public SystemGroup {};
class OtherGroup : public SystemGroup {};
class OrderA : public PlainSystem {};
class OrderB : public PlainSystem {}; // UpdateAfter(OrderA)
class OrderC : public PlainSystem {}; // UpdateBefore(OrderA)
class NameX : public PlainSystem {};
class NameY : public PlainSystem {};
class NameZ : public PlainSystem {};    // UpdateBefore(itself), UpdateBefore(OrderA)
class CycleOne : public PlainSystem {}; // UpdateBefore(CycleTwo)
class CycleTwo : public PlainSystem {}; // UpdateBefore(CycleOne)
class SlowSystem : public PlainSystem {
public:
    SlowSystem() { SetInterval(1001); }
};
class Thrower : public PlainSystem {
protected:
    void OnUpdate(float t) override {
        PlainSystem::OnUpdate(t);
        throw 42; // not a std::exception: passes the system's own catch
    }
};
class BatchOne : public FlagSystem {};
class BatchTwo : public FlagSystem {};
class BatchThree : public FlagSystem {};
class BatchFour : public FlagSystem {};
class BatchOther : public VelocitySystem {};
class Unregistered : public PlainSystem {};

inline void RegisterTestSystems() {
    using Platform::Reflection::TypeOf;
    RegisterSystemTypes();
    Platform::Reflection::TypeRegistry::EnsureModule("EcsTest.Systems", [](Platform::Reflection::ModuleBuilder& m) {
        m.Class<PlainSystem>("EcsTest.PlainSystem").Base<SystemBase>().Constructor<PlainSystem>();
        m.Class<FlagSystem>("EcsTest.FlagSystem").Base<SystemBase>().Constructor<FlagSystem>();
        m.Class<TimedSystem>("EcsTest.TimedSystem").Base<FlagSystem>().Constructor<TimedSystem>();
        m.Class<VelocitySystem>("EcsTest.VelocitySystem").Base<FlagSystem>().Constructor<VelocitySystem>();
        m.Class<BaseSystem>("EcsTest.BaseSystem").Base<SystemBase>().Constructor<BaseSystem>();
        m.Class<DerivedOne>("EcsTest.DerivedOne").Base<BaseSystem>().Constructor<DerivedOne>();
        m.Class<DerivedTwo>("EcsTest.DerivedTwo").Base<BaseSystem>().Constructor<DerivedTwo>();
        m.Class<ArgSystem>("EcsTest.ArgSystem").Base<SystemBase>().Constructor<ArgSystem, int>();
        m.Class<HighPriority>("EcsTest.HighPriority").Base<SystemBase>().Constructor<HighPriority>();
        m.Class<NotASystem>("EcsTest.NotASystem").Constructor<NotASystem>();
        m.Class<TestGroup>("EcsTest.TestGroup").Base<SystemGroup>().Constructor<TestGroup>();
        m.Class<OtherGroup>("EcsTest.OtherGroup").Base<SystemGroup>().Constructor<OtherGroup>();
        m.Class<AutoUpdated>("EcsTest.AutoUpdated")
            .Base<PlainSystem>()
            .Constructor<AutoUpdated>()
            .Attribute<AutoCreateAttribute>()
            .Attribute<AutoUpdateAttribute>()
            .Attribute<AlwaysUpdateAttribute>()
            .Attribute<UpdateInGroupAttribute>(&TypeOf<TestGroup>());
        m.Class<AutoCreated>("EcsTest.AutoCreated")
            .Base<PlainSystem>()
            .Constructor<AutoCreated>()
            .Attribute<AutoCreateAttribute>()
            .Attribute<UpdateInGroupAttribute>(&TypeOf<TestGroup>());
        m.Class<AbstractAuto>("EcsTest.AbstractAuto").Base<PlainSystem>().Abstract().Attribute<AutoCreateAttribute>();
        m.Class<OrderA>("EcsTest.OrderA").Base<PlainSystem>().Constructor<OrderA>();
        m.Class<OrderB>("EcsTest.OrderB")
            .Base<PlainSystem>()
            .Constructor<OrderB>()
            .Attribute<UpdateAfterAttribute>(&TypeOf<OrderA>());
        m.Class<OrderC>("EcsTest.OrderC")
            .Base<PlainSystem>()
            .Constructor<OrderC>()
            .Attribute<UpdateBeforeAttribute>(&TypeOf<OrderA>());
        m.Class<NameX>("EcsTest.NameX").Base<PlainSystem>().Constructor<NameX>();
        m.Class<NameY>("EcsTest.NameY").Base<PlainSystem>().Constructor<NameY>();
        m.Class<NameZ>("EcsTest.NameZ")
            .Base<PlainSystem>()
            .Constructor<NameZ>()
            .Attribute<UpdateBeforeAttribute>(&TypeOf<NameZ>())
            .Attribute<UpdateBeforeAttribute>(&TypeOf<OrderA>());
        m.Class<CycleOne>("EcsTest.CycleOne")
            .Base<PlainSystem>()
            .Constructor<CycleOne>()
            .Attribute<UpdateBeforeAttribute>(&TypeOf<CycleTwo>());
        m.Class<CycleTwo>("EcsTest.CycleTwo")
            .Base<PlainSystem>()
            .Constructor<CycleTwo>()
            .Attribute<UpdateBeforeAttribute>(&TypeOf<CycleOne>());
        m.Class<SlowSystem>("EcsTest.SlowSystem").Base<PlainSystem>().Constructor<SlowSystem>();
        m.Class<Thrower>("EcsTest.Thrower").Base<PlainSystem>().Constructor<Thrower>();
        m.Class<BatchOne>("EcsTest.BatchOne").Base<FlagSystem>().Constructor<BatchOne>();
        m.Class<BatchTwo>("EcsTest.BatchTwo").Base<FlagSystem>().Constructor<BatchTwo>();
        m.Class<BatchThree>("EcsTest.BatchThree").Base<FlagSystem>().Constructor<BatchThree>();
        m.Class<BatchFour>("EcsTest.BatchFour").Base<FlagSystem>().Constructor<BatchFour>();
        m.Class<BatchOther>("EcsTest.BatchOther").Base<VelocitySystem>().Constructor<BatchOther>();
    });
}

class SystemTest : public EcsTest {
protected:
    void SetUp() override {
        EcsTest::SetUp();
        RegisterTestSystems();
        sink = Platform::Log::AddSink([this](const Platform::LogEntry& e) {
            std::lock_guard lock(mutex);
            logged.push_back(e.message);
        });
    }
    void TearDown() override {
        Platform::Log::RemoveSink(sink);
        SystemGroup::UseBatchUpdate = false;
        SystemGroupUtil::SetCreateSystems({});
        EcsTest::TearDown();
    }
    // Waits for a logged line starting with `prefix` and returns it ("" when none came).
    std::string WaitForLog(const std::string& prefix) {
        std::string found;
        Vorex::Testing::WaitUntil([&] {
            std::lock_guard lock(mutex);
            for (const std::string& line : logged)
                if (line.rfind(prefix, 0) == 0) {
                    found = line;
                    return true;
                }
            return false;
        });
        return found;
    }
    // An entity with a Position (and a Velocity when asked) and the given flags.
    Entity MakeFlagged(int i, std::initializer_list<int> flags, bool velocity = false) {
        const Entity e = Make(i, velocity).ToEntity();
        for (int f : flags)
            world->AddFlagTypeNow(e, f);
        return e;
    }
    // The matching a previous system update would have started, completed.
    void Match() {
        world->StartMatchFlagJob();
        world->CompleteMatchFlagJob();
    }
    int sink = 0;
    std::mutex mutex;
    std::vector<std::string> logged;
};

} // namespace ECS::testing
