/*
 * Checks the floating-particle mesh with the component that animates its material, and the
 * rain-drops effect that records blits into a command buffer. The mesh tests read vertex data by
 * index: four vertices to a quad, with quad 0 the void quad and the particles after it. The
 * animation test lets engine steps run the component and reads its timers and material. The
 * rain-drops tests look at the recorded commands and the material's values, not at rendered
 * pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Random.h"
#include "platform/log/Log.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "time-of-day/tests/WeatherFixture.h"
#include "time-of-day/weather/FloatingMesh.h"
#include "time-of-day/weather/RainDrops.h"

using namespace Elvora;
using TimeOfDayTests::WeatherFixture;

namespace {

class FloatingAndDropsTest : public WeatherFixture {};

TEST_F(FloatingAndDropsTest, FloatingMeshHoldsTheVoidQuadAndCodedParticles) {
    // A fixed seed makes the scattered points the same in each run.
    Platform::Random::InitState(5);
    auto object = Platform::SceneObject::Create("Floating");
    auto creator = object->AddComponent<CreateFloatingMesh>();
    // A fractional count is rounded up by one particle: 20.5 gives 21, and with the void quad that
    // makes 22 quads or 88 vertices.
    creator->_cubeNumber = 20.5f;
    creator->_createForRain = true;
    creator->_renMat = std::make_shared<Platform::Material>("Floating", "FloatingMaterial");
    creator->RenMesh();
    auto mesh = creator->_meshCreated;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(object->GetComponent<Platform::MeshFilter>()->GetSharedMesh(), mesh);
    // With 16-bit indices a mesh ends at 65,536 vertices, which is 16,384 quads; 32-bit ones lift
    // that limit.
    EXPECT_EQ(mesh->GetIndexFormat(), Platform::IndexFormat::UInt32);
    ASSERT_EQ(mesh->VertexCount(), 4 * 22) << "the void quad and 21 particles for a count of 20.5";
    const auto& v = mesh->GetVertices();
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 88);
    // Corner 2 repeats corner 0 while corner 1 lies 88 away in x, so the void quad has an extent
    // but is not a rectangle.
    EXPECT_EQ(v[2], v[0]);
    const auto& colors = mesh->GetColors();
    // Starts at 1 to leave out the void quad. The first vertex of quad q is q * 4, so the loop
    // covers vertices 4 to 87.
    for (int q = 1; q < 22; ++q) {
        const auto s = static_cast<std::size_t>(q * 4);
        EXPECT_EQ(v[s], v[s + 3]) << "a particle's four corners share one point";
        // Since the corners share one position, the colour has to tell them apart: red and green
        // hold the corner's coordinates, (0, 1) for corner 1 and (1, 1) for corner 3.
        EXPECT_EQ(colors[s + 1], (Platform::Color{0, 1, 0.28f, 1}));
        EXPECT_EQ(colors[s + 3], (Platform::Color{1, 1, 0.83f, 1}));
        EXPECT_EQ(mesh->GetUV2()[s], mesh->GetUV2()[s + 2]);
        // The UV comes from a division by a sum taken from the point, so a zero sum would show up
        // here as an infinite or undefined value.
        EXPECT_TRUE(std::isfinite(mesh->GetUV()[s].x));
    }
    // Indices 6 to 11 belong to the first particle, vertices 4 to 7. Its triangles (4, 6, 5) and
    // (6, 7, 5) share the edge from 5 to 6.
    EXPECT_EQ(std::vector<int>(mesh->GetTriangles().begin() + 6, mesh->GetTriangles().begin() + 12),
              (std::vector<int>{4, 6, 5, 6, 7, 5}));

    // Turned corners: the second corner is (cos a, sin a), a unit vector.
    creator->_createForRain = false;
    creator->_cubeNumber = 0;
    EXPECT_EQ(creator->CreateMesh()->VertexCount(), 4) << "only the void quad";
    creator->_cubeNumber = 1;
    // The colours are copied, not bound by reference, because nothing else here holds on to the
    // mesh. Element 5 is corner 1 of the only particle, after the four vertices of the void quad.
    const auto turned = creator->CreateMesh()->GetColors();
    EXPECT_NEAR(std::hypot(turned[5].r, turned[5].g), 1, 1e-5f);
}

TEST_F(FloatingAndDropsTest, FloatingMeshWithoutMaterialIsLogged) {
    Platform::LogCapture log;
    auto creator = Platform::SceneObject::Create("Floating")->AddComponent<CreateFloatingMesh>();
    // A missing material is reported but does not stop the work: the mesh is still built and
    // stored.
    creator->RenMesh();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, CreateFloatingMesh::kNoMaterial));
    EXPECT_NE(creator->_meshCreated, nullptr);
}

// A point whose code sums to zero (p.x = p.z, the origin among them) gets the origin UV, not a division by zero.
TEST_F(FloatingAndDropsTest, ParticleWithAZeroCodeSumGetsTheOriginUv) {
    auto creator = Platform::SceneObject::Create("Floating")->AddComponent<CreateFloatingMesh>();
    creator->_cubeRange = 0; // every point at the origin: p x up is zero too
    creator->_cubeNumber = 3;
    const auto mesh = creator->CreateMesh();
    // Goes over all the vertices, so the void quad has to have the origin UV as well.
    for (const auto& uv : mesh->GetUV())
        EXPECT_EQ(uv, (Platform::Vector2{0, 0}));
}

TEST_F(FloatingAndDropsTest, RenderFloatingMeshPlaysOnceAndFollowsTheCamera) {
    auto object = Platform::SceneObject::Create("Floating");
    auto render = object->AddComponent<RenderFloatingMesh>();
    auto material = std::make_shared<Platform::Material>("Floating", "FloatingMaterial");
    render->_renMat = material;
    render->playOnce = true;
    render->_AnimatePeriod = 2;
    // Shorter than the period of 2, so it is raised to 2 during the first step, and no delay is
    // left.
    render->totalPlayTime = 1;
    render->waveChangePeriod = 100;
    // A count of zero would make the inverse infinite; the check below requires a finite number on
    // the material instead.
    render->_TotalCountX = 0;
    camera->GetTransform()->SetPosition({3, 4, 5});
    engine->Step(0.5f);
    EXPECT_FLOAT_EQ(render->totalPlayTime, 2);
    EXPECT_FLOAT_EQ(render->_DelayTime, 0);
    EXPECT_FLOAT_EQ(material->GetFloat("_TotalCountY"), 1);
    EXPECT_FLOAT_EQ(material->GetFloat("_InverseTotalCountY"), 1);
    EXPECT_TRUE(std::isfinite(material->GetFloat("_InverseTotalCountX")));
    EXPECT_EQ(object->GetTransform()->GetPosition(), (Platform::Vector3{3, 4, 5}));
    EXPECT_EQ(material->GetVector("_TargetPos"), (Platform::Vector4{3, 4, 5, 0}));
    // Ten more steps of 0.5 bring the time to 5.5, well past the period, and the timer must hold
    // at 2 instead of wrapping round.
    for (int i = 0; i < 10; ++i)
        engine->Step(0.5f);
    EXPECT_FLOAT_EQ(render->_AnimateTimer, 2) << "the single play stops at the period";
    // A replay starts from zero and the same step already counts, so the timer reads 0.5
    // afterwards.
    render->replay = true;
    engine->Step(0.5f);
    EXPECT_FLOAT_EQ(render->_AnimateTimer, 0.5f);
    render->ResetMat();
    // The timer is set to a value far beyond the period, and the material gets it divided by that
    // period: 999 / 2 = 499.5.
    EXPECT_FLOAT_EQ(render->_selfTimer, 999);
    EXPECT_FLOAT_EQ(material->GetFloat("_AnimateTimer"), 999.0f / 2);
}

class RainDropsTest : public WeatherFixture {
protected:
    void SetUp() override {
        // The base class goes first, because the rain record is dereferenced right below and has
        // to exist by then.
        WeatherFixture::SetUp();
        material = std::make_shared<Platform::Material>("Drops", "DropsMaterial");
        EnvironmentManager::GetRainAssets()->rainDropsMaterial = material;
        cameraData.cameraTargetDescriptor.width = 64;
        cameraData.cameraTargetDescriptor.height = 32;
    }
    std::shared_ptr<Platform::Material> material;
    Platform::CameraData cameraData;
    std::shared_ptr<Platform::RenderTexture> source = std::make_shared<Platform::RenderTexture>(
                                                 64, 32, 0, Platform::RenderTextureFormat::Default),
                                             destination = std::make_shared<Platform::RenderTexture>(
                                                 64, 32, 0, Platform::RenderTextureFormat::Default);
};

TEST_F(RainDropsTest, ThreeBlitsAndTheTemporariesGoBack) {
    RainDrops drops;
    // At its default progress the effect is inactive; a value above zero switches it on.
    EXPECT_FALSE(drops.IsActive());
    drops.Progress.value = 0.5f;
    EXPECT_TRUE(drops.IsActive());
    // The 7 is a marker. The cache starts at 0, so a setting of 0 looks unchanged and the 7
    // survives. A material with its own blur amount therefore keeps it until the setting first
    // leaves 0.
    material->SetFloat("_BlurAmount", 7);
    drops.BlurAmount.value = 0; // a first 0 matches the cache: not pushed
    Platform::CommandBuffer cmd("Custom");
    ASSERT_TRUE(drops.Execute(cameraData, cmd, source, destination));
    EXPECT_FLOAT_EQ(material->GetFloat("_BlurAmount"), 7);
    EXPECT_FLOAT_EQ(material->GetFloat("_RaindropSpeed"), 5);
    EXPECT_FLOAT_EQ(material->GetFloat("_Progress"), 0.5f);
    std::vector<int> passes;
    int taken = 0, released = 0;
    for (const auto& c : cmd.Commands()) {
        if (c.kind == Platform::RenderCommandKind::MaterialBlit)
            passes.push_back(c.pass);
        // Each comparison adds 1 or 0, so these count the temporary targets taken and given back.
        taken += c.kind == Platform::RenderCommandKind::GetTemporaryRT;
        released += c.kind == Platform::RenderCommandKind::ReleaseTemporaryRT;
    }
    // The order counts as well as the number: passes 1, 2 and 3, one blit each.
    EXPECT_EQ(passes, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(released, 2);
    // Equal counts do not prove that the targets released were the ones taken, so both are also
    // looked up by id.
    EXPECT_EQ(Platform::CommandBuffer::TemporaryTarget(Platform::Shader::PropertyToID(RainDrops::kTemp1)), nullptr);
    EXPECT_EQ(Platform::CommandBuffer::TemporaryTarget(Platform::Shader::PropertyToID(RainDrops::kBlurTex)), nullptr);

    // Only changed values are pushed again.
    material->SetFloat("_RaindropSpeed", 42);
    drops.Saturation.value = 0.9f;
    Platform::CommandBuffer again("Custom");
    ASSERT_TRUE(drops.Execute(cameraData, again, source, destination));
    // New settings are compared with the remembered ones, not with the material, so the 42 put
    // there from outside goes unnoticed and stays.
    EXPECT_FLOAT_EQ(material->GetFloat("_RaindropSpeed"), 42);
    EXPECT_FLOAT_EQ(material->GetFloat("_Saturation"), 0.9f);
}

TEST_F(RainDropsTest, NothingWithoutTheRecordOrItsMaterial) {
    // The record itself stays and only its material is gone. Execute returns false before
    // recording a single command, so the destination has not been filled and the caller must not
    // use it as a result.
    EnvironmentManager::GetRainAssets()->rainDropsMaterial.reset();
    RainDrops drops;
    drops.Progress.value = 1;
    Platform::CommandBuffer cmd("Custom");
    EXPECT_FALSE(drops.Execute(cameraData, cmd, source, destination));
    EXPECT_TRUE(cmd.Commands().empty());
}

} // namespace
