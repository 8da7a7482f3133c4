// The engine's visibility items through the PVS registry, on a running PVS runtime over real files: an engine item
// becomes the table's item for its id (its object's PVS item, made when missing), is born hidden while the camera's
// cell culls it and follows the cells after; the placed object's own ActorGenerator path reaches it once installed,
// and Uninstall leaves another registry in place.
#include "world/pvs/PVSVisibilityItemRegistry.h"

#include "engine/actors/ActorGenerator.h"
#include "engine/actors/ActorManager.h"
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"
#include "world/pvs/tests/PvsRuntimeFixture.h"

namespace {

using namespace PVS;
using namespace PVS::Testing;
using EngineItem = ElvoraEngine::VisibilityItemComponent;

struct Registry : PvsRuntime {
    void SetUp() override {
        PvsRuntime::SetUp();
        PVSVisibilityItemRegistry::Install();
    }
    void TearDown() override {
        PVSVisibilityItemRegistry::Uninstall();
        PvsRuntime::TearDown();
    }
    // An object with a renderer and the engine's item, as a placed template has them.
    std::shared_ptr<Platform::SceneObject> Placed(const std::string& name, bool withPvsItem = false) {
        auto o = Platform::SceneObject::Create(name);
        o->AddComponent<Platform::Renderer>();
        o->AddComponent<EngineItem>();
        if (withPvsItem)
            o->AddComponent<VisibilityItemComponent>();
        objects.push_back(o);
        return o;
    }
    void Register(const std::shared_ptr<Platform::SceneObject>& o, std::int32_t id) {
        ElvoraEngine::IVisibilityItemRegistry::s_Instance->Register(id, *o->GetComponent<EngineItem>());
    }
    // The camera in column (0, 0), whose cell culls id 0 only; the runtime has found the cell.
    void InColumnZero() {
        mgr->UpdatePlayerPos({5, 0, 5});
        mgr->UpdateCameraPos({5, 5, 5});
        ASSERT_TRUE(RunUntil([&] { return mgr->VisibilityScene() && mgr->VisibilityScene()->CurrentCell(); }));
    }
};

TEST_F(Registry, AnEngineItemFillsItsSlotWithItsObjectsPvsItemAndIsBornHiddenWhenCulled) {
    Build(100);
    InColumnZero();
    auto made = Placed("no pvs item");
    auto kept = Placed("own pvs item", true);
    const auto own = kept->GetComponent<VisibilityItemComponent>();
    Register(made, 0);
    Register(kept, 1);
    auto item0 = made->GetComponent<VisibilityItemComponent>();
    ASSERT_TRUE(item0);
    EXPECT_EQ(kept->GetComponent<VisibilityItemComponent>(), own); // reused, never doubled
    EXPECT_EQ(kept->GetComponents<VisibilityItemComponent>().size(), 1u);
    EXPECT_EQ(items->ItemAt(0), item0.get());
    EXPECT_EQ(items->ItemAt(1), own.get());
    EXPECT_EQ(item0->m_ManifestId, 0);
    EXPECT_EQ(own->m_ManifestId, 1);
    EXPECT_TRUE(Hidden(item0)); // column (0, 0) culls id 0 at birth
    EXPECT_FALSE(Hidden(own));
    // Column (1, 0) culls id 1 instead: the cells reach both through the table.
    mgr->UpdatePlayerPos({15, 0, 5});
    mgr->UpdateCameraPos({15, 5, 5});
    EXPECT_TRUE(RunUntil([&] { return Hidden(own) && !Hidden(item0); }));
}

TEST_F(Registry, WithoutAnItemTableTheItemIsNumberedButNothingElseIsTouched) {
    auto o = Placed("alone");
    Register(o, 5);
    auto item = o->GetComponent<VisibilityItemComponent>();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->m_ManifestId, 5);
    EXPECT_FALSE(Hidden(item));
}

TEST_F(Registry, GenerateRegistersAPlacedCopyBelowTheIdLimitOnly) {
    Build(100);
    InColumnZero();
    ElvoraEngine::ActorManager::Instance().Init({50, 0, 50}, {200, 200, 200});
    auto asset = Platform::SceneObject::Create("rock");
    asset->AddComponent<Platform::Renderer>();
    asset->AddComponent<EngineItem>();
    auto culled = ElvoraEngine::ActorGenerator::Generate(asset, 1, 0, nullptr, nullptr, {5, 0, 5}, {}, {1, 1, 1});
    auto outside = ElvoraEngine::ActorGenerator::Generate(asset, 2, 70000, nullptr, nullptr, {5, 0, 5}, {}, {1, 1, 1});
    ASSERT_TRUE(culled && culled->sceneEntity && outside && outside->sceneEntity);
    auto copy = culled->sceneEntity->SceneObject();
    EXPECT_EQ(items->ItemAt(0), copy->GetComponent<VisibilityItemComponent>().get());
    EXPECT_TRUE(copy->GetComponent<Platform::Renderer>()->IsRenderingOff());
    EXPECT_FALSE(outside->sceneEntity->SceneObject()->GetComponent<VisibilityItemComponent>());
    EXPECT_FALSE(asset->GetComponent<VisibilityItemComponent>()); // the template is left alone
    ElvoraEngine::ActorManager::Instance().RemoveActor(1);
    ElvoraEngine::ActorManager::Instance().RemoveActor(2);
    ElvoraEngine::ActorManager::Instance().Clear();
    Platform::Object::DestroyImmediate(asset);
}

TEST(PVSVisibilityItemRegistry, UninstallLeavesAnotherRegistryInPlace) {
    struct Other : ElvoraEngine::IVisibilityItemRegistry {
        void Register(std::int32_t, ElvoraEngine::VisibilityItemComponent&) override {}
    } other;
    ElvoraEngine::IVisibilityItemRegistry::s_Instance = &other;
    PVSVisibilityItemRegistry::Uninstall();
    EXPECT_EQ(ElvoraEngine::IVisibilityItemRegistry::s_Instance, &other);
    PVSVisibilityItemRegistry::Install();
    EXPECT_NE(ElvoraEngine::IVisibilityItemRegistry::s_Instance, &other);
    PVSVisibilityItemRegistry::Uninstall();
    EXPECT_EQ(ElvoraEngine::IVisibilityItemRegistry::s_Instance, nullptr);
}

} // namespace
