// The scene components that need no camera: the tag table, the frame counter shared with the debug overlay, frame
// rate and game speed, keep-alive, the follower and the awaiter extension.
#include <gtest/gtest.h>

#include "client/shell/components/SceneComponents.h"
#include "client/shell/tests/ShellTestSupport.h"
#include "platform/async/AsyncOperation.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/imgui/GUI.h"

namespace {

using namespace std::chrono_literals;
using namespace Vorex::Shell;
using namespace Vorex::Shell::Testing;
using Platform::SceneObject;

class SceneComponentsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        At(Utc(2024, 1, 31, 9, 0, 0, 500));
        engine = std::make_unique<Platform::Engine>();
    }
    void TearDown() override {
        engine.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<Platform::Engine> engine;
};

TEST_F(SceneComponentsTest, TagTableDefaultsErrorsAndARepeatedTag) {
    auto tags = SceneObject::Create("Tags")->AddComponent<TagTimes>();
    tags->timeCells = {{"open", 3}, {"close", 5}, {"open", 9}, {"late", 7}};
    EXPECT_THROW(tags->GetTime("open", 1), std::invalid_argument); // the build stops at the repeated tag
    EXPECT_EQ(tags->GetTime("open", 1), 3);                        // what was built before it stays
    EXPECT_EQ(tags->GetTime("late", 1), 1);
    EXPECT_THROW(tags->GetTime("late"), std::out_of_range);
    tags->timeCells = {{"late", 7}};
    EXPECT_EQ(tags->GetTime("late", 1), 1); // not rebuilt until Clear
    tags->Clear();
    EXPECT_EQ(tags->GetTime("late"), 7);
    EXPECT_EQ(tags->GetTime("absent", 5), 5);
}

TEST_F(SceneComponentsTest, FrameCounterSkipsTheFrameThatStartsASecondAndDrawsItsLabel) {
    auto fps = SceneObject::Create("Fps")->AddComponent<FPS>();
    engine->Step(0.1f);
    EXPECT_EQ(fps->sfps, "0");
    engine->Step(0.1f);
    engine->Step(0.1f);
    Platform::DeviceClock::AdvanceUtc(1s);
    engine->Step(0.1f);
    EXPECT_EQ(fps->sfps, "2");
    EXPECT_EQ(fps->fps, 0);
    const Platform::GUIDrawCommand* label = nullptr;
    for (const auto& command : Platform::GUI::DrawCommands())
        if (command.kind == Platform::GUIDrawKind::Label)
            label = &command;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "2");
    EXPECT_FLOAT_EQ(label->rect.x, 60);
    EXPECT_FLOAT_EQ(label->rect.y, 60);
    EXPECT_FLOAT_EQ(label->rect.width, 200);
    EXPECT_EQ(label->style.fontSize, 10);
}

TEST_F(SceneComponentsTest, FrameRateGameSpeedAndKeepAlive) {
    auto object = SceneObject::Create("Base");
    auto base = object->AddComponent<BaseComponent>();
    base->m_FrameRate = 30;
    base->m_GameSpeed = 2;
    auto keep = object->AddComponent<DontDestroyOnLoad>();
    engine->Step(0.1f); // Start
    EXPECT_EQ(Platform::Application::TargetFrameRate(), 30);
    EXPECT_EQ(Platform::Time::TimeScale(), 2);
    base->SetGameSpeed(-1);
    EXPECT_EQ(base->GameSpeed(), 0);
    EXPECT_EQ(Platform::Time::TimeScale(), 0);
    base->SetDubugFrameRate(45);
    EXPECT_EQ(Platform::Application::TargetFrameRate(), 45);
    EXPECT_EQ(object->GetScene().GetName(), Platform::SceneManager::kDontDestroyOnLoadSceneName);
    (void)keep;
}

TEST_F(SceneComponentsTest, FollowerAndAwaiterExtension) {
    auto target = SceneObject::Create("Target");
    target->GetTransform()->SetPosition({1, 2, 3});
    auto arrowObject = SceneObject::Create("Arrow");
    auto arrow = arrowObject->AddComponent<ArrowFollow>();
    engine->Step(0.1f); // without a target: stays
    EXPECT_FLOAT_EQ(arrowObject->GetTransform()->GetPosition().x, 0);
    arrow->Target = target->GetTransform();
    arrow->offset = {0, 1, 0};
    engine->Step(0.1f);
    EXPECT_FLOAT_EQ(arrowObject->GetTransform()->GetPosition().y, 3);
    target->GetTransform()->SetPosition({5, 5, 5});
    engine->Step(0.1f);
    EXPECT_FLOAT_EQ(arrowObject->GetTransform()->GetPosition().x, 5);
    EXPECT_FLOAT_EQ(arrowObject->GetTransform()->GetPosition().y, 6);

    auto op = std::make_shared<Platform::AsyncOperation>();
    auto awaiter = ExtensionMethods::GetAwaiter(op);
    bool resumed = false;
    awaiter->OnCompleted([&] { resumed = true; });
    op->Complete();
    EXPECT_TRUE(resumed);
}

} // namespace
