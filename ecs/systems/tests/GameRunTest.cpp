// A game-like run on the job path: twenty systems on twenty groups over one archetype (so every change is
// matched as a job), entities created, flagged and destroyed every frame, playbacks, LoopEnd, the destruction
// pass and the temporary heap reset. Each system sees each entity that passes its filter at most once per
// update, only live passing entities, and after quiet frames exactly all of them.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "ecs/systems/tests/SystemTestSupport.h"

namespace ECS {
namespace {
using namespace ECS::testing;

template <int N> class RunSystem : public FlagSystem {
protected:
    void CreateSystem() override {
        FlagSystem::CreateSystem();
        RequireNotHaveComponent(100 + N); // a type nobody has: a group of its own
    }
};

constexpr int kSystems = 20;

template <int... N> void RegisterRunSystems(std::integer_sequence<int, N...>) {
    Platform::Reflection::TypeRegistry::EnsureModule("EcsTest.RunSystems", [](Platform::Reflection::ModuleBuilder& m) {
        (m.Class<RunSystem<N>>("EcsTest.RunSystem" + std::to_string(N))
             .template Base<FlagSystem>()
             .template Constructor<RunSystem<N>>(),
         ...);
    });
}

template <int... N> std::vector<FlagSystem*> MakeRunSystems(World& world, std::integer_sequence<int, N...>) {
    return {world.CreateSystem<RunSystem<N>>()...};
}

using GameRunTest = SystemTest;

TEST_F(GameRunTest, EachSystemSeesEachPassingEntityOncePerUpdate) {
    RegisterRunSystems(std::make_integer_sequence<int, kSystems>{});
    std::vector<FlagSystem*> systems = MakeRunSystems(*world, std::make_integer_sequence<int, kSystems>{});
    world->WorldCreateComplete();
    int wrong = 0;
    for (FlagSystem* s : systems)
        s->onEntity = [&](EntityData data) {
            if (!data.validate() || !data.HasFlag(kSeen) || data.HasFlag(kSkip))
                ++wrong;
        };
    std::mt19937 random(7);
    std::vector<Entity> live;
    bool jobSeen = false;
    float t = 0;
    auto frame = [&](bool changes) {
        t += 1;
        if (changes) {
            for (int i = 0; i < 6; ++i) {
                const Entity e = Make(static_cast<int>(t), false, false, 4).ToEntity(); // small chunks: delayed records
                if (random() % 2)
                    world->AddFlagTypeNow(e, kSeen);
                live.push_back(e);
            }
        }
        for (std::size_t i = 0; i < systems.size(); ++i) {
            if (changes && i == 3 && !live.empty()) {
                // Changes from inside the frame: flags through the buffer, one destruction.
                for (int k = 0; k < 4; ++k) {
                    const Entity e = live[random() % live.size()];
                    const int flag = random() % 3 == 0 ? kSkip : kSeen;
                    if (random() % 2)
                        SystemCommandBuffer::mainThreadBuffer()->AddFlag(e, flag);
                    else
                        SystemCommandBuffer::mainThreadBuffer()->RemoveFlag(e, flag);
                }
                const std::size_t gone = random() % live.size();
                world->DestroyEntity(live[gone]);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(gone));
            }
            systems[i]->Update(t);
            jobSeen = jobSeen || world->matchJobRunning();
            const std::vector<int>& seen = systems[i]->seen.back();
            EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), seen.size()) << "twice in one update";
        }
        EndFrame();
    };
    for (int f = 0; f < 60; ++f)
        frame(true);
    for (int f = 0; f < 2; ++f)
        frame(false);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(jobSeen);
    std::set<int> expected;
    for (const Entity e : live) {
        const EntityData data = e.TryCorrect();
        ASSERT_FALSE(data.IsNull());
        if (data.HasFlag(kSeen) && !data.HasFlag(kSkip))
            expected.insert(e.Index);
    }
    EXPECT_FALSE(expected.empty());
    for (FlagSystem* s : systems)
        EXPECT_EQ(std::set<int>(s->seen.back().begin(), s->seen.back().end()), expected);
}

} // namespace
} // namespace ECS
