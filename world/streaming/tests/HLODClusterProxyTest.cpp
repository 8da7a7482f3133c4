// HLOD cluster trees on the real engine layer: origin objects near, the merged proxy far, each shown once every
// actor it needs exists; no switch with a still camera; the root's proxy never unloads by distance; with the switch
// off only origin objects load, and SwitchMode resets and re-evaluates.
#include "world/streaming/HLODClusterProxy.h"

#include <cmath>
#include <gtest/gtest.h>

#include "engine/actors/tests/ActorFixture.h"
#include "world/config/PVSConvert.h"
#include "world/streaming/BigWorldManager.h"

using namespace Elvora;
using VS = HLODClusterProxy::VisibleState;

namespace {

class HLODClusterProxyTest : public EngineTesting::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        VisibilityManager::Instance().Init(0, 0, false);
        for (const char* p : {"opt_rock_h.prefab", "x/HLOD_root.prefab", "x/HLOD_child.prefab"})
            loader->assets[p] = EngineTesting::Placed(EngineTesting::InlineAsset(EngineTesting::Info(1)));
        // Root (index 1) switches to its proxy past a metric of 400, its child (index 0, two rocks) past 100.
        HLODCluster child, root;
        child.index = 0;
        child.proxyMesh = Object("x/HLOD_child.prefab", 1);
        child.objects = {Object("rock.fbx", 2), Object("rock.fbx", 3)};
        for (auto& o : child.objects)
            o.UpdateOptimizePath();
        child.sqrProxyDistance = 100;
        root.index = 1;
        root.children = {0};
        root.proxyMesh = Object("x/HLOD_root.prefab", 4);
        root.sqrProxyDistance = 400;
        clusters = {child, root};
    }
    void TearDown() override {
        tree.reset();
        HLODClusterProxy::IsUseHLODProxy = true;
        ActorTest::TearDown();
    }
    static BlockObjectData Object(const char* path, std::uint32_t vis) {
        BlockObjectData o;
        o.assetPath = path;
        o.manifestId = PVSConvert::ConvertManifestID(0, vis);
        o.visibilityID = 70000;
        return o;
    }
    // The camera at the metric distance `metric` from the clusters' centre (the origin).
    void Camera(float metric) {
        BigWorldManager::Instance().Update({0, 0, 0}, {0, 0, 0});
        const float unit = BigWorldManager::Instance().CalcPerspectiveSqrDistance({1, 0, 0});
        BigWorldManager::Instance().Update({0, 0, 0}, {std::sqrt(metric / unit), 0, 0});
    }
    void Build() {
        tree = std::make_unique<HLODClusterProxy>(nullptr);
        tree->SetData(clusters, 1);
        tree->UpdateAssetDistance();
        tree->UpdateVisible();
    }
    void Arrive(const std::string& path) {
        while (loader->Answer(path)) {
        }
        Frame();
    }
    HLODClusterProxy& Child() { return *tree->Children().at(0); }
    std::vector<HLODCluster> clusters;
    std::unique_ptr<HLODClusterProxy> tree;
};

TEST_F(HLODClusterProxyTest, OriginNearProxyFarEachOnceItsActorsExist) {
    Camera(50);
    Build();
    EXPECT_EQ(tree->ReqVisibleState(), VS::Origin);
    EXPECT_EQ(tree->CurVisibleState(), VS::Hide);
    EXPECT_EQ(loader->loads["opt_rock_h.prefab"], 2);
    Arrive("opt_rock_h.prefab");
    EXPECT_EQ(Child().CurVisibleState(), VS::Origin);
    EXPECT_EQ(tree->CurVisibleState(), VS::Origin);
    for (auto* o : Child().OriginObjects())
        EXPECT_TRUE(o->IsVisible());

    Camera(500); // past the root's switch distance
    tree->Update();
    EXPECT_EQ(loader->loads["x/HLOD_root.prefab"], 1);
    EXPECT_EQ(tree->ReqVisibleState(), VS::Proxy);
    EXPECT_EQ(tree->CurVisibleState(), VS::Origin) << "waits for the proxy mesh";
    Arrive("x/HLOD_root.prefab");
    EXPECT_EQ(tree->CurVisibleState(), VS::Proxy);
    EXPECT_TRUE(tree->ProxyMesh()->IsVisible());
    EXPECT_EQ(Child().CurVisibleState(), VS::Hide);
    for (auto* o : Child().OriginObjects())
        EXPECT_FALSE(o->IsVisible());

    Arrive("x/HLOD_child.prefab"); // loaded within its band, not shown
    ASSERT_TRUE(Child().ProxyMesh()->IsVisibleReady());
    Camera(1e9f); // the root's proxy stays loaded at any distance
    tree->Update();
    EXPECT_TRUE(tree->ProxyMesh()->IsVisibleReady());
    EXPECT_FALSE(Child().ProxyMesh()->IsVisibleReady()) << "a child's proxy unloads past its parent's origin unload";
}

TEST_F(HLODClusterProxyTest, AStillCameraSwitchesNothing) {
    Camera(50);
    Build();
    Arrive("opt_rock_h.prefab");
    ASSERT_EQ(tree->CurVisibleState(), VS::Origin);
    Camera(500);
    tree->Update();
    Arrive("x/HLOD_root.prefab");
    ASSERT_EQ(tree->CurVisibleState(), VS::Proxy);
    for (int i = 0; i < 3; ++i)
        tree->Update(); // the camera stands
    EXPECT_EQ(tree->CurVisibleState(), VS::Proxy);
    EXPECT_EQ(Child().CurVisibleState(), VS::Hide);
}

TEST_F(HLODClusterProxyTest, WithTheSwitchOffOnlyOriginObjectsLoadAndSwitchModeReEvaluates) {
    Camera(500);
    Build();
    Arrive("x/HLOD_root.prefab");
    ASSERT_EQ(tree->CurVisibleState(), VS::Proxy);
    HLODClusterProxy::IsUseHLODProxy = false;
    tree->SwitchMode();
    EXPECT_FALSE(tree->ProxyMesh()->IsVisibleReady()) << "the proxy mesh was dropped";
    Arrive("opt_rock_h.prefab");
    EXPECT_EQ(tree->CurVisibleState(), VS::Origin);
    EXPECT_EQ(Child().CurVisibleState(), VS::Origin);
    const int proxyLoads = loader->loads["x/HLOD_root.prefab"];
    Camera(1e6f);
    tree->OnAwake();
    EXPECT_EQ(loader->loads["x/HLOD_root.prefab"], proxyLoads) << "never loaded with the switch off";
    EXPECT_EQ(tree->CurVisibleState(), VS::Origin);
}

// A tree whose child names a cluster above it (a ring through a grandchild) ends: the ring's edge is left out.
TEST_F(HLODClusterProxyTest, AChildNamingAClusterAboveItIsLeftOut) {
    HLODCluster grandchild;
    grandchild.index = 2;
    grandchild.children = {0, 2};
    clusters[0].children = {2};
    clusters.push_back(grandchild); // root 1 -> 0 -> 2 -> (0: above it, 2: itself)
    Build();
    ASSERT_EQ(tree->Children().size(), 1u);
    ASSERT_EQ(Child().Children().size(), 1u);
    EXPECT_TRUE(Child().Children()[0]->Children().empty());
}

} // namespace
