// The scene components that need cameras, animations, particles and UI images: the field-of-view match, the
// scene-to-UI follower, the loopers and the delayed player, the particle mover, the colour bridge and the
// downloaded face picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/shell/components/PlaybackComponents.h"
#include "client/shell/components/ViewComponents.h"
#include "client/uikit/tests/EngineTest.h"
#include "client/ui/panels/UICanvasRoot.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/Files.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/WaitUntil.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIParticle.h"
#include "tools/content-server/ContentServer.h"

namespace {

using namespace Vorex::Shell;
using Platform::SceneObject;
using Platform::Vector3;

class SceneHelperComponentsTest : public Vorex::Shell::Testing::EngineTest {
protected:
    SceneHelperComponentsTest() : EngineTest(1600, 900) {}
    // Frames of `dt` until `seconds` more of game time have passed.
    void Advance(float seconds, float dt = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            engine->Step(dt);
    }
};

TEST_F(SceneHelperComponentsTest, FieldOfViewFollowsTheCanvasRootsScaleFactor) {
    Platform::Screen::SetSize(1600, 1200); // 4:3, narrower than the 16:9 design: factor 0.75
    auto object = SceneObject::Create("Stage");
    auto camera = object->AddComponent<Platform::Camera>();
    auto match = object->AddComponent<FieldOfViewMatch>();
    auto still = SceneObject::Create("Still");
    auto stillCamera = still->AddComponent<Platform::Camera>();
    stillCamera->SetFieldOfView(45);
    auto off = still->AddComponent<FieldOfViewMatch>();
    off->_matchRate = 0;
    engine->Step(0.1f); // Start
    EXPECT_EQ(match->_camera, camera);
    EXPECT_FLOAT_EQ(match->scaleFactor, 0.75f);
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 80);
    EXPECT_FLOAT_EQ(stillCamera->FieldOfView(), 60) << "rate 0: the field of view stays at _fieldOfView";

    Platform::Screen::SetSize(1920, 1080);
    Vorex::Client::UI::UICanvasRoot::OnScreenOrientationChangeEvent().Invoke();
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 60);
    Platform::Object::DestroyImmediate(object);
    Platform::Screen::SetSize(1600, 1200);
    EXPECT_EQ(Vorex::Client::UI::UICanvasRoot::OnScreenOrientationChangeEvent().ListenerCount(), 1u)
        << "the destroyed one unsubscribed";
}

TEST_F(SceneHelperComponentsTest, SceneToUIPlacesInFrontAtTheUIDepthAndKeepsANegativeDepth) {
    auto sceneCamera = SceneObject::Create("SceneCamera")->AddComponent<Platform::Camera>();
    sceneCamera->SetRect({0.5f, 0, 0.5f, 1});
    auto uiCamera = SceneObject::Create("UICamera")->AddComponent<Platform::Camera>();
    uiCamera->GetTransform()->SetPosition({0, 0, -1000});
    auto target = SceneObject::Create("Target");
    target->GetTransform()->SetPosition({0, 0, 10});
    auto follower = SceneObject::Create("Label")->AddComponent<ObjectSceneToUI>();
    engine->Step(0.1f);
    EXPECT_EQ(follower->GetTransform()->GetPosition(), Vector3{}) << "no scene camera: nothing";

    follower->InitInfo(sceneCamera, uiCamera);
    follower->InitTarget(target->GetTransform(), {0, 0, 0});
    engine->Step(0.1f);
    Vector3 onUI = uiCamera->WorldToScreenPoint(follower->GetTransform()->GetPosition());
    EXPECT_NEAR(onUI.x, 800, 1e-2f) << "projected with the whole viewport";
    EXPECT_NEAR(onUI.y, 450, 1e-2f);
    EXPECT_NEAR(onUI.z, ObjectSceneToUI::kUIDepth, 1e-3f);
    EXPECT_EQ(sceneCamera->GetRect(), (Platform::Rect{0.5f, 0, 0.5f, 1})) << "restored";

    follower->target = nullptr;
    follower->SetPosition(0, 0, -10); // behind the scene camera
    engine->Step(0.1f);
    EXPECT_NEAR(uiCamera->WorldToScreenPoint(follower->GetTransform()->GetPosition()).z, -10, 1e-3f);
}

TEST_F(SceneHelperComponentsTest, LoopersPlayAfterTheDelayThenEveryDuration) {
    auto object = SceneObject::Create("Loop");
    auto animation = object->AddComponent<Platform::Animation>();
    animation->AddClip(std::make_shared<Platform::AnimationClip>("spin", 2.0f));
    auto looper = object->AddComponent<AnimationLooper>();
    looper->delaytime = 0.5f;
    looper->duration = 1;
    auto delayed = object->AddComponent<DelayPlayAnimation>();
    delayed->delay = 2.0f; // counted from its start in the first frame
    Advance(0.3f);
    EXPECT_EQ(looper->state, animation->GetState("spin"));
    EXPECT_TRUE(animation->Played().empty());
    Advance(0.9f); // t = 1.2: the first loop (0.5 after its start)
    EXPECT_EQ(animation->Played().size(), 1u);
    Advance(0.8f); // t = 2.0: the second (1 s later), not yet the delayed play
    EXPECT_EQ(animation->Played().size(), 2u);
    Advance(0.4f); // t = 2.4: the delayed play, once; the third loop is due after 2.5
    EXPECT_EQ(animation->Played().size(), 3u);

    animation->GetState("spin")->SetTime(0.5f);
    object->SetActive(false);
    object->SetActive(true); // a known state jumps to its end and plays
    EXPECT_FLOAT_EQ(animation->GetState("spin")->NormalizedTime(), 1);
    EXPECT_EQ(animation->Played().size(), 4u);
}

TEST_F(SceneHelperComponentsTest, ParticleLooperPrefersTheUIParticleAndStopsWhenDisabled) {
    auto root = SceneObject::Create("Fx");
    auto childA = SceneObject::Create("A");
    childA->GetTransform()->SetParent(root->GetTransform());
    auto systemA = childA->AddComponent<Platform::ParticleSystem>();
    systemA->SetPlayOnAwake(false);
    auto childB = SceneObject::Create("B");
    childB->GetTransform()->SetParent(childA->GetTransform());
    auto systemB = childB->AddComponent<Platform::ParticleSystem>();
    systemB->SetPlayOnAwake(false);
    childB->SetActive(false); // inactive ones count
    root->SetActive(false);
    auto looper = root->AddComponent<ParticleLooper>();
    looper->duration = 1;
    root->SetActive(true);
    ASSERT_EQ(looper->uiParticle, nullptr);
    ASSERT_EQ(looper->particles.size(), 2u);
    Advance(0.5f);
    EXPECT_TRUE(systemA->IsPlaying());
    EXPECT_TRUE(systemB->IsPlaying());
    root->SetActive(false);
    systemA->Stop();
    Advance(2);
    EXPECT_FALSE(systemA->IsPlaying()) << "cancelled on disable";

    auto withUI = SceneObject::Create("UIFx");
    auto inner = SceneObject::Create("Inner");
    inner->GetTransform()->SetParent(withUI->GetTransform());
    auto uiParticle = inner->AddComponent<Platform::UIParticle>();
    auto own = withUI->AddComponent<Platform::ParticleSystem>();
    own->SetPlayOnAwake(false);
    withUI->SetActive(false);
    auto uiLooper = withUI->AddComponent<ParticleLooper>();
    uiLooper->delaytime = 0.2f;
    uiLooper->duration = 1;
    withUI->SetActive(true);
    EXPECT_EQ(uiLooper->uiParticle, uiParticle);
    EXPECT_TRUE(uiLooper->particles.empty());
    Advance(1.5f);
    EXPECT_EQ(uiParticle->PlayCount(), 2);
    EXPECT_FALSE(own->IsPlaying());
}

TEST_F(SceneHelperComponentsTest, ParticleMoverRunsFromTheOriginalPositionOnEveryPlay) {
    auto parent = SceneObject::Create("Parent");
    parent->GetTransform()->SetPosition({100, 0, 0});
    auto object = SceneObject::Create("Spark");
    object->GetTransform()->SetParent(parent->GetTransform(), false);
    object->GetTransform()->SetLocalPosition({1, 0, 0});
    auto system = object->AddComponent<Platform::ParticleSystem>();
    system->SetPlayOnAwake(false);
    auto mover = object->AddComponent<ParticleMoveOnPlay>();
    mover->targetOffset = {1, 4, 0};
    engine->Step(0.25f);
    EXPECT_EQ(mover->originalPosition, (Vector3{1, 0, 0}));
    EXPECT_FALSE(mover->IsMoving());

    system->Play(); // the monitor sees it start
    float lastY = -1;
    for (int frame = 0; frame < 3; ++frame) {
        engine->Step(0.25f);
        const float y = object->GetTransform()->GetLocalPosition().y;
        EXPECT_GT(y, lastY);
        EXPECT_LT(y, 4);
        lastY = y;
    }
    Advance(1, 0.25f);
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(object->GetTransform()->GetLocalPosition(), (Vector3{1, 4, 0})) << "exactly the end point";

    mover->PlayWithMovement();
    EXPECT_EQ(object->GetTransform()->GetLocalPosition(), (Vector3{1, 0, 0})) << "back to the start";
    EXPECT_TRUE(mover->IsMoving());
    object->SetActive(false);
    EXPECT_FALSE(mover->IsMoving()) << "stopped on disable";

    auto world = SceneObject::Create("WorldSpark");
    world->GetTransform()->SetPosition({5, 5, 5});
    world->AddComponent<Platform::ParticleSystem>()->SetPlayOnAwake(false);
    auto worldMover = world->AddComponent<ParticleMoveOnPlay>();
    worldMover->coordinateSpace = ParticleMoveOnPlay::CoordinateSpace::World;
    worldMover->syncWithParticleLifetime = false;
    worldMover->targetOffset = {0, 0, 2};
    worldMover->Awake(); // the space is authored before awake on a template; read it again here
    worldMover->PlayWithMovement();
    Advance(1.5f, 0.25f);
    EXPECT_EQ(world->GetTransform()->GetPosition(), (Vector3{5, 5, 7}));
}

TEST_F(SceneHelperComponentsTest, ColourBridgeDrivesTheImagesMaterial) {
    auto object = SceneObject::Create("Icon");
    auto image = object->AddComponent<Platform::Image>();
    auto bridge = object->AddComponent<AnimBridge>();
    bridge->color = {0.25f, 0.5f, 0.75f, 1};
    engine->Step(0.1f);
    EXPECT_EQ(image->GetMaterial()->GetColor("_Color"), (Platform::Color{0.25f, 0.5f, 0.75f, 1}));
    bridge->color.a = 0; // as an animation of the field would
    engine->Step(0.1f);
    EXPECT_EQ(image->GetMaterial()->GetColor("_Color").a, 0);
}

TEST_F(SceneHelperComponentsTest, FacePictureShowsTheDownloadOrLogsTheError) {
    Vorex::Testing::TempFolder folder;
    const std::filesystem::path root = folder.Path();
    std::filesystem::copy_file(std::string(VOREX_PNG_FIXTURES) + "/rgba2x2.png", root / "face.png");
    std::filesystem::copy_file(std::string(VOREX_PNG_FIXTURES) + "/rgba2x2.png", root / "gone.png");
    Vorex::Testing::WriteFile(root / "text.png", "not a picture");
    Vorex::Tools::ContentServer server({.root = folder.Path()});
    ASSERT_TRUE(server.Start());
    server.AddFault({.kind = Vorex::Tools::ContentServerFault::Status, .path = "/gone.png", .status = 404});
    Platform::LogCapture log;

    auto start = [&](const std::string& path) {
        AutoFace::SetServiceUrl(path.empty() ? "" : server.Url(path));
        auto o = SceneObject::Create("Face");
        auto image = o->AddComponent<Platform::RawImage>();
        o->AddComponent<AutoFace>();
        return image;
    };
    auto shown = start("/face.png");
    ASSERT_TRUE(Vorex::Testing::WaitUntil([&] {
        engine->Step(0.02f);
        return shown->GetTexture() != nullptr;
    }));
    EXPECT_EQ(shown->GetTexture()->Width(), 2);

    start("/gone.png");
    ASSERT_TRUE(Vorex::Testing::WaitUntil([&] {
        engine->Step(0.02f);
        return log.Has(Platform::LogLevel::Error, "Download face error:HTTP/1.1 404 Not Found");
    }));
    auto notPicture = start("/text.png");
    ASSERT_TRUE(Vorex::Testing::WaitUntil([&] {
        engine->Step(0.02f);
        return log.Count(Platform::LogLevel::Error) == 2;
    }));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, AutoFace::kDownloadError));
    EXPECT_EQ(notPicture->GetTexture(), nullptr);
    start("");
    engine->Step(0.02f);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Download face error:no face service address set"));
    engine.reset(); // its kept-alive connection closed first: the server's stop would wait it out
}

} // namespace
