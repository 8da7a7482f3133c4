// The manager over real files: base file, then scene, then enabled; camera cell changes reach the item table;
// switching off shows everything; a refused base file leaves PVS off; block requests and failed loads.
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"
#include "world/pvs/tests/PvsRuntimeFixture.h"

using namespace PVS;
using namespace PVS::Testing;

namespace {

using PVSMgrTest = PvsRuntime;

TEST_F(PVSMgrTest, CameraCellChangesHideAndShowItems) {
    Build(5);
    auto id0 = AddItem(0), id1 = AddItem(1);
    mgr->UpdatePlayerPos({5, 0, 5});
    mgr->UpdateCameraPos({5, 5, 5});
    Frame();
    ASSERT_TRUE(mgr->IsEnabled());
    EXPECT_EQ(loads.front(), "world_pvs_base.bytes");
    EXPECT_EQ(releases.front(), "world_pvs_base.bytes"); // released once the scene is built
    ASSERT_TRUE(RunUntil([&] { return Hidden(id0); }));
    EXPECT_FALSE(Hidden(id1));
    EXPECT_EQ(mgr->LastHideCount(), 1);
    // Only block 0 lies within 5 of the player.
    EXPECT_EQ(loads, (std::vector<std::string>{"world_pvs_base.bytes", "world_pvs_0.bytes"}));

    mgr->UpdateCameraPos({15, 5, 5});
    Frame();
    EXPECT_FALSE(Hidden(id0));
    EXPECT_TRUE(Hidden(id1));
    // An item placed while the camera stays in a cell that culls it is hidden at once.
    mgr->UpdateCameraPos({15, 5, 15});
    Frame();
    auto late = AddItem(5);
    EXPECT_TRUE(Hidden(late));
    EXPECT_FALSE(mgr->CheckVisibility(5));
    EXPECT_TRUE(mgr->CheckVisibility(6));
    EXPECT_TRUE(mgr->CheckVisibility(-1));

    mgr->SetEnable(false);
    EXPECT_FALSE(Hidden(late));
    Frame();
    EXPECT_FALSE(Hidden(late));
    mgr->SetEnable(true);
    Frame();
    EXPECT_TRUE(Hidden(late));
}

TEST_F(PVSMgrTest, RefusedBaseFileLeavesPvsOff) {
    WriteFile(folder / "world_pvs_base.bytes", {1, 2, 3});
    Platform::LogCapture log;
    Build(100);
    Frame(3);
    EXPECT_FALSE(mgr->IsEnabled());
    EXPECT_EQ(mgr->VisibilityScene(), nullptr);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "[PVS] bad file world_pvs_base.bytes, field"));
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(PVSMgrTest, MissingLoadCallbackIsReportedAndNothingIsRequested) {
    SetPvsLoader(nullptr, nullptr);
    Platform::LogCapture log;
    Build(100);
    Frame(3);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "[PVS]: load or release asset delegage is null !!!"));
    EXPECT_FALSE(mgr->IsEnabled());
}

TEST_F(PVSMgrTest, SecondManagerLogsItsErrorAndTheFirstStays) {
    Build(5);
    Platform::LogCapture log;
    auto other = Platform::SceneObject::Create("pvs2");
    auto second = other->AddComponent<PVSMgr>();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "[PVS] error , multi pvs mgr!!!"));
    EXPECT_EQ(PVSMgr::Instance(), mgr.get());
    Platform::Object::DestroyImmediate(other);
    EXPECT_EQ(PVSMgr::Instance(), mgr.get());
}

TEST_F(PVSMgrTest, DuplicateIndexIsSkippedAndRepeatedOrUnknownRequestsDoNothing) {
    Platform::LogCapture log;
    Build(5, {"world_pvs_0", "copy_pvs_0", "", "nodigits"});
    mgr->UpdatePlayerPos({5, 0, 5});
    Frame();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "[PVS]: duplicate block index, file skipped: copy_pvs_0"));
    EXPECT_TRUE(loader->HasBlock(0));
    EXPECT_FALSE(loader->HasBlock(1));
    const auto before = loads.size();
    ASSERT_TRUE(loader->IsRequested(0)); // still decoding
    loader->RequestLoadBlockFile(0, nullptr);
    loader->RequestLoadBlockFile(7, nullptr); // no entry
    EXPECT_EQ(loads.size(), before);
}

TEST_F(PVSMgrTest, NullBlockAssetIsAskedForAgain) {
    nullAssets.insert("world_pvs_0.bytes");
    Build(5);
    mgr->UpdatePlayerPos({5, 0, 5});
    Frame(3);
    const auto asked = std::count(loads.begin(), loads.end(), "world_pvs_0.bytes");
    EXPECT_GE(asked, 2); // not stuck as requested for good
    nullAssets.clear();
    auto id0 = AddItem(0);
    mgr->UpdateCameraPos({5, 5, 5});
    EXPECT_TRUE(RunUntil([&] { return Hidden(id0); }));
}

} // namespace
