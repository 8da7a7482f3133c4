/*
 * Checks level choice, emission scaling, forced and hidden levels, the tick and the pools against
 * an Engine with one tagged camera. Effect() builds a group with one emitter and as many levels as
 * there are distances; the tests then move the camera or call ForceLOD and read the group and
 * emitter back. The switches, the bias and the pools are shared by the whole process, so the
 * fixture asks for a fresh one before and after a test.
 */
#include "engine/particles/ParticleLODGroup.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Transform.h"
#include "platform/testing/FreshProcess.h"

namespace {

using namespace Platform;
using namespace Elvora;

class ParticleLODGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Engine>();
        auto camObject = SceneObject::Create("camera");
        camObject->SetTag(Camera::kMainCameraTag);
        camera = camObject->AddComponent<Camera>();
        camera->SetFieldOfView(90); // 2 tan(45 degrees) = 2: distances in the level table are 4 d^2
    }
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }

    // An effect at the origin whose levels end at the given squared perspective distances; each level has one
    // emitter entry with the multiplier given for it.
    std::shared_ptr<ParticleLODGroup> Effect(std::vector<float> distances, std::vector<float> multipliers = {}) {
        auto root = SceneObject::Create("effect");
        // Awake has already run by the next line, with an empty level list, so the group sits at
        // level 0 and a later ForceLOD(0) would change nothing.
        auto group = root->AddComponent<ParticleLODGroup>();
        auto child = SceneObject::Create("emitter");
        child->GetTransform()->SetParent(root->GetTransform());
        ps = child->AddComponent<ParticleSystem>();
        ps->emission().rateOverTime = MinMaxCurve(20.0f);
        // One burst to scale and one at zero, which has to stay zero.
        ps->emission().SetBursts({ParticleBurst{0, MinMaxCurve(3.0f)}, ParticleBurst{1, MinMaxCurve(0.0f)}});
        ps->SetMaxParticles(1);
        // ps and emitter follow the latest call, so a test that builds several effects reaches
        // only the last emitter through them.
        emitter = child;
        group->m_AllEffectObjects = {child};
        for (std::size_t i = 0; i < distances.size(); ++i) {
            auto level = std::make_shared<EffectLODData>();
            level->m_LODDistance = distances[i];
            auto item = std::make_shared<EffectLODItemData>(true);
            item->m_RefTransform = child;
            item->m_RefParticleSystem = ps;
            item->m_DefaultRateOverTime = MinMaxCurve(20.0f);
            item->m_DefaultMaxParticle = 1;
            item->m_DefaultPulseCounts =
                std::make_shared<PulseCounts>(PulseCounts{MinMaxCurve(3.0f), MinMaxCurve(0.0f)});
            item->m_RateOverTimeMultiplier = i < multipliers.size() ? multipliers[i] : 1;
            level->m_EffectLODItemDataList.push_back(item);
            group->m_LODDataList.push_back(level);
        }
        // Awake switched the group's own LOD off; without this, evaluations would return 0.
        group->SetSelfDisableLod(false);
        return group;
    }

    void PlaceCamera(float z) { camera->GetTransform()->SetPosition({0, 0, z}); }

    std::unique_ptr<Engine> engine;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<ParticleSystem> ps;
    std::shared_ptr<SceneObject> emitter;
};

TEST_F(ParticleLODGroupTest, LevelChoiceByDistanceMainPlayerAndSwitches) {
    // At z = 1 the value is 4, inside the first limit: the main player gets 0, and others get 1
    // unless 16 is the sole level. At z = 5 it is 100, which is inside 144 but past 64, so the
    // two-level effect is culled.
    struct Case {
        std::vector<float> distances;
        bool mainPlayer;
        float cameraZ;
        int level;
    };
    // Perspective distance at z: 4 z^2.
    for (const Case& c : {Case{{16, 64, 144}, true, 1, 0}, Case{{16, 64, 144}, false, 1, 1}, Case{{16}, false, 1, 0},
                          Case{{16, 64, 144}, false, 5, 2}, Case{{16, 64}, true, 5, -1}, Case{{}, true, 0, -1}}) {
        auto group = Effect(c.distances);
        group->SetMainPlayer(c.mainPlayer);
        PlaceCamera(c.cameraZ);
        EXPECT_EQ(group->CalculateCurrentIndex(), c.level) << c.distances.size() << c.mainPlayer << c.cameraZ;
        Object::DestroyImmediate(group->GetSceneObject());
    }
    QualitySettings::SetLodBias(2); // halves the scale: 4 z^2 becomes z^2
    auto group = Effect({16, 64, 144});
    group->SetMainPlayer(true);
    // The value is 16, exactly the first limit, which still counts as inside; with a bias of 1 it
    // would be 64 and level 1.
    PlaceCamera(4);
    EXPECT_EQ(group->CalculateCurrentIndex(), 0);
    ParticleLODGroup::SetDisableLod(true);
    // The value of 10000 is past the last limit, so without the switch this would be culled.
    PlaceCamera(100);
    EXPECT_EQ(group->CalculateCurrentIndex(), 0);
}

TEST_F(ParticleLODGroupTest, NewGroupStartsAtLevelZeroAndWithoutLevelsCullsEverything) {
    auto group = Effect({});
    EXPECT_EQ(group->CurLodLevel(), 0); // own LOD off at creation
    EXPECT_TRUE(group->m_IsMainPlayer);
    // Effect() has turned LOD on again, so the evaluation now reaches the empty list and returns
    // -1.
    group->UpdateParticleLODGroup(true);
    EXPECT_EQ(group->CurLodLevel(), -1);
    EXPECT_FALSE(emitter->ActiveSelf());
}

TEST_F(ParticleLODGroupTest, EmissionIsScaledAndRestoredAsAuthored) {
    auto group = Effect({16, 64, 144}, {1, 0.5f, 0.2f});
    group->ForceLOD(1);
    EXPECT_FLOAT_EQ(ps->emission().rateOverTime.constant, 10);
    EXPECT_EQ(ps->maxParticles(), 1); // floor(0.5) raised to 1
    EXPECT_FLOAT_EQ(ps->emission().bursts()[0].count.constant, 1.5f);
    EXPECT_FLOAT_EQ(ps->emission().bursts()[1].count.constant, 0);
    group->ForceLOD(2);
    EXPECT_FLOAT_EQ(ps->emission().bursts()[0].count.constant, 1); // 3 x 0.2 raised to 1
    EXPECT_FLOAT_EQ(ps->emission().bursts()[1].count.constant, 0);
    // A multiplier of 1 writes the authored values back, undoing the minimum applied to the burst
    // at level 2.
    group->ForceLOD(0);
    EXPECT_FLOAT_EQ(ps->emission().rateOverTime.constant, 20);
    EXPECT_FLOAT_EQ(ps->emission().bursts()[0].count.constant, 3);
    EXPECT_EQ(ps->maxParticles(), 1);

    group->m_LODDataList[1]->m_EffectLODItemDataList[0]->m_DefaultMaxParticle = 0;
    // The group is at level 0, so this is a real change and the edited entry gets applied;
    // ForceLOD does nothing when the level is already current.
    group->ForceLOD(1);
    EXPECT_EQ(ps->maxParticles(), 0);
}

TEST_F(ParticleLODGroupTest, NonConstantRateRestoresAndEmitterWithoutBurstsOrReferenceIsPassedOver) {
    auto group = Effect({16, 64}, {1, 0.5f});
    // The branch depends on the emitter's present rate, so a range here brings back the entry's 20
    // although the multiplier is 0.5.
    ps->emission().rateOverTime = MinMaxCurve::Range(1, 2);
    group->ForceLOD(1);
    EXPECT_EQ(ps->emission().rateOverTime, MinMaxCurve(20.0f)); // restored, not scaled

    ps->emission().SetBursts(std::vector<ParticleBurst>{});
    // Going through 0 makes level 1 apply a second time. The rate is constant by now, so this time
    // it is scaled.
    group->ForceLOD(0);
    group->ForceLOD(1);
    EXPECT_EQ(ps->emission().burstCount(), 0);
    EXPECT_FLOAT_EQ(ps->emission().rateOverTime.constant, 10);

    // The entry has m_Enabled set, so applying it would turn the emitter back on.
    group->m_LODDataList[0]->m_EffectLODItemDataList[0]->m_RefParticleSystem.reset();
    emitter->SetActive(false);
    group->ForceLOD(0);
    EXPECT_FALSE(emitter->ActiveSelf()); // a skipped entry is not switched either
}

TEST_F(ParticleLODGroupTest, ForcedLevelIsClampedAndHeldUntilStopped) {
    auto group = Effect({16, 64, 144});
    group->SetMainPlayer(true);
    PlaceCamera(1);
    group->ForceLOD(7);
    EXPECT_EQ(group->CurLodLevel(), 2);
    // From z = 1 the distance rule would pick 0, so staying at 2 shows that the level holds even
    // when the update is forced.
    group->UpdateParticleLODGroup(true);
    EXPECT_EQ(group->CurLodLevel(), 2);
    group->StopForceLOD();
    group->UpdateParticleLODGroup(false);
    EXPECT_EQ(group->CurLodLevel(), 0);
}

TEST_F(ParticleLODGroupTest, HiddenEffectRemembersItsLevelUntilShown) {
    auto group = Effect({16, 64}, {1, 0.5f});
    group->SetRenderVisible(false);
    EXPECT_FALSE(emitter->ActiveSelf());
    group->ForceLOD(1);
    EXPECT_EQ(group->CurLodLevel(), 1);
    EXPECT_FLOAT_EQ(ps->emission().rateOverTime.constant, 20); // not applied while hidden
    // Showing applies the remembered level 1, which also turns the emitter on through m_Enabled.
    group->SetRenderVisible(true);
    EXPECT_TRUE(emitter->ActiveSelf());
    EXPECT_FLOAT_EQ(ps->emission().rateOverTime.constant, 10);
}

TEST_F(ParticleLODGroupTest, TickUpdatesTenGroupsPerFrameRoundRobin) {
    std::vector<std::shared_ptr<ParticleLODGroup>> groups;
    for (int i = 0; i < 25; ++i) {
        auto g = Effect({16});
        g->SetMainPlayer(true);
        groups.push_back(g);
    }
    PlaceCamera(100); // every group now evaluates to culled
    auto tick = ParticleLODGroupTick::Existing();
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->GetSceneObject()->GetName(), "ParticleTick");
    auto culled = [&] {
        int n = 0;
        for (auto& g : groups)
            n += g->CurLodLevel() == -1;
        return n;
    };
    std::vector<int> seen;
    for (int frame = 0; frame < 3; ++frame) {
        tick->Tick();
        seen.push_back(culled());
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 25}));
    EXPECT_EQ(groups[9]->CurLodLevel(), -1);
    // The queue ran out after the third pass, so this one reloads all 25 groups and takes 10.
    tick->Tick();
    EXPECT_EQ(tick->QueueSize(), 15u); // refilled

    for (auto& g : groups)
        g->SetEnabled(false);
    // With the enabled list empty, the next Tick drops the stored reference and destroys its
    // object.
    engine->Step(1.0f / 60);
    engine->Step(1.0f / 60);
    EXPECT_EQ(ParticleLODGroupTick::Existing(), nullptr);
}

TEST_F(ParticleLODGroupTest, PoolCaps) {
    auto& arrays = ParticleLODGroup::ParticlePulseArrayPool::Instance();
    EXPECT_EQ(arrays.Allocation(0), nullptr);
    auto a = arrays.Allocation(3);
    ASSERT_EQ(a->size(), 3u);
    arrays.Deallocation(a);
    EXPECT_EQ(arrays.m_TotalCount, 1);
    EXPECT_EQ(arrays.Allocation(3), a);
    EXPECT_EQ(arrays.m_TotalCount, 0);
    // The exact counts need an empty pool, which the Allocation above left. One array more reaches
    // 1024 and empties it, so 1023 is the most it holds.
    for (int i = 0; i < 1023; ++i)
        arrays.Deallocation(std::make_shared<PulseCounts>(2));
    EXPECT_EQ(arrays.m_TotalCount, 1023);
    arrays.Deallocation(std::make_shared<PulseCounts>(2));
    EXPECT_EQ(arrays.m_TotalCount, 0);
    EXPECT_TRUE(arrays.m_ParticlePulseArrayCache.empty());

    auto& maps = ParticleLODGroup::ParticleDictionaryPool::Instance();
    auto m = maps.Allocation(4);
    (*m)[nullptr] = nullptr;
    // The test keeps its own pointer, so it can see that the map was emptied on return and that
    // the same one is handed out again.
    maps.Deallocation(m);
    EXPECT_TRUE(m->empty());
    EXPECT_EQ(maps.Allocation(4), m);
    for (int i = 0; i < 127; ++i)
        maps.Deallocation(std::make_shared<ParticleLODGroup::ParticleMap>());
    EXPECT_EQ(maps.m_ParticleDataCache.size(), 127u);
    maps.Deallocation(std::make_shared<ParticleLODGroup::ParticleMap>());
    EXPECT_TRUE(maps.m_ParticleDataCache.empty());
}

TEST_F(ParticleLODGroupTest, DeepCopiesAndAlwaysSimulate) {
    EffectLODItemData item(false);
    item.Indent = 3;
    item.m_DefaultPulseCounts = std::make_shared<PulseCounts>(1);
    item.m_DefaultMaxParticle = 9;
    auto copy = item.DeepCopy();
    EXPECT_EQ(copy->Indent, 0);
    EXPECT_NE(copy->m_DefaultPulseCounts, item.m_DefaultPulseCounts);
    EXPECT_EQ(copy->m_DefaultMaxParticle, 9);
    EXPECT_EQ(EffectLODItemData(true).DeepCopy()->m_DefaultPulseCounts, nullptr);

    auto group = Effect({16});
    // The emitter sits on a child object, so this also checks that the search goes below the
    // group's own object.
    group->SetAlwaysSimulate();
    EXPECT_EQ(ps->cullingMode(), ParticleSystemCullingMode::AlwaysSimulate);
}

} // namespace
