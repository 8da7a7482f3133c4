// Hide reasons per object: combined with the PVS on, applied at birth to a proxy made later, passed straight
// through with the PVS off, kept apart per block, and an id outside the grid logged and ignored.
#include "world/visibility/VisibilityManager.h"

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "world/config/PVSConvert.h"

using namespace Elvora;
using VM = VisibilityManager;

namespace {

// Counts SetVisible calls, so a test can tell a proxy that was never reached from one that was set
// to the value it already had.
struct Proxy : IVisibilityTarget {
    explicit Proxy(std::uint32_t id) : id(id) {}
    std::uint32_t Guid() const override { return id; }
    bool IsVisible() const override { return visible; }
    void SetVisible(bool v) override {
        visible = v;
        ++calls;
    }
    std::uint32_t id;
    bool visible = true;
    int calls = 0;
};

std::uint32_t Id(int x, int z, std::uint32_t vis) {
    return PVSConvert::ConvertManifestID(PVSConvert::ContvertBlockIndex(x, z), vis);
}

class VisibilityManagerTest : public ::testing::Test {
protected:
    // The manager is one static instance that keeps pointers to proxies local to a test; this Init
    // empties the table so none carry over.
    void TearDown() override { Manager().Init(0, 0, false); }
    static VM& Manager() { return VM::Instance(); }
};

TEST_F(VisibilityManagerTest, BothReasonsMustClearInEitherOrder) {
    Manager().Init(4, 4, true);
    Proxy p(Id(1, 2, 7));
    Manager().AddActor(p);
    Manager().HideActor(p, VM::HLOD);
    Manager().HideActor(p, VM::PVS);
    // The bits go from 1 to 3 with the second hide, and this leaves 2, so the object stays hidden.
    // The later show by id clears the 2 and reaches the same proxy through the table.
    Manager().ShowActor(p, VM::HLOD);
    EXPECT_FALSE(p.visible);
    EXPECT_FALSE(Manager().ActorIsVisible(p));
    Manager().ShowActor(p.Guid(), VM::PVS);
    EXPECT_TRUE(p.visible);
    EXPECT_TRUE(Manager().ActorIsVisible(p));
}

TEST_F(VisibilityManagerTest, AHideBeforeTheProxyExistsHoldsAtBirthAndOutlivesItsRelease) {
    Manager().Init(4, 4, true);
    const std::uint32_t id = Id(3, 0, 1);
    Manager().HideActor(id, VM::PVS);
    Proxy p(id);
    Manager().AddActor(p);
    EXPECT_FALSE(Manager().ActorIsVisible(p)); // the proxy asks when its actor is made
    Manager().RemoveActor(p);
    Manager().ShowActor(id, VM::PVS);
    // Neither the earlier hide nor AddActor called the proxy, and the show came after its removal.
    // The entry itself remains, now with no bits.
    EXPECT_EQ(p.calls, 0) << "a released proxy is not reached";
    ASSERT_NE(Manager().Find(id), nullptr);
    EXPECT_EQ(Manager().Find(id)->flag, 0);
}

TEST_F(VisibilityManagerTest, WithPvsOffTheLastCallWinsAndIdsAreIgnored) {
    Manager().Init(4, 4, false);
    Proxy p(Id(0, 0, 1));
    Manager().HideActor(p, VM::HLOD);
    // With the table in use the HLOD bit would still hide the object; here the differing reason
    // does not matter.
    Manager().ShowActor(p, VM::PVS);
    EXPECT_TRUE(p.visible);
    Manager().HideActor(p.Guid(), VM::PVS);
    EXPECT_TRUE(p.visible);
    EXPECT_EQ(Manager().Find(p.Guid()), nullptr);
    p.visible = false;
    EXPECT_FALSE(Manager().ActorIsVisible(p));
}

TEST_F(VisibilityManagerTest, EqualVisibilityIdsInTwoBlocksKeepTheirOwnState) {
    Manager().Init(4, 4, true);
    // In a 4 by 4 grid these blocks use maps 1 and 4.
    Proxy a(Id(1, 0, 5)), b(Id(0, 1, 5));
    Manager().AddActor(a);
    Manager().AddActor(b);
    Manager().HideActor(a, VM::HLOD);
    EXPECT_FALSE(a.visible);
    EXPECT_TRUE(b.visible);
    EXPECT_TRUE(Manager().ActorIsVisible(b));
}

TEST_F(VisibilityManagerTest, AnIdOutsideTheGridIsLoggedAndIgnored) {
    Manager().Init(2, 3, true);
    Platform::LogCapture log;
    // Valid x is 0 to 1 and z 0 to 2. Unchecked, block (2, 0) would give index 2, which belongs to
    // block (0, 1), and (0, 3) would give 6, one past the last map.
    for (const std::uint32_t id : {Id(2, 0, 1), Id(0, 3, 1), Id(255, 255, 1)}) {
        Manager().HideActor(id, VM::PVS);
        Proxy p(id);
        Manager().AddActor(p);
        Manager().HideActor(p, VM::HLOD);
        EXPECT_TRUE(Manager().ActorIsVisible(p));
        EXPECT_EQ(p.calls, 0);
        EXPECT_EQ(Manager().Find(id), nullptr);
        EXPECT_TRUE(log.Has(Platform::LogLevel::Error, VM::kOutsideGrid + std::to_string(id)));
    }
    Manager().HideActor(Id(1, 2, 1), VM::PVS); // the last block of the grid is inside
    ASSERT_NE(Manager().Find(Id(1, 2, 1)), nullptr);

    // A negative side, a zero side and an oversized grid are each refused. Even block (0, 0) then
    // has no state, so nothing of the earlier 2 by 3 grid survives.
    for (const auto& [x, z] : {std::pair{-2, 3}, std::pair{3, 0}, std::pair{100000, 100000}}) {
        Manager().Init(x, z, true);
        EXPECT_TRUE(log.Has(Platform::LogLevel::Error, VM::kBadGrid + std::to_string(x) + " x " + std::to_string(z)));
        Manager().HideActor(Id(0, 0, 1), VM::PVS);
        EXPECT_EQ(Manager().Find(Id(0, 0, 1)), nullptr);
    }
}

} // namespace
