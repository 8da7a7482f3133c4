#include "framework/core/base/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/core/base/TypeName.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/pool/SingletonComponent.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/FreshProcess.h"

namespace {

std::atomic<int> g_constructions{0};

class Registry : public Vorex::Singleton<Registry> {
public:
    Registry() { ++g_constructions; }
};

class Lazy : public Vorex::Singleton<Lazy> {};

struct AudioHub : Platform::Behaviour {};

} // namespace

TEST(SingletonTest, MadeOnceEvenWhenFirstUsedFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<Registry*> seen(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[i] = &Registry::Instance(); });
    for (auto& t : threads)
        t.join();
    for (auto* s : seen)
        EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(g_constructions, 1);
}

TEST(SingletonTest, SecondConstructionFails) {
    Lazy::Instance();
    try {
        Lazy second;
        FAIL() << "a second instance was made";
    } catch (const Vorex::VorexException& e) {
        EXPECT_STREQ(e.what(), Vorex::kSingletonRepeatedCreationMessage);
    }
}

TEST(SingletonComponentTest, OneLiveComponentKeptThroughSceneLoads) {
    Vorex::Testing::FreshProcess();
    {
        Platform::Engine engine(Platform::EngineOptions{});
        auto first = Vorex::Framework::SingletonComponent<AudioHub>::GetInstance();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Vorex::Framework::SingletonComponent<AudioHub>::GetInstance(), first);
        auto owner = first->GetSceneObject();
        EXPECT_EQ(owner->GetName(), Vorex::Core::FullTypeName<AudioHub>());
        EXPECT_EQ(owner->GetScene().GetName(), Platform::SceneManager::kDontDestroyOnLoadSceneName);

        Platform::Object::DestroyImmediate(owner);
        auto second = Vorex::Framework::SingletonComponent<AudioHub>::GetInstance();
        EXPECT_NE(second, first);
        EXPECT_TRUE(Platform::IsAlive(second));
    }
    Vorex::Testing::FreshProcess();
}
