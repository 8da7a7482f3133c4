/*
 * Rebuilds a graphic with chosen corners and checks how the vertex effect on the same object
 * shears them. The parameterised cases cover directions and modes on one 100 by 50 quad; the other
 * tests cover when the effect measures its box, the disabled effect and the bridge that sets
 * parameters from a parent. Most tests go through Rebuilt, which forces a new mesh and returns its
 * positions in the order of the corners.
 */
#include "client/ui/controls/VertexOffset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "client/ui/tests/UITestSupport.h"
#include "platform/ui/Graphic.h"

namespace Vorex::Client::UI {
namespace {

using Platform::Vector2;

// A graphic whose mesh is the given corners, in the engine's quad order (lower left first, upper right third).
class QuadGraphic : public Platform::Graphic {
public:
    std::vector<Vector2> corners;

protected:
    // Adds vertices without triangles, which is enough here because the tests read positions only.
    void OnPopulateMesh(Platform::VertexHelper& vh) override {
        for (auto c : corners) {
            Platform::UIVertex v;
            v.position = {c.x, c.y, 0};
            vh.AddVert(v);
        }
    }
};

const std::vector<Vector2> kQuad = {{0, 0}, {0, 50}, {100, 50}, {100, 0}};

// One shear of kQuad with range 0.2, `expected` being in the same vertex order as kQuad. The name
// also becomes the test's suffix, so it must be unique and made of letters, digits or underscores.
struct OffsetCase {
    const char* name;
    int direction;
    bool scaleOrMove;
    std::vector<Vector2> expected;
};

// Found by gtest through argument-dependent lookup, so that failures print the case name instead
// of raw bytes.
void PrintTo(const OffsetCase& c, std::ostream* os) {
    *os << c.name;
}

class VertexOffsetTest : public Testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        object = Platform::SceneObject::Create("Banner");
        quad = object->AddComponent<QuadGraphic>();
        effect = object->AddComponent<VertexOffset>();
    }
    std::vector<Vector2> Rebuilt() {
        // Marked dirty first so that a changed corner list or parameter reaches the mesh on this
        // rebuild.
        quad->SetVerticesDirty();
        quad->Rebuild();
        std::vector<Vector2> out;
        for (const auto& v : quad->Mesh().Verts())
            out.push_back({v.position.x, v.position.y});
        return out;
    }
    std::shared_ptr<Platform::SceneObject> object;
    std::shared_ptr<QuadGraphic> quad;
    std::shared_ptr<VertexOffset> effect;
};

class VertexOffsetQuad : public VertexOffsetTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(VertexOffsetQuad, ShearsTheQuadAcrossItsBox) {
    const auto& c = GetParam();
    quad->corners = kQuad;
    effect->SetParam(0.2f, c.direction, c.scaleOrMove);
    auto got = Rebuilt();
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-4) << "vertex " << i;
        EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-4) << "vertex " << i;
    }
}

// Moving along y shifts a vertex by range * height * its x fraction: 0.2 * 50 * 1 = 10 at the
// right edge for direction 3, and at the left edge for direction 2. Scaling multiplies the
// distance from the centre line y = 25 instead, so the right edge gets 25 * 0.2 = 5 at the top and
// -5 at the bottom. Directions 0 and 1 shift x by 0.2 * 100 = 20 at the top and bottom edge.
INSTANTIATE_TEST_SUITE_P(
    Quads, VertexOffsetQuad,
    ::testing::Values(OffsetCase{"MoveRightRises", 3, false, {{0, 0}, {0, 50}, {100, 60}, {100, 10}}},
                      OffsetCase{"MoveMirrored", 2, false, {{0, 10}, {0, 60}, {100, 50}, {100, 0}}},
                      OffsetCase{"ScaleAboutTheCentre", 3, true, {{0, 0}, {0, 50}, {100, 55}, {100, -5}}},
                      OffsetCase{"MoveAlongX", 0, false, {{0, 0}, {20, 50}, {120, 50}, {100, 0}}},
                      OffsetCase{"MoveAlongXMirrored", 1, false, {{20, 0}, {0, 50}, {100, 50}, {120, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VertexOffsetTest, EmptyOrDegenerateMeshesLeaveTheBoxUnmeasuredUntilARealOne) {
    effect->SetParam(0.2f, 3, false);
    EXPECT_TRUE(Rebuilt().empty());
    EXPECT_FALSE(effect->init);
    // The box is measured only once, so accepting this flat one would spoil every later mesh; init
    // must stay false.
    quad->corners = {{0, 0}, {0, 0}, {100, 0}, {100, 0}}; // zero height
    for (auto p : Rebuilt()) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    EXPECT_FALSE(effect->init);
    quad->corners = kQuad;
    EXPECT_NEAR(Rebuilt()[2].y, 60, 1e-4);
    EXPECT_TRUE(effect->init);
    // Measured once: a later, larger mesh keeps the first box.
    quad->corners = {{0, 0}, {0, 100}, {200, 100}, {200, 0}};
    // Against the first box of 100 by 50, x = 200 is the fraction 2, so the shift is 2 * 0.2 * 50
    // = 20 and the corner ends at 120.
    EXPECT_NEAR(Rebuilt()[2].y, 100 + 2 * 0.2f * 50, 1e-4);
}

TEST_F(VertexOffsetTest, ADisabledEffectLeavesTheMeshAlone) {
    quad->corners = kQuad;
    // A non-zero range, so the unchanged corners are due to the disabling alone.
    effect->SetParam(0.2f, 3, false);
    effect->SetEnabled(false);
    EXPECT_EQ(Rebuilt(), kQuad);
}

TEST_F(VertexOffsetTest, TheBridgeDrivesEveryEffectBelowItWhileUpdating) {
    auto parent = Platform::SceneObject::Create("Bridge");
    object->GetTransform()->SetParent(parent->GetTransform(), false);
    auto bridge = parent->AddComponent<VertexOffsetBridge>();
    bridge->range = 0.5f;
    bridge->direction = 2;
    bridge->scaleOrMove = false;
    // The bridge collects the effects below it even while `update` is off, but leaves their
    // parameters alone.
    Frame();
    ASSERT_EQ(bridge->vertexOffsets.size(), 1u);
    EXPECT_EQ(effect->range, 0.0f); // not updating yet
    bridge->update = true;
    // Rebuilt beforehand so that the dirty flag checked at the end comes from the bridge's frame
    // and not from the set-up.
    quad->Rebuild();
    Frame();
    EXPECT_EQ(effect->range, 0.5f);
    EXPECT_EQ(effect->direction, 2);
    EXPECT_FALSE(effect->scaleOrMove);
    EXPECT_TRUE(quad->IsVerticesDirty());
}

} // namespace
} // namespace Vorex::Client::UI
