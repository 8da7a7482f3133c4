#include "framework/core/engineext/EngineObjectExtensions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"

using Platform::SceneObject;
using Platform::Transform;
using Vorex::Framework::EngineObjectExtensions;

namespace {

struct Marker : Platform::Behaviour {};
struct Host : Platform::Behaviour {};

class EngineObjectExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::EngineOptions options;
        options.app.screenWidth = 1081;
        options.app.screenHeight = 600;
        engine = std::make_unique<Platform::Engine>(options);
        host = SceneObject::Create("Host")->AddComponent<Host>();
    }
    void TearDown() override { engine.reset(); }

    static std::shared_ptr<SceneObject> Child(const std::shared_ptr<SceneObject>& parent, const std::string& name) {
        auto child = SceneObject::Create(name);
        child->GetTransform()->SetParent(parent->GetTransform());
        return child;
    }

    std::unique_ptr<Platform::Engine> engine;
    std::shared_ptr<Host> host;
};

} // namespace

TEST_F(EngineObjectExtensionsTest, FindAllChildWalksTheSubtreeDepthFirst) {
    auto root = SceneObject::Create("root");
    auto a = Child(root, "a");
    auto a1 = Child(a, "a1");
    auto b = Child(root, "b");
    auto rootMarker = root->AddComponent<Marker>();
    auto a1Marker = a1->AddComponent<Marker>();
    auto bMarker = b->AddComponent<Marker>();
    b->SetActive(false); // inactive objects count too

    auto found = EngineObjectExtensions::FindAllChild<Marker>(root->GetTransform());
    EXPECT_EQ(found, (std::vector<std::shared_ptr<Marker>>{rootMarker, a1Marker, bMarker}));
    EXPECT_TRUE(EngineObjectExtensions::FindAllChild<Marker>(a->GetTransform()).size() == 1);
    EXPECT_TRUE(EngineObjectExtensions::FindAllChild<Host>(root->GetTransform()).empty());
}

TEST_F(EngineObjectExtensionsTest, UniqueAddComponentAddsOnceAndSwitchesOn) {
    auto object = SceneObject::Create("o");
    auto first = EngineObjectExtensions::UniqueAddComponent<Marker>(object);
    first->SetEnabled(false);
    auto second = EngineObjectExtensions::UniqueAddComponent<Marker>(object);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(second->IsEnabled());
    EXPECT_EQ(object->GetComponents<Marker>().size(), 1u);
}

TEST_F(EngineObjectExtensionsTest, WaitForNextFramesCountsFrames) {
    int called = 0;
    EngineObjectExtensions::WaitForNextFramesExt(host, 0, [&] { ++called; });
    EXPECT_EQ(called, 1); // in the first step, without a frame

    called = 0;
    EngineObjectExtensions::WaitForNextFramesExt(host, 2, [&] { ++called; });
    engine->Step(0.016f);
    EXPECT_EQ(called, 0);
    engine->Step(0.016f);
    EXPECT_EQ(called, 1);
    engine->RunFrames(3, 0.016f);
    EXPECT_EQ(called, 1);

    int updates = 0;
    called = 0;
    Platform::StartRoutine(host, EngineObjectExtensions::DoWaitForNextFrameExt(
                                     host, 3, [&] { ++called; }, [&] { ++updates; }));
    engine->RunFrames(3, 0.016f);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(called, 1);
}

TEST_F(EngineObjectExtensionsTest, WaitForSecondsAccumulatesFrameTime) {
    int called = 0;
    EngineObjectExtensions::WaitForSecondsExt(host, 0, [&] { ++called; });
    EXPECT_EQ(called, 1);

    called = 0;
    int updates = 0;
    engine->Step(0.25f); // the first step takes off the last frame's duration
    Platform::StartRoutine(host, EngineObjectExtensions::DoWaitForSecondsExt(
                                     host, 1.0f, [&] { ++called; }, [&] { ++updates; }));
    engine->RunFrames(2, 0.25f); // 0.75 s taken off
    EXPECT_EQ(called, 0);
    engine->Step(0.25f);
    EXPECT_EQ(called, 0); // 1.0 taken off in this step: del comes in the next
    engine->Step(0.25f);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(updates, 4);
}

TEST_F(EngineObjectExtensionsTest, IsInScreenUsesWholePixelHalves) {
    EXPECT_TRUE(EngineObjectExtensions::IsInScreen(Platform::Vector3{539.9f, 0, 0}));
    EXPECT_FALSE(EngineObjectExtensions::IsInScreen(Platform::Vector3{540.0f, 0, 0}));
    EXPECT_TRUE(EngineObjectExtensions::IsInScreen(Platform::Vector3{-539.9f, -299.0f, 1e9f}));
    EXPECT_FALSE(EngineObjectExtensions::IsInScreen(Platform::Vector3{0, -300.0f, 0}));
    auto object = SceneObject::Create("o");
    object->GetTransform()->SetPosition({100, 700, 0});
    EXPECT_FALSE(EngineObjectExtensions::IsInScreen(object->GetTransform()));
}

TEST_F(EngineObjectExtensionsTest, IdentityTransformReparentsAndResets) {
    auto parent = SceneObject::Create("p");
    parent->GetTransform()->SetPosition({5, 5, 5});
    auto target = SceneObject::Create("t");
    target->GetTransform()->SetPosition({1, 2, 3});
    target->GetTransform()->SetLocalScale({2, 2, 2});
    EngineObjectExtensions::IdentityTransform(parent->GetTransform(), target->GetTransform(), true);
    EXPECT_EQ(target->GetTransform()->GetParent(), parent->GetTransform());
    EXPECT_EQ(target->GetTransform()->GetLocalPosition(), Platform::Vector3::Zero());
    EXPECT_EQ(target->GetTransform()->GetLocalScale(), Platform::Vector3::One());
}

TEST_F(EngineObjectExtensionsTest, DestroyObjectNowOrLater) {
    EngineObjectExtensions::DestroyObject(nullptr, 0);
    auto now = SceneObject::Create("now");
    auto later = SceneObject::Create("later");
    EngineObjectExtensions::DestroyObject(now, 0);
    EngineObjectExtensions::DestroyObject(later, 0.5f);
    engine->Step(0.1f);
    EXPECT_TRUE(now->IsDestroyed());
    EXPECT_FALSE(later->IsDestroyed());
    EngineObjectExtensions::DestroyObject(now, 0); // already destroyed: nothing
    engine->RunFrames(6, 0.1f);
    EXPECT_TRUE(later->IsDestroyed());
}

TEST_F(EngineObjectExtensionsTest, SortsChildrenByName) {
    auto parent = SceneObject::Create("p");
    auto a = Child(parent, "a");
    auto b = Child(parent, "b");
    EngineObjectExtensions::TransformSortChildsByName(parent->GetTransform(), false);
    EXPECT_EQ(b->GetTransform()->GetSiblingIndex(), 0);
    EXPECT_EQ(a->GetTransform()->GetSiblingIndex(), 1);

    auto upper = Child(parent, "B");
    auto apple = Child(parent, "apple");
    EngineObjectExtensions::TransformSortChildsByName(parent->GetTransform(), true);
    std::vector<std::string> names;
    for (int i = 0; i < parent->GetTransform()->ChildCount(); ++i)
        names.push_back(parent->GetTransform()->GetChild(i)->GetSceneObject()->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "apple", "b", "B"}));
}
