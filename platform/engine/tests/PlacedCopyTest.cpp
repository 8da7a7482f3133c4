/*
 * Checks that a copy made by Object::Instantiate with a placement lands at the given world
 * position whether or not it gets a parent, while the scale passed in becomes its local scale. The
 * same loop body also checks that renderer settings and LOD references come along with the copy.
 */
#include <gtest/gtest.h>

#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/render/LODGroup.h"

using namespace Platform;
using namespace Platform::Testing;

using PlacedCopy = EngineTest;

namespace {

TEST_F(PlacedCopy, LandsAtTheWorldPlacementAlsoAsAChildAndKeepsRendererStateAndLevelsOnItsOwnRenderers) {
    auto original = SceneObject::Create("tree");
    auto renderer = original->AddComponent<MeshRenderer>();
    renderer->SetForceRenderingOff(true);
    renderer->SetLightmapIndex(3);
    renderer->SetLightmapScaleOffset({0.5f, 0.5f, 0.25f, 0});
    renderer->SetLightProbeUsage(LightProbeUsage::Off);
    original->AddComponent<LODGroup>()->SetLODs({{0.5f, {renderer}}});

    auto parent = SceneObject::Create("block");
    // Moved off the origin so the two readings of the position differ: taken as local, {1, 2, 3}
    // would end at world x 101 instead of 1.
    parent->GetTransform()->SetPosition({100, 0, 0});
    const Quaternion turn = Quaternion::AngleAxis(90, {0, 1, 0});
    for (auto under : {std::shared_ptr<Transform>(), parent->GetTransform()}) {
        auto copy = Object::Instantiate(original, {1, 2, 3}, turn, {2, 2, 2}, under);
        auto t = copy->GetTransform();
        EXPECT_NEAR(1, t->GetPosition().x, 1e-4f);
        EXPECT_NEAR(3, t->GetPosition().z, 1e-4f);
        EXPECT_EQ((Vector3{2, 2, 2}), t->GetLocalScale());
        EXPECT_EQ(under, t->GetParent());
        auto copied = copy->GetComponent<MeshRenderer>();
        EXPECT_TRUE(copied->ForceRenderingOff());
        EXPECT_EQ(3, copied->GetLightmapIndex());
        EXPECT_EQ(LightProbeUsage::Off, copied->GetLightProbeUsage());
        // The LOD entry has to be remapped to the copy's renderer; a plainly copied pointer would
        // still lead to the original's.
        EXPECT_EQ(copied, copy->GetComponent<LODGroup>()->GetLODs()[0].renderers[0]);
    }
}

} // namespace
