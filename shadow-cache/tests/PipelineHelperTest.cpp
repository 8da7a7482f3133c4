// Per-frame scheduling: atlas viewports, the one pass that submits, the draw flags, the blit into an atlas tile,
// culling from the light camera and placing that camera on a cascade frustum.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/engine/QualitySettings.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/render/Shader.h"
#include "shadow-cache/PipelineHelper.h"
#include "shadow-cache/Utility.h"
#include "shadow-cache/tests/ShadowCacheFixture.h"

namespace ShadowCache::Testing {
namespace {

using Platform::Rect;
using Platform::Vector3;

// Each test sets up a configuration through Configure or an asset of its own, then questions the
// singletons that read it. Since the managers are reached through Instance(), a value set on one
// stays in force for the rest of the test, so tests that loop over cases write every input again
// in each round.
class Scheduling : public ShadowCacheTest {
protected:
    // Only the config manager is replaced; the other singletons keep their state between calls.
    // The asset is a local passed by address, so nothing may read it through that pointer once
    // this returns. A failed ASSERT_TRUE leaves only this helper, and the calling test runs on.
    void Configure(ECascadeType type, int dynamicNum, int dynamicMask, ERTSize size = ERTSize::_1024) {
        ResetManager<ConfigDataManager>();
        ConfigData asset;
        asset.RT_Size = size;
        asset.CascadeType = type;
        asset.DynamicCascadeNum = dynamicNum;
        asset.dynamicLayermask = dynamicMask;
        ASSERT_TRUE(ConfigDataManager::Instance().Init(&asset));
    }
};

TEST_F(Scheduling, ViewportsFollowTheAtlasGrid) {
    struct Case {
        ECascadeType type;
        int index;
        Rect rect;
    };
    // Tiles fill the grid row by row. With three columns for six cascades, index 4 is column 1,
    // row 1, hence (1024, 1024). Five cascades lie in a single row, so index 4 starts at 4 * 1024
    // = 4096. Four cascades use two columns, which puts index 3 at column 1, row 1.
    for (Case c : {Case{ECascadeType::_6Cascade, 4, {1024, 1024, 1024, 1024}},
                   Case{ECascadeType::_5Cascade, 4, {4096, 0, 1024, 1024}},
                   Case{ECascadeType::_4Cascade, 3, {1024, 1024, 1024, 1024}},
                   Case{ECascadeType::_2Cascade, 1, {1024, 0, 1024, 1024}},
                   Case{ECascadeType::_1Cascade, 0, {0, 0, 1024, 1024}}}) {
        // The size stays at the default of 1024, which is the tile side in the expected
        // rectangles. Dynamic cascades and layers are zero because the viewport has to follow from
        // layout and index alone.
        Configure(c.type, 0, 0);
        EXPECT_EQ(c.rect, PipelineHelper::Instance().GetStaticViewPort(c.index)) << static_cast<int>(c.type);
    }
}

TEST_F(Scheduling, ExactlyOnePassSubmitsAndNoneWithoutDynamicLayers) {
    using P = EShadowCasterPass;
    // The order matters: submitters() keeps it, and the expected lists are compared element by
    // element.
    const std::vector<P> all = {P::OffScreen, P::Static, P::SeparateStatic, P::SeparateDynamic, P::Dynamic};
    // The lambda fetches the helper anew for each pass, so it sees whatever configuration the
    // current case has just installed.
    auto submitters = [&] {
        std::vector<P> out;
        for (P p : all)
            if (PipelineHelper::Instance().ShouldExecuteSubmit(p))
                out.push_back(p);
        return out;
    };
    struct Case {
        bool separate;
        int dynamicMask;
        int maxCascade; // 2 dynamic cascades: index >= 2 is a static one
        std::vector<P> expected;
    };
    // With two dynamic cascades, a highest flagged index of 4 is a static cascade, so in atlas
    // mode the static pass submits. An index of 1 leaves only dynamic ones: both passes answer
    // yes, but just one of them gets to run. Separate mode gives the same answer for 4 and for -1,
    // and a zero dynamic mask silences every pass.
    for (const Case& c :
         {Case{true, 1, 4, {P::SeparateStatic}}, Case{true, 1, -1, {P::SeparateStatic}}, Case{false, 1, 4, {P::Static}},
          // No static cascade flagged: the static pass is not scheduled, the off-screen one submits.
          Case{false, 1, 1, {P::OffScreen, P::Static}}, Case{false, 0, 4, {}}, Case{true, 0, 4, {}}}) {
        Configure(ECascadeType::_6Cascade, 2, c.dynamicMask);
        // The mode is a static of the shell, so it would carry over from the previous case if a
        // round did not write it.
        ShadowCacheShell::IsSeparateRT = c.separate;
        PipelineHelper::Instance().maxCascadeIndex = c.maxCascade;
        EXPECT_EQ(c.expected, submitters()) << c.separate << " mask " << c.dynamicMask << " max " << c.maxCascade;
    }
    Configure(ECascadeType::_6Cascade, 0, 1); // dynamic layers but no dynamic cascades: no dynamic pass
    EXPECT_FALSE(PipelineHelper::Instance().NeedExecuteDynamicPass());
}

TEST_F(Scheduling, DrawFlagsIgnoreIndicesOutsideTheCascades) {
    auto& helper = PipelineHelper::Instance();
    // Valid indices are 0 to 5. Writes to 6 and -1 are dropped, and reads of them answer false, so
    // callers need no range check of their own.
    helper.SetCascadeNeedToDraw(5, true);
    helper.SetCascadeNeedToDraw(6, true);
    helper.SetCascadeNeedToDraw(-1, true);
    EXPECT_TRUE(helper.IsCascadeNeedToDraw(5));
    EXPECT_FALSE(helper.IsCascadeNeedToDraw(6));
    EXPECT_FALSE(helper.IsCascadeNeedToDraw(-1));
    helper.OnDisable();
    EXPECT_FALSE(PipelineHelper::Instance().IsCascadeNeedToDraw(5)); // a fresh helper after the reset
}

TEST_F(Scheduling, BlitToCornerPicksOneCascadeKeywordAndSkipsBadIndices) {
    Platform::Shader::Register(ConfigData::kBlitToCornerShaderName);
    ConfigData asset;
    // The blit material depends on this list, so the shader is registered and listed before
    // MaterialManager is initialised.
    asset.shaders =
        std::make_shared<std::vector<std::string>>(std::vector<std::string>{ConfigData::kBlitToCornerShaderName});
    ASSERT_TRUE(ConfigDataManager::Instance().Init(&asset));
    ASSERT_TRUE(MaterialManager::Instance().Init());
    auto source = std::make_shared<Platform::RenderTexture>(4, 4, 16, Platform::RenderTextureFormat::Shadowmap);
    // 12 x 8 holds three by two tiles of the 4 x 4 source, the six-cascade grid.
    auto atlas = std::make_shared<Platform::RenderTexture>(12, 8, 16, Platform::RenderTextureFormat::Shadowmap);

    Platform::CommandBuffer cmd("blit");
    // An index outside the range must leave the list empty. Even the cascade index may not be
    // recorded, since it would alter a global without a blit to go with it.
    Utility::AddCommand_BlitToCorner(&cmd, source, atlas, 4, 6);
    Utility::AddCommand_BlitToCorner(&cmd, source, atlas, 4, -1);
    EXPECT_TRUE(cmd.Commands().empty());

    // Each accepted call records two commands, the index and then the draw, so commands 0 and 1
    // belong to the first call and 2 and 3 to the second.
    Utility::AddCommand_BlitToCorner(&cmd, source, atlas, 6, 1);
    Utility::AddCommand_BlitToCorner(&cmd, source, atlas, 4, 3);
    ASSERT_EQ(4u, cmd.Commands().size());
    EXPECT_EQ(Platform::RenderCommandKind::SetGlobalInt, cmd.Commands()[0].kind);
    EXPECT_EQ(ShaderID::_CascadeIndex, cmd.Commands()[0].id);
    EXPECT_EQ(1, cmd.Commands()[0].value);
    // The keywords are read after the four-cascade blit was recorded. The first command must
    // therefore still carry its own keyword, not the one chosen last.
    const auto& six = *cmd.Commands()[1].material;
    EXPECT_EQ(std::vector<std::string>{"_SIX_CASCADE"}, six.GetShaderKeywords());
    EXPECT_EQ(std::vector<std::string>{"_FOUR_CASCADE"}, cmd.Commands()[3].material->GetShaderKeywords());
    EXPECT_EQ(atlas, cmd.Commands()[3].target);
}

TEST_F(Scheduling, CullUsesTheCasterOptionAndPutsTheLodBiasBack) {
    // 1.5 is a value Cull does not use itself: the culling sees 100, and the old bias has to be
    // back afterwards.
    Platform::QualitySettings::SetLodBias(1.5f);
    auto object = Platform::SceneObject::Create("light camera");
    auto camera = object->AddComponent<Platform::Camera>();
    camera->SetCullingMask(0x30);
    Platform::ScriptableRenderContext context;
    Platform::CullingResults results = Utility::Cull(context, camera.get());
    ASSERT_TRUE(results.valid);
    EXPECT_EQ(100, results.lodBias);
    // Masking with 64 checks that one option bit and leaves the others free.
    EXPECT_EQ(64, results.parameters.cullingOptions & 64);
    EXPECT_EQ(0x30, results.parameters.cullingMask);
    EXPECT_EQ(500, results.parameters.shadowDistance);
    EXPECT_EQ(1.5f, Platform::QualitySettings::lodBias());

    EXPECT_FALSE(Utility::Cull(context, nullptr).valid);
    camera->SetEnabled(false); // the cache's light camera is disabled and still culls
    EXPECT_TRUE(Utility::Cull(context, camera.get()).valid);
    // Two culls were counted, the first and the one with the disabled camera. The null camera
    // returned an invalid result without reaching the context.
    EXPECT_EQ(2, context.CullCount());
}

TEST_F(Scheduling, TheLightCameraStandsOnTheCascadeFrustum) {
    auto object = Platform::SceneObject::Create("light camera");
    auto camera = object->AddComponent<Platform::Camera>();
    FrustumData frustum;
    frustum.lightPosWS = {1, 50, 2};
    // The three axes are orthonormal and describe a camera looking straight down, with world Z as
    // its up direction.
    frustum.right = {1, 0, 0};
    frustum.up = {0, 0, 1};
    frustum.forward = {0, -1, 0};
    frustum.orthoWidth = 40;
    frustum.orthoHeight = 20;
    frustum.near = 0.5f;
    frustum.far = 300;
    Utility::SetLightCameraFrustum(camera.get(), &frustum);
    auto transform = camera->GetTransform();
    EXPECT_EQ((Vector3{1, 50, 2}), transform->GetPosition());
    Vector3 forward = transform->GetRotation() * Vector3{0, 0, 1};
    EXPECT_NEAR(0, forward.x, 1e-5f);
    EXPECT_NEAR(-1, forward.y, 1e-5f);
    EXPECT_NEAR(0, forward.z, 1e-5f);
    EXPECT_TRUE(camera->Orthographic());
    // Aspect is width over height, 40 / 20 = 2. The orthographic size is half the height, 20 / 2 =
    // 10.
    EXPECT_FLOAT_EQ(2, camera->Aspect());
    EXPECT_FLOAT_EQ(10, camera->OrthographicSize());
    EXPECT_FLOAT_EQ(300, camera->FarClipPlane());
    EXPECT_EQ((Platform::Color{0, 0, 0, 1}), camera->BackgroundColor());

    // Under a turned parent the camera's world axes land on the frustum's just the same.
    auto rig = Platform::SceneObject::Create("rig");
    rig->GetTransform()->SetLocalEulerAngles({20, 90, 30});
    object->GetTransform()->SetParent(rig->GetTransform());
    // The camera gets a stray local rotation as well, so a result that merely adds to the old
    // rotation or ignores the parent would miss the axes.
    object->GetTransform()->SetLocalEulerAngles({5, 6, 7});
    Utility::SetLightCameraFrustum(camera.get(), &frustum);
    const Platform::Quaternion world = transform->GetRotation();
    // Forward and right are enough, because two perpendicular axes fix the third. The tolerance is
    // wider than above since the parent's rotation adds rounding.
    for (auto [axis, expected] : {std::pair{Vector3{0, 0, 1}, frustum.forward}, {Vector3{1, 0, 0}, frustum.right}}) {
        const Vector3 got = world * axis;
        EXPECT_NEAR(expected.x, got.x, 1e-4f);
        EXPECT_NEAR(expected.y, got.y, 1e-4f);
        EXPECT_NEAR(expected.z, got.z, 1e-4f);
    }
}

TEST_F(Scheduling, SmallHelpers) {
    EXPECT_EQ(0b0101, Utility::GetDistinctLayermask(0b0111, 0b0010));
    // The result is one minus the strength after clamping: -3 counts as 0 and gives 1, while 0.75
    // gives 0.25.
    EXPECT_FLOAT_EQ(1, Utility::ReverseShadowIntensity(-3));
    EXPECT_FLOAT_EQ(0.25f, Utility::ReverseShadowIntensity(0.75f));
    // Four cascades share a 1024 map two by two, so each gets 512. A single cascade keeps the
    // whole side.
    EXPECT_EQ(512, Utility::CalculatePerCasacadeShadowmapSize(4, 1024));
    EXPECT_EQ(1024, Utility::CalculatePerCasacadeShadowmapSize(1, 1024));
    // 0.5 becomes 128, which is 80 in hex. Alpha is left out of the string.
    EXPECT_EQ("FF8000", Utility::GetColorStrInHex({1, 0.5f, 0, 1}));
    // A box has eight corners, so a vector of seven is refused and stays untouched rather than
    // partly filled.
    std::vector<Vector3> seven(7);
    Utility::CalculateBoundPoint({0, 0, 0}, {1, 2, 3}, seven);
    EXPECT_EQ(Vector3{}, seven[0]);
    std::vector<Vector3> box(8);
    Utility::CalculateBoundPoint({1, 1, 1}, {1, 2, 3}, box);
    // Corner 0 is centre minus half extents, (1-1, 1-2, 1-3), and corner 6 is centre plus half
    // extents, (1+1, 1+2, 1+3).
    EXPECT_EQ((Vector3{0, -1, -2}), box[0]);
    EXPECT_EQ((Vector3{2, 3, 4}), box[6]);
    Platform::SystemInfo::SetGraphicsDeviceType(Platform::GraphicsDeviceType::OpenGLES3);
    EXPECT_EQ(7, Utility::GetShadowCasterZTest());
    Platform::SystemInfo::SetGraphicsDeviceType(Platform::GraphicsDeviceType::Vulkan);
    EXPECT_EQ(4, Utility::GetShadowCasterZTest());
}

} // namespace
} // namespace ShadowCache::Testing
