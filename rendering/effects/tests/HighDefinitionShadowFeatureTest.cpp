/*
 * Renders frames of a small scene with one light and one box, then reads back the shadow camera,
 * the global shader values, the recorded commands and the count of temporary textures. A pass is
 * queued only when an enabled HighDefinitionLight marker sits on an object with a light; enabled
 * HighDefinitionShadow components supply the box that the shadow camera is fitted to. Settings are
 * changed between frames and show their effect in the next Frame call. Shader globals and keywords
 * outlive a frame, so the order of frames within a test matters.
 */
#include "rendering/effects/HighDefinitionShadowFeature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/testing/NamedCase.h"
#include "rendering/effects/tests/EffectsFixture.h"
#include "rendering/effects/tests/GlmReference.h"

namespace {

using namespace Platform;
using Elvora::BoundsSpace;
using Elvora::HighDefinitionShadowFeature;
using Elvora::HighDefinitionShadowPass;
using Feature = HighDefinitionShadowFeature;

using Elvora::Testing::ExpectNear;
using Elvora::Testing::ToGlm;

// The expected numbers in the tests rest on this scene. The caster at (3, 1, 2) with corners at -1
// and 1 spans (2, 0, 1) to (4, 2, 3), so its half size is 1 on each axis. The light is turned by a
// right angle, which keeps its axes parallel to the world's, and the box therefore has the same
// extents in light space.
class HDShadowTest : public Elvora::Testing::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        renderer->AddRendererFeature(feature);
        main = MakeCamera("Main", true);
        lightObject = SceneObject::Create("Sun");
        light = lightObject->AddComponent<Light>();
        // Straight down: forward (0, -1, 0), up (0, 0, 1).
        lightObject->GetTransform()->SetRotation(Quaternion::AngleAxis(90, {1, 0, 0}));
        lightObject->AddComponent<Elvora::HighDefinitionLight>();
        caster = SceneObject::Create("Caster");
        caster->GetTransform()->SetPosition({3, 1, 2});
        auto mesh = std::make_shared<Mesh>();
        // Two opposite corners are enough, because the expected values depend only on the box they
        // span.
        mesh->vertices = {{-1, -1, -1}, {1, 1, 1}};
        caster->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        caster->AddComponent<MeshRenderer>();
        caster->AddComponent<Elvora::HighDefinitionShadow>();
    }
    void TearDown() override {
        // Dropped before the base tears down; as a member it would otherwise hold the feature
        // until the test object itself is destroyed, which is after TearDown.
        feature.reset();
        EffectsFixture::TearDown();
    }
    bool Receiver() const { return ShaderGlobals::IsKeywordEnabled(Feature::kReceiverKeyword); }
    std::vector<RenderCommand> PassCommands() const { return CommandsOf(HighDefinitionShadowPass::_profilingSampler); }

    std::shared_ptr<Feature> feature = std::make_shared<Feature>();
    std::shared_ptr<Camera> main;
    std::shared_ptr<SceneObject> lightObject, caster;
    std::shared_ptr<Light> light;
};

TEST_F(HDShadowTest, CameraFittedInLightSpaceAndMatricesAgreeWithGlm) {
    Frame({main});
    ASSERT_EQ(PassCount<HighDefinitionShadowPass>(main), 1);
    const auto& camera = feature->pass()->shadowCamera();
    const Vector3 pos = camera->GetTransform()->GetPosition();
    // Half depth 1, near 0.3: 1.8 above the box centre; half size 1; far 0.3 + 2 + 0.5.
    EXPECT_NEAR(pos.x, 3, 1e-5f);
    EXPECT_NEAR(pos.y, 2.8f, 1e-5f);
    EXPECT_NEAR(pos.z, 2, 1e-5f);
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 1);
    EXPECT_FLOAT_EQ(camera->FarClipPlane(), 2.8f);
    EXPECT_FALSE(camera->GetSceneObject()->ActiveSelf());

    // The eye is read back from the shadow camera, so the matrix checks below test the view and
    // projection alone; the position has its own checks above.
    const glm::vec3 eye(pos.x, pos.y, pos.z);
    // The engine's view space: the inverse pose, z flipped (it looks down -z of a left-handed world).
    const glm::quat rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) *
                           glm::inverse(glm::translate(glm::mat4(1.0f), eye) * glm::mat4_cast(rotation));
    const glm::mat4 proj = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.3f, 2.8f);
    glm::mat4 device(1.0f); // Y flipped (texture rows from the top), z -> 0.5 (w - z)
    device[1][1] = -1;
    // Depth is reversed: the near plane, z = -1 in GLM's clip space, becomes 1 and the far plane,
    // z = 1, becomes 0. GLM indexes the column first, so [3][2] is the z translation.
    device[2][2] = -0.5f;
    device[3][2] = 0.5f;
    const glm::mat4 vp = device * proj * view;
    ExpectNear(ToGlm(*ShaderGlobals::GetMatrix(Shader::PropertyToID("_HDShadowVP"))), vp, 1e-5f);
    // Compared ten times more loosely than the matrix itself, since inverting enlarges rounding
    // errors.
    ExpectNear(ToGlm(*ShaderGlobals::GetMatrix(Shader::PropertyToID("_HDShadowVP_Inv"))), glm::inverse(vp), 1e-4f);
    // The published vector points towards the light, the reverse of its forward (0, -1, 0).
    const Vector4 dir = *ShaderGlobals::GetVector(Shader::PropertyToID("_HDShadowLightDir"));
    EXPECT_NEAR(dir.x, 0, 1e-6f);
    EXPECT_NEAR(dir.y, 1, 1e-6f);
    EXPECT_NEAR(dir.z, 0, 1e-6f);
    EXPECT_EQ(dir.w, 0);
}

TEST_F(HDShadowTest, WorldSpaceFitUsesTheHalfDiagonalAndAnEmptyListSitsAtTheOrigin) {
    feature->settings.boundsSpace = BoundsSpace::WorldSpace;
    feature->settings.boundsOffset = {0, 0, 1};
    Frame({main});
    const auto& camera = feature->pass()->shadowCamera();
    const float d = std::sqrt(3.0f);
    EXPECT_NEAR(camera->GetTransform()->GetPosition().y, 1 + d + 0.8f, 1e-5f);
    EXPECT_NEAR(camera->GetTransform()->GetPosition().z, 3, 1e-5f);
    EXPECT_NEAR(camera->OrthographicSize(), d, 1e-5f);

    // Disabling the component takes the caster off the list, yet the camera is still placed: a box
    // of no size at the origin leaves just the 0.8 of height and the offset of 1 in z.
    caster->GetComponent<Elvora::HighDefinitionShadow>()->SetEnabled(false);
    Frame({main});
    const Vector3 pos = camera->GetTransform()->GetPosition();
    EXPECT_NEAR(pos.x, 0, 1e-6f);
    EXPECT_NEAR(pos.y, 0.8f, 1e-6f);
    EXPECT_NEAR(pos.z, 1, 1e-6f);
}

struct BiasCase : Vorex::Testing::NamedCase {
    LightType type;
    LightShadows shadows;
    float x; // per unit of DepthBias
    bool warns;
};
// With a frustum 20 wide, one texel of a 512 map covers 20 / 512 = 0.0390625, the hard value; soft
// shadows multiply it by 2.5, giving 0.09765625. The spot row uses the tangent of 15 degrees in
// the same per-texel form. A point light gets no bias and a warning instead.
const BiasCase kBiasCases[] = {
    {{"DirectionalSoft"}, LightType::Directional, LightShadows::Soft, -0.09765625f, false},
    {{"DirectionalHard"}, LightType::Directional, LightShadows::Hard, -0.0390625f, false},
    {{"SpotSoft"}, LightType::Spot, LightShadows::Soft, -std::tan(0.2617994f) * 10 / 512 * 2.5f, false},
    {{"Point"}, LightType::Point, LightShadows::Soft, 0, true},
};
class HDShadowBias : public HDShadowTest, public ::testing::WithParamInterface<BiasCase> {};

TEST_P(HDShadowBias, FollowsTheFrustumSizePerTexel) {
    const auto& c = GetParam();
    light->SetType(c.type);
    light->SetShadows(c.shadows);
    feature->settings.boundsSize = 9; // half size 10: F = 20 for the directional light
    feature->settings.DepthBias = 2;
    feature->settings.NormalBias = 3;
    feature->settings.ShadowIntensity = 0.7f;
    // Must exist before the frame is rendered, as the warning is logged during it.
    LogCapture log;
    Frame({main});
    const Vector4 param = *ShaderGlobals::GetVector(Shader::PropertyToID("_HDShadowParam"));
    // Both biases share one scale. For the soft directional light, DepthBias 2 gives -0.1953125
    // and NormalBias 3 gives -0.29296875.
    EXPECT_NEAR(param.x, c.x * 2, 1e-6f);
    EXPECT_NEAR(param.y, c.x * 3, 1e-6f);
    EXPECT_FLOAT_EQ(param.z, 0.7f);
    EXPECT_EQ(param.w, 0);
    EXPECT_EQ(log.Has(LogLevel::Warning, HighDefinitionShadowPass::kUnsupportedLight), c.warns);
}
INSTANTIATE_TEST_SUITE_P(Lights, HDShadowBias, ::testing::ValuesIn(kBiasCases), Vorex::Testing::CaseName{});

TEST_F(HDShadowTest, CasterKeywordOnlyAroundTheCasterDraw) {
    feature->settings.layerMask = 1 << 4;
    Frame({main});
    const auto commands = PassCommands();
    // Other kinds of command are left out, so the check fixes the order of keyword and draw
    // without depending on what else the pass records.
    std::vector<RenderCommandKind> kinds;
    for (const auto& c : commands)
        if (c.kind == RenderCommandKind::EnableKeyword || c.kind == RenderCommandKind::DisableKeyword ||
            c.kind == RenderCommandKind::DrawRenderers)
            kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<RenderCommandKind>{RenderCommandKind::EnableKeyword, RenderCommandKind::DrawRenderers,
                                                     RenderCommandKind::DisableKeyword}));
    const auto draw = OfKind(commands, RenderCommandKind::DrawRenderers)[0];
    EXPECT_EQ(draw.drawing.shaderPassNames, std::vector<std::string>{"ShadowCaster"});
    EXPECT_EQ(draw.filtering.layerMask, 1 << 4);
    EXPECT_EQ(draw.filtering.renderQueueRange, RenderQueueRange::opaque());
    // Reads the global state after the frame has run; a keyword left on would reach later draws
    // that use the same shaders.
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled(HighDefinitionShadowPass::kCasterKeyword));
    EXPECT_EQ(context->CullCount(), 2); // the main camera, then the shadow camera
}

TEST_F(HDShadowTest, MapIsReplacedAndRepublishedOnASizeChange) {
    Frame({main});
    const auto first = feature->shadowMap();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 512);
    EXPECT_EQ(first->Depth(), 16);
    EXPECT_EQ(first->GetName(), "_HDShadowMap");
    feature->settings.textureSize = Elvora::TextureSize::_1024x1024;
    Frame({main});
    EXPECT_EQ(feature->shadowMap()->Width(), 1024);
    // The global must follow the replacement, or receivers would go on sampling the 512 map that
    // has been given back. The count of one below shows that the old map is not kept beside the
    // new one.
    EXPECT_EQ(ShaderGlobals::GetTexture(Shader::PropertyToID("_HDShadowMap")), feature->shadowMap());
    EXPECT_EQ(RenderTexture::TemporaryCount(), 1);
}

TEST_F(HDShadowTest, ReceiverKeywordIsOnOnlyInFramesThatDrawTheMap) {
    Frame({main});
    EXPECT_TRUE(Receiver());
    // No light marker: no pass, and receivers must not sample last frame's map.
    lightObject->GetComponent<Elvora::HighDefinitionLight>()->SetEnabled(false);
    Frame({main});
    EXPECT_EQ(PassCount<HighDefinitionShadowPass>(main), 0);
    EXPECT_FALSE(Receiver());
    lightObject->GetComponent<Elvora::HighDefinitionLight>()->SetEnabled(true);
    Frame({main});
    EXPECT_TRUE(Receiver());

    // A frame that renders just a camera other than the main one leaves the keyword off.
    Frame({MakeCamera("Other")});
    EXPECT_FALSE(Receiver());
    // Switches the keyword on again, so that the next check sees it go off and not merely stay off
    // after the other camera's frame.
    Frame({main});
    feature->internalActive = false; // the quality switch, written directly
    Frame({main});
    EXPECT_FALSE(Receiver());
    feature->internalActive = true;

    // Turning the effect off in the settings also gives the map back, hence the null pointer and
    // the count of zero.
    feature->settings.EnableHDShadow = false;
    Frame({main});
    EXPECT_FALSE(Receiver());
    EXPECT_EQ(feature->shadowMap(), nullptr);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
}

TEST_F(HDShadowTest, SetActiveMakesOrReturnsTheMap) {
    feature->SetActive(false);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
    EXPECT_FALSE(Receiver());
    // The map is made and published by the call itself, before any frame has been rendered.
    feature->SetActive(true);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 1);
    EXPECT_EQ(ShaderGlobals::GetTexture(Shader::PropertyToID("_HDShadowMap")), feature->shadowMap());
    Frame({main});
    EXPECT_EQ(RenderTexture::TemporaryCount(), 1); // the size is recorded: no second map
}

// The marker list is not empty here, but its one enabled marker sits on an object that was given
// no light, so the pass must not be queued.
TEST_F(HDShadowTest, AMarkerWithoutALightDrawsNothing) {
    lightObject->GetComponent<Elvora::HighDefinitionLight>()->SetEnabled(false);
    auto bare = SceneObject::Create("Marker");
    bare->AddComponent<Elvora::HighDefinitionLight>();
    Frame({main});
    EXPECT_EQ(PassCount<HighDefinitionShadowPass>(main), 0);
    EXPECT_FALSE(Receiver());
}

TEST_F(HDShadowTest, RebuildWithoutAnyCasterListLogs) {
    // Leaves no list at all, which differs from an empty one: a rebuild then has nothing to fill
    // and must report an error.
    Elvora::HighDefinitionShadow::objects().reset();
    LogCapture log;
    Elvora::HighDefinitionShadow::FindChilds();
    EXPECT_TRUE(log.Has(LogLevel::Error, Elvora::HighDefinitionShadow::kObjectsError));
}

} // namespace
