/*
 * Checks the nodes that turn pictures into value grids, using a 2 x 2 picture small enough to work
 * out by hand. A test sets a node's fields, calls Generate with a resolution and a Results store,
 * and reads the grid back through the node's outputs and that same store. What survives a second
 * Generate is the main concern: a grid may live in the node, in the store, or be replaced by
 * zeros. The capture test swaps the camera's render for a prepared texture, which is shared state
 * and is cleared at its end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foliage-graph/TextureNodes.h"
#include "foliage-graph/tests/GraphFixtures.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {
namespace {

// 2 x 2: red rises to the right, green to the top, alpha is 1 only in the top-right texel.
std::shared_ptr<Platform::Texture2D> Picture() {
    auto t = std::make_shared<Platform::Texture2D>(2, 2);
    t->SetPixel(0, 0, {0, 0, 0, 0});
    t->SetPixel(1, 0, {1, 0, 0, 0});
    t->SetPixel(0, 1, {0, 1, 0, 0});
    t->SetPixel(1, 1, {1, 1, 0, 1});
    return t;
}

TEST(TextureInput, SplitsThePictureIntoBilinearChannelGrids) {
    TextureInput node;
    node.m_Texture = Picture();
    Results r;
    node.Generate(4, r);
    const auto red = node.Outputs()[0]->GetObject<Matrix>(r);
    const auto green = node.Outputs()[1]->GetObject<Matrix>(r);
    ASSERT_TRUE(red && green);
    // Samples at u = 0, 0.25, 0.5, 0.75 of two texels centred at 0.25 and 0.75.
    const float along[4] = {0, 0, 0.5f, 1};
    // Cell i samples at i / 4. At 0.5 the weight is (0.5 - 0.25) / 0.5 = 0.5, and at 0 the sample
    // lies before the first centre and holds that texel's value. The first index runs along x and
    // the second along y, so red is walked by the first and green by the second.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR((*red)(i, 1), along[i], 1e-6f) << i;
        EXPECT_NEAR((*green)(1, i), along[i], 1e-6f) << i;
    }
    EXPECT_EQ(node.m_Channels[3].m_Name, "A");

    node.m_Texture = nullptr;
    // A new store at a new resolution, so no grid from the first run can stand in for the result.
    Results r8;
    node.Generate(8, r8);
    const auto zeros = node.Outputs()[0]->GetObject<Matrix>(r8);
    EXPECT_EQ(zeros->size, 8);
    EXPECT_TRUE(zeros->CheckRange(0, 0)) << "no picture after a resolution change: zeros";
}

TEST(TextureMask, GridLivesWithTheNodeUntilTheResolutionChanges) {
    TextureMask node;
    node.m_CType = TextureMask::TexCreateType::_LocalFile;
    node.m_UseChannel = TextureMask::TexChannel::_G;
    node.m_LocalTexture = Picture();
    Results r;
    // Generate comes first because it sets the grid's resolution; LoadFromPicture is given no
    // size.
    node.Generate(4, r);
    node.LoadFromPicture();
    // Cell (1, 3) samples v = 0.75, the centre of the upper texels, where green is 1 whatever x
    // is.
    EXPECT_NEAR((*node.m_Matrix)(1, 3), 1, 1e-6f) << "the green channel";
    node.Generate(4, r);
    EXPECT_NEAR((*node.Outputs()[0]->GetObject<Matrix>(r))(1, 3), 1, 1e-6f) << "generation keeps the grid";
    node.SyncDataToTexture();
    EXPECT_NEAR(node.m_Texture->GetPixel(1, 3).a, 1, 1e-6f);
    // A new resolution drops the loaded values; they are not resampled to 8 cells a side.
    node.Generate(8, r);
    EXPECT_TRUE(node.m_Matrix->CheckRange(0, 0));
    EXPECT_EQ(node.m_Matrix->size, 8);
}

TEST(TierMask, WithoutAMaskTextureTheOutputKeepsItsValue) {
    TierMask node;
    node.m_MaskTexture = Picture();
    Results r;
    node.Generate(2, r);
    const auto first = node.Outputs()[0]->GetObject<Matrix>(r);
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)(1, 1), 0.25f) << "a quarter of the top-right texel, bilinear midway between all four";
    node.m_MaskTexture = nullptr;
    node.Generate(2, r);
    // Compares pointers: the very grid of the first run is still published, not an equal copy.
    EXPECT_EQ(node.Outputs()[0]->GetObject<Matrix>(r), first);
    // The kept value lived in the store, not in the node, so once the store is emptied there is
    // nothing left to publish.
    r.Clear();
    node.Generate(2, r);
    EXPECT_EQ(node.Outputs()[0]->GetObject<Matrix>(r), nullptr);
}

class TextureMaskCapture : public Testing::EngineFixture {};

TEST_F(TextureMaskCapture, PhotographRendersOnceFromAboveAndReadsTheAlpha) {
    // What the scene gives the capture: geometry (alpha 1) on the left half.
    auto scene = std::make_shared<Platform::Texture2D>(4, 4);
    // Only x = 0 and 1 are written; the right half must read as alpha 0.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            scene->SetPixel(x, y, {0.2f, 0.3f, 0.4f, 1});
    Platform::Camera::SetRenderAnswer(scene);
    TextureMask node;
    Results r;
    node.Generate(4, r);
    node.Photograph(8, {100, 200});
    EXPECT_EQ((*node.m_Matrix)(0, 2), 1);
    EXPECT_EQ((*node.m_Matrix)(3, 2), 0);
    EXPECT_TRUE(node.m_IsDirty);
    // The answer is set on the class, not on one camera, so it would otherwise reach later tests.
    Platform::Camera::SetRenderAnswer(nullptr);
}

} // namespace
} // namespace FoliageGraph
