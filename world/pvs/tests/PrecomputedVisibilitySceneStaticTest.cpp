// The static scene decodes 20 non-empty groups per call and answers updates only once it holds every group.
#include "world/pvs/PrecomputedVisibilitySceneStatic.h"

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "world/pvs/tests/PvsFixtures.h"

using namespace PVS;

namespace {

// 10 x 6 columns, 45 of them holding one cell that culls id 0, the other 15 empty.
GridBaseDesc FortyFive() {
    GridBaseDesc d;
    d.xCount = 10;
    d.zCount = 6;
    d.cellSize = 10;
    d.manifestIds = Fixtures::Ids(8);
    for (int i = 0; i < 60; ++i) {
        const int x = i % 10, z = i / 10;
        d.columns.push_back(i % 4 == 3 ? std::vector<CellDesc>{}
                                       : std::vector<CellDesc>{{{x * 10 + 5.f, 5, z * 10 + 5.f}, 10, {~1ull}}});
    }
    return d;
}

TEST(PrecomputedVisibilitySceneStatic, DecodesTwentyNonEmptyGroupsPerCall) {
    PrecomputedVisibilitySceneStatic s(WriteGridBaseFile(FortyFive()), 0);
    std::int64_t show[8], hide[8];
    std::int32_t sc = 0, hc = 0;
    EXPECT_FALSE(s.LoadAsync());
    s.Update({5, 5, 5}, show, hide, sc, hc);
    EXPECT_EQ(hc, 0); // not yet loaded
    EXPECT_FALSE(s.LoadAsync());
    EXPECT_TRUE(s.LoadAsync());
    EXPECT_TRUE(s.Loaded());
    s.Update({5, 5, 5}, show, hide, sc, hc);
    ASSERT_EQ(hc, 1);
    EXPECT_EQ(hide[0], 0);
    s.Update({35, 5, 5}, show, hide, sc, hc); // an empty column: the viewer left the cells
    ASSERT_EQ(sc, 1);
    EXPECT_EQ(show[0], 0);
}

TEST(PrecomputedVisibilitySceneStatic, TruncatedGroupEndsDecodingWithTheError) {
    auto bytes = WriteGridBaseFile(FortyFive());
    bytes.resize(bytes.size() - 3);
    // The offsets of the last groups now point past the end: the whole file is refused up front.
    Platform::LogCapture log;
    PrecomputedVisibilitySceneStatic s(bytes, 0);
    while (!s.LoadAsync() && log.Count(Platform::LogLevel::Error) == 0) {
    }
    EXPECT_FALSE(s.Loaded());
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "[PVS] bad file grid"));
}

} // namespace
