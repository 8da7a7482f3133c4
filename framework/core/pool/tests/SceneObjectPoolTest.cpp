#include "framework/core/pool/SceneObjectPool.h"

#include <gtest/gtest.h>

#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"

using Vorex::Framework::SceneObjectPool;

namespace {

struct Counted : Platform::Behaviour {
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};

class SceneObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>(Platform::EngineOptions{});
        templateObject = Platform::SceneObject::Create("Bullet");
        templateObject->AddComponent<Counted>();
        Counted::awakes = 0;
    }
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }

    std::unique_ptr<Platform::Engine> engine;
    std::shared_ptr<Platform::SceneObject> templateObject;
};

} // namespace

TEST_F(SceneObjectPoolTest, GrowsByTheDifferenceWhenItRunsDry) {
    SceneObjectPool pool("bullets", 2, 5, templateObject);
    EXPECT_EQ(Counted::awakes, 2);
    EXPECT_EQ(pool.PooledCount(), 2);
    auto first = pool.GetObjectFromPool();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_NE(first, templateObject);
    EXPECT_NE(first->GetComponent<Counted>(), nullptr);
    pool.GetObjectFromPool();
    EXPECT_EQ(pool.PooledCount(), 0);
    auto third = pool.GetObjectFromPool(); // dry: three more made
    EXPECT_EQ(Counted::awakes, 5);
    EXPECT_EQ(pool.PooledCount(), 2);
    ASSERT_NE(third, nullptr);

    pool.ReturnObjectToPool(first);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(pool.PooledCount(), 3);
}

TEST_F(SceneObjectPoolTest, FixedPoolRefusesWhenEmpty) {
    Platform::LogCapture log;
    SceneObjectPool pool("fx", 2, 2, templateObject);
    EXPECT_NE(pool.GetObjectFromPool(), nullptr);
    EXPECT_NE(pool.GetObjectFromPool(), nullptr);
    EXPECT_EQ(pool.GetObjectFromPool(), nullptr);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(SceneObjectPool::kNotEnoughRoomMessage) + "fx"));
}

TEST_F(SceneObjectPoolTest, DestroyedPooledCopiesAreSkipped) {
    SceneObjectPool pool("fx", 2, 2, templateObject);
    auto a = pool.GetObjectFromPool();
    auto b = pool.GetObjectFromPool();
    pool.ReturnObjectToPool(a);
    pool.ReturnObjectToPool(b);
    Platform::Object::DestroyImmediate(a);
    EXPECT_EQ(pool.GetObjectFromPool(), b);
}
