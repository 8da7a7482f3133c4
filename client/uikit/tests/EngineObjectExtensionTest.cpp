// The game code's helpers over scene objects, animations, animators, materials and renderers.
#include <gtest/gtest.h>

#include "client/uikit/AnimationExtension.h"
#include "client/uikit/MaterialExtension.h"
#include "client/uikit/SceneObjectExtension.h"
#include "client/uikit/tests/EngineTest.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"

namespace Vorex::Shell {
namespace {

using Platform::LogLevel;
using Platform::SceneObject;

class EngineObjectExtensionTest : public Vorex::Shell::Testing::EngineTest {
protected:
    static std::shared_ptr<SceneObject> Child(const std::string& name, const std::shared_ptr<SceneObject>& parent) {
        auto o = SceneObject::Create(name);
        if (parent)
            o->GetTransform()->SetParent(parent->GetTransform(), false);
        return o;
    }
};

TEST_F(EngineObjectExtensionTest, HierarchyNamesLayersAndChildren) {
    auto a = Child("A", nullptr);
    auto b = Child("B", a);
    auto c = Child("C", b);
    EXPECT_EQ(SceneObjectExtension::GetHierarchyPath(c), "A/B/C");
    EXPECT_EQ(SceneObjectExtension::GetFullName(c), "A\\B\\C");
    EXPECT_EQ(SceneObjectExtension::GetHierarchyPath(a), "A");

    Platform::LayerMask::SetLayerName(5, "NotUI"); // a number is never looked up as a name
    SceneObjectExtension::SetLayer(a, "5", false);
    EXPECT_EQ(a->GetLayer(), 5);
    EXPECT_EQ(b->GetLayer(), 0);
    Platform::LayerMask::SetLayerName(9, "Stage");
    b->SetActive(false); // inactive children are included
    SceneObjectExtension::SetLayer(a, "Stage", true);
    EXPECT_EQ(c->GetLayer(), 9);
    EXPECT_EQ(SceneObjectExtension::SetUnActiveLayer(a, true), 9);
    EXPECT_EQ(c->GetLayer(), 27);
    EXPECT_THROW(SceneObjectExtension::SetLayer(a, "NoSuchLayer", false), std::invalid_argument);

    c->GetTransform()->SetLocalPosition({1, 2, 3});
    b->GetTransform()->SetLocalPosition({1, 2, 3});
    SceneObjectExtension::SetAllChildPosAxis(b, 2, 7); // direct children only
    EXPECT_EQ(c->GetTransform()->GetLocalPosition(), (Platform::Vector3{1, 7, 3}));
    SceneObjectExtension::SetAllChildPosAxis(b, 9, 4);
    EXPECT_EQ(c->GetTransform()->GetLocalPosition(), (Platform::Vector3{1, 7, 4}));
    EXPECT_EQ(b->GetTransform()->GetLocalPosition(), (Platform::Vector3{1, 2, 3}));

    SceneObjectExtension::SetScale(c, false);
    EXPECT_EQ(c->GetTransform()->GetLocalScale(), Platform::Vector3::Zero());
    SceneObjectExtension::SetScale(nullptr, true);

    std::shared_ptr<Platform::Transform> tf;
    std::shared_ptr<SceneObject> owner;
    bool active = true;
    auto renderer = b->AddComponent<Platform::MeshRenderer>();
    ComponentExtension::Get_SceneObject_Transform_ActiveState(renderer, owner, tf, active);
    EXPECT_EQ(owner, b);
    EXPECT_EQ(tf, b->GetTransform());
    EXPECT_FALSE(active);

    std::shared_ptr<Platform::MeshRenderer> mesh;
    std::shared_ptr<Platform::Animation> animation;
    EXPECT_TRUE(SceneObjectExtension::GetDiffComponents(b, mesh, animation));
    EXPECT_EQ(mesh, renderer);
    EXPECT_EQ(animation, nullptr);
    EXPECT_FALSE(SceneObjectExtension::GetDiffComponents(nullptr, mesh, animation));
    EXPECT_EQ(mesh, nullptr);
}

TEST_F(EngineObjectExtensionTest, RenderersBelowSortingShadowsKeywordsAndBaking) {
    auto root = Child("Root", nullptr);
    auto shown = Child("Shown", root);
    auto hidden = Child("Hidden", root);
    auto r1 = shown->AddComponent<Platform::MeshRenderer>();
    auto r2 = hidden->AddComponent<Platform::MeshRenderer>();
    hidden->SetActive(false);
    r1->SetSortingOrder(3);
    r2->SetSortingOrder(3);
    SceneObjectExtension::SetOrderInLayer(root, 2, false); // every renderer of all children
    EXPECT_EQ(r1->SortingOrder(), 1);
    EXPECT_EQ(r2->SortingOrder(), 1);
    SceneObjectExtension::SetCastShadows(root, false); // active renderers only
    SceneObjectExtension::SetReceiveShadows(root, false);
    EXPECT_EQ(r1->GetShadowCastingMode(), Platform::ShadowCastingMode::Off);
    EXPECT_FALSE(r1->ReceiveShadows());
    EXPECT_EQ(r2->GetShadowCastingMode(), Platform::ShadowCastingMode::On);
    EXPECT_TRUE(r2->ReceiveShadows());

    auto m = std::make_shared<Platform::Material>("Lit");
    m->EnableKeyword("B_ON");
    m->EnableKeyword("A_ON");
    r1->SetSharedMaterials({m, std::make_shared<Platform::Material>("Plain")});
    r2->SetSharedMaterial(m);
    Platform::LogCapture log;
    SceneObjectExtension::DumpShaderKeywords(root);
    EXPECT_TRUE(log.Has(LogLevel::Info, "Root : Lit:A_ONB_ON\nPlain:\n"));

    auto other = std::make_shared<Platform::Material>("Other");
    SceneObjectExtension::SetAllMeshRenderMaterial(root, other);
    EXPECT_EQ(r1->GetSharedMaterial(), other);
    EXPECT_EQ(r2->GetSharedMaterial(), m);

    auto body = Child("Body", root);
    body->SetLayer(4);
    body->GetTransform()->SetLocalPosition({1, 2, 3});
    body->GetTransform()->SetLocalScale({2, 2, 2});
    auto skinned = body->AddComponent<Platform::SkinnedMeshRenderer>();
    auto pose = std::make_shared<Platform::Mesh>();
    pose->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    skinned->SetSharedMesh(pose);
    skinned->SetSharedMaterial(m);
    auto skipped = Child("fx_glow", root)->AddComponent<Platform::SkinnedMeshRenderer>();
    root->GetTransform()->SetLocalPosition({10, 0, 0});

    auto baked = SceneObjectExtension::SkinnedMeshBake(root, "fx_");
    ASSERT_EQ(baked->GetTransform()->ChildCount(), 1);
    auto copy = baked->GetTransform()->GetChild(0)->GetSceneObject();
    EXPECT_EQ(copy->GetLayer(), 4);
    EXPECT_EQ(copy->GetTransform()->GetPosition(), (Platform::Vector3{11, 2, 3}));
    EXPECT_EQ(copy->GetTransform()->GetLocalScale(), (Platform::Vector3{2, 2, 2}));
    ASSERT_NE(copy->GetComponent<Platform::MeshFilter>()->GetSharedMesh(), nullptr);
    EXPECT_EQ(copy->GetComponent<Platform::MeshFilter>()->GetSharedMesh()->vertices, pose->vertices);
    EXPECT_NE(copy->GetComponent<Platform::MeshFilter>()->GetSharedMesh(), pose) << "a new mesh";
    auto bakedRenderer = copy->GetComponent<Platform::MeshRenderer>();
    EXPECT_EQ(bakedRenderer->GetMaterialCount(), 0) << "no materials are assigned";
    EXPECT_EQ(bakedRenderer->GetShadowCastingMode(), Platform::ShadowCastingMode::Off);
    EXPECT_FALSE(bakedRenderer->ReceiveShadows());
    EXPECT_EQ(SceneObjectExtension::SkinnedMeshBake(root)->GetTransform()->ChildCount(), 2);
}

struct TotalFrameCase : Vorex::Testing::NamedCase {
    float length;
    float frameRate;
    int frames;
};
const TotalFrameCase kTotalFrames[] = {
    {{"OneAndAHalfSecondsAt30"}, 1.5f, 30, 44}, {{"TwoSecondsAt25"}, 2, 25, 50}, {{"EmptyClip"}, 0, 30, 0}};

class TotalFrameTest : public ::testing::TestWithParam<TotalFrameCase> {};

TEST_P(TotalFrameTest, CutsTheSinglePrecisionQuotient) {
    Platform::AnimationClip clip("c", GetParam().length, GetParam().frameRate);
    EXPECT_EQ(AnimationExtension::TotalFrame(clip), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Clips, TotalFrameTest, ::testing::ValuesIn(kTotalFrames), Vorex::Testing::CaseName{});

TEST_F(EngineObjectExtensionTest, LegacyAnimationPlaysStatesAndLogsEachFailure) {
    auto o = SceneObject::Create("Hero");
    auto animation = o->AddComponent<Platform::Animation>();
    Platform::LogCapture log;
    EXPECT_EQ(AnimationExtension::_Play(nullptr, 1, 1, 0, "run"), 0);
    EXPECT_TRUE(log.Has(LogLevel::Error, "animation is null, want to play animation:run"));
    EXPECT_EQ(AnimationExtension::FrontPlay(animation, ""), 0);
    EXPECT_TRUE(log.Has(LogLevel::Error, "animation.clip is null, want to play animation:"));

    animation->AddClip(std::make_shared<Platform::AnimationClip>("idle", 2.0f));
    animation->AddClip(std::make_shared<Platform::AnimationClip>("run", 0.5f));
    EXPECT_EQ(AnimationExtension::FrontPlay(animation, "jump"), 0);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Animation._Play Error, animationName = jump"));

    EXPECT_FLOAT_EQ(AnimationExtension::BackPlay(animation, "run"), 0.5f);
    auto run = animation->GetState("run");
    EXPECT_FLOAT_EQ(run->Speed(), -1);
    EXPECT_FLOAT_EQ(run->NormalizedTime(), 1);
    EXPECT_FLOAT_EQ(run->Weight(), 1);
    EXPECT_EQ(AnimationExtension::GetCurrentPlayingAnimationName(animation), "run");
    EXPECT_FLOAT_EQ(AnimationExtension::PauseFinal(animation, ""), 2.0f) << "the default clip";
    EXPECT_EQ(animation->Played().back(), "idle");
    EXPECT_EQ(AnimationExtension::GetCurrentPlayingAnimationState(animation), animation->GetState("idle"));

    animation->GetState("idle")->SetSpeed(0.5f);
    animation->GetState("idle")->SetTime(1.25f);
    float speed = -1, time = -1;
    std::shared_ptr<Platform::AnimationState> state;
    AnimationExtension::Pause(animation, speed, time, state);
    EXPECT_EQ(state, animation->GetState("idle"));
    EXPECT_FLOAT_EQ(speed, 0.5f);
    EXPECT_FLOAT_EQ(time, 1.25f);
    EXPECT_FALSE(animation->IsPlaying());
    AnimationExtension::Pause(animation, speed, time, state);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(time, 0);
    AnimationExtension::Resume(animation, 1, 0);
    EXPECT_TRUE(log.Has(LogLevel::Error, "No AnimationState playing "));

    AnimationExtension::PlayAnimationWithSpeed(animation, "run", 3);
    EXPECT_FLOAT_EQ(run->Speed(), 3);
    AnimationExtension::Resume(animation, 2, 0.25f);
    EXPECT_FLOAT_EQ(run->Speed(), 2);
    EXPECT_FLOAT_EQ(run->Time(), 0.25f);
    AnimationExtension::SetNormalizedTime(animation, "run", 0.5f);
    EXPECT_FLOAT_EQ(run->Time(), 0.25f);
    AnimationExtension::SetTime(animation, "fly", 1);
    AnimationExtension::SetNormalizedTime(animation, "fly", 1);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Animation.SetTime Error, animationName = fly"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "Animation.SetNormalizedTime Error, animationName = fly"));
}

TEST_F(EngineObjectExtensionTest, AnimatorChecksTheLayerAndEnablesBeforePlaying) {
    auto animator = SceneObject::Create("Door")->AddComponent<Platform::Animator>();
    animator->AddState(0, "Open");
    const auto open = Platform::Animator::StringToHash("Open");
    EXPECT_FALSE(AnimatorExtension::CheckAndPlay(*animator, Platform::Animator::StringToHash("Close"), 0, 0));
    EXPECT_FALSE(AnimatorExtension::CheckAndPlay(*animator, open, 1, 0)) << "another layer";
    EXPECT_TRUE(animator->Plays().empty());
    EXPECT_TRUE(AnimatorExtension::CheckAndPlay(*animator, open, 0, 0.5f));
    EXPECT_EQ(animator->Plays().back(), (Platform::AnimatorPlay{open, 0, 0.5f}));

    animator->SetEnabled(false);
    AnimatorExtension::PlayAndEnable(*animator, "Close", 1, 0.25f);
    EXPECT_TRUE(animator->IsEnabled());
    EXPECT_EQ(animator->Plays().back(), (Platform::AnimatorPlay{Platform::Animator::StringToHash("Close"), 1, 0.25f}));
}

TEST_F(EngineObjectExtensionTest, MaterialPropertiesByIdAndTheRenderersOwnList) {
    Platform::Material m("Lit");
    const int gloss = Platform::Shader::PropertyToID("_Gloss");
    const int tint = Platform::Shader::PropertyToID("_Tint");
    float value = -1;
    Platform::Color color;
    EXPECT_FALSE(MaterialExtension::GetFloatIfHave(m, gloss, value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(MaterialExtension::GetColorIfHave(m, tint, color));
    EXPECT_EQ(color, Platform::Color::White());
    m.SetFloat("_Gloss", 0.75f);
    m.SetColor("_Tint", {1, 0, 0, 1});
    EXPECT_TRUE(MaterialExtension::GetFloatIfHave(m, gloss, value));
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_TRUE(MaterialExtension::GetColorIfHave(m, tint, color));
    EXPECT_EQ(color, (Platform::Color{1, 0, 0, 1}));
    MaterialExtension::SetTextureOffset(m, Platform::Shader::PropertyToID("_MainTex"), 0.5f, 0.25f);
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), (Platform::Vector2{0.5f, 0.25f}));

    auto renderer = SceneObject::Create("R")->AddComponent<Platform::MeshRenderer>();
    auto shared = std::make_shared<Platform::Material>("Lit", "Skin");
    renderer->SetSharedMaterials({shared, shared});
    EXPECT_EQ(RendererExtension::GetMaterialsCount(*renderer), 2);
    auto own = RendererExtension::GetMaterialByIndex(*renderer, 1);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->GetName(), "Skin (Instance)");
    EXPECT_THROW(RendererExtension::GetMaterialByIndex(*renderer, 2), std::out_of_range);
    EXPECT_THROW(RendererExtension::GetMaterialByIndex(*renderer, -1), std::out_of_range);
}

} // namespace
} // namespace Vorex::Shell
