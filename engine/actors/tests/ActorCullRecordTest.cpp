#include <gtest/gtest.h>

#include "engine/actors/tests/ActorFixture.h"
#include "engine/entities/LODEntity.h"

namespace {

using namespace ElvoraEngine;
using EngineTesting::Info;

// The level actor state a culling update may change.
struct LevelState {
    std::uint32_t shown = 0;
    AnimatedFade fade = AnimatedFade::kNode;
    std::uint32_t retained = 0;
    std::uint8_t requested = 0;
    std::vector<bool> levelsVisible;
    bool entityVisible = false;
    float fadeTime = 0;

    static LevelState Of(const LODActor& actor) {
        LevelState state{actor.ActivedLODMask(),          actor.Fade(),    actor.m_RetainedMask, actor.ReqLODMask(), {},
                         actor.renderObject->IsVisible(), actor.FadeTime()};
        for (const auto& value : actor.LODValues())
            state.levelsVisible.push_back(value.isVisible);
        return state;
    }
    bool operator==(const LevelState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LevelState& s) {
    out << "shown " << s.shown << " fade " << static_cast<int>(s.fade) << " retained " << s.retained << " requested "
        << int(s.requested) << " entity " << s.entityVisible << " fade time " << s.fadeTime << " levels";
    for (bool v : s.levelsVisible)
        out << ' ' << v;
    return out;
}

// Managed level actors (three levels, the last streamed) beside unmanaged twins of the same descriptions, which
// each update drives through their whole post-pass with the inputs and the culling flag the managed one had. The
// manager skips an actor whose record holds: that must never leave it anywhere else than its twin.
class ActorCullRecordTest : public EngineTesting::ActorTest {
protected:
    struct Pair {
        std::shared_ptr<LODActor> managed, twin;
        std::uint32_t guid = 0;
        bool removed = false;
    };

    // Generates `count` managed actors and their twins, which take the managed ones' wake-up step. The levels
    // switch at once, so that the updates the managed ones ran as they were added leave no trace.
    void Place(int count) {
        loader->assets["far/lod2"] = EngineTesting::GroupAsset({Info(1)});
        for (int i = 0; i < count; ++i) {
            auto asset = std::make_shared<RenderEntityAsset>("levels " + std::to_string(i));
            asset->AABB = {{0, 0, 0}, {1, 1, 1}};
            RenderInfoGroup level;
            level.renderInfos = {Info(1)};
            level.renderCounts = {1};
            asset->renderInfoGroups = {level, level, EngineTesting::Streamed({1}, "far/lod2")};
            templates.push_back(EngineTesting::Placed(asset, {0.6f, 0.3f, 0.1f}, 10));
            auto manifest = templates.back()->GetComponent<Manifest>();
            manifest->lodGroupValue->fadeMode = 0;
            const Platform::Vector3 at{static_cast<float>(i % 4) * 20 - 30, 0, static_cast<float>(i / 4) * 40 + 5};
            Pair pair;
            pair.guid = static_cast<std::uint32_t>(100 + i);
            pair.managed = std::static_pointer_cast<LODActor>(Generate(templates.back(), pair.guid, at));
            pair.twin = std::make_shared<LODActor>(pair.guid, manifest);
            const auto placement = Platform::Matrix4x4::TRS(at, Platform::Quaternion::Identity(), {1, 1, 1});
            ActorGenerator::InitLODData(*pair.twin, *manifest->lodGroupValue, placement);
            auto prefab =
                std::static_pointer_cast<InstanceLODPrefab>(InstancePrefabManager::GetInstancePrefab(*manifest));
            pair.twin->renderObject = LODEntity::Create(prefab, placement, nullptr, nullptr);
            pairs.push_back(pair);
        }
        OnWorker([&] {
            for (auto& pair : pairs) {
                pair.twin->renderObject->OnAwake();
                pair.twin->m_IsVisible = true;
                InstancePrefabManager::Attach(pair.twin.get(), pair.twin->renderObject->SharePrefab());
                pair.twin->UpdateAssetDistance(Manager().GetComputePos());
            }
        });
    }

    // The twins' post-pass with the inputs of the managed update that just ran, then the comparison.
    void Check(const std::string& step) {
        OnWorker([&] {
            const LODPass pass = Manager().LastPass();
            for (auto& pair : pairs) {
                if (pair.removed)
                    continue;
                pair.twin->renderObject->SetVisible(pair.managed->renderObject->CullingVisible());
                pair.twin->PostLOD(pass);
                EXPECT_EQ(LevelState::Of(*pair.twin), LevelState::Of(*pair.managed)) << step << ", actor " << pair.guid;
            }
        });
    }

    void OnBoth(std::size_t index, const std::function<void(LODActor&)>& change) {
        OnWorker([&] {
            change(*pairs[index].managed);
            change(*pairs[index].twin);
        });
    }

    void TearDown() override {
        OnWorker([&] {
            for (auto& pair : pairs) {
                InstancePrefabManager::Detach(pair.twin.get(), pair.twin->renderObject->SharePrefab());
                pair.twin->OnClear();
            }
        });
        pairs.clear();
        EngineTesting::ActorTest::TearDown();
    }

    // Runs one more culling update where the camera stands and checks the pairs after it.
    void Again(const std::string& step) {
        ElvoraThread::Instance().EnqueueCommand(Manager().Cmd_Update, Manager().CullParameters(), true);
        Check(step);
    }

    std::vector<std::shared_ptr<Platform::SceneObject>> templates;
    std::vector<Pair> pairs;
};

TEST_F(ActorCullRecordTest, SkippedActorsEndEveryUpdateWhereTheirWholePassWouldHaveLeftThem) {
    Place(16);
    Check("placed"); // the managed ones ran their updates at the origin as they were added
    const float loadBias = GlobalDefine::LoadDitancesBias(), unloadBias = GlobalDefine::UnloadDitancesBias();
    int step = 0;
    auto look = [&](Platform::Vector3 at) {
        Look(at);
        Check("step " + std::to_string(++step));
    };
    auto biases = [&](float load, float unload) {
        GlobalDefine::SetLoadDitancesBias(load);
        GlobalDefine::SetUnloadDitancesBias(unload);
        OnWorker([&] {
            for (auto& pair : pairs)
                pair.twin->SetDirty();
        });
    };
    // Levels 0 and 1 are inline, level 2 (metric from 1111 to 10000: 58 to 173 units away) streamed.
    look({0, 0, 0});
    Deliver(); // the far level arrives for those that asked
    look({0, 0, 1});
    // Logic visibility off across a level change (45 to 105 units: level 2 is retained meanwhile), then on again
    // without one.
    OnBoth(5, [](LODActor& actor) { actor.SetVisible(false); });
    look({0, 0, -60});
    Deliver();
    look({0, 0, -61});
    OnBoth(5, [](LODActor& actor) { actor.SetVisible(true); });
    look({0, 0, -62});
    look({0, 0, 30});   // some behind the camera, the rest a level further
    look({0, 0, -200}); // all in view and past the last level
    look({0, 0, -100});
    Deliver();
    look({0, 0, -99});
    // A bias change widens every load window (the near actors retain all their levels) while the camera barely
    // moves.
    look({0, 0, 1});
    biases(40, 200);
    look({0, 0, 2});
    Deliver();
    look({0, 0, 3});
    // Removals while every actor is behind the camera move the last records into the freed places; the moved
    // actors then come into view close by, their levels changing while their assets stay.
    look({0, 0, 200});
    Manager().RemoveActor(pairs[0].guid);
    Manager().RemoveActor(pairs[6].guid);
    pairs[0].removed = pairs[6].removed = true;
    look({0, 0, 201});
    look({0, 0, 100});
    look({0, 0, 0});
    biases(loadBias, unloadBias);
    look({0, 0, 1});
}

} // namespace

namespace {

TEST_F(ActorCullRecordTest, CrossFadesGoOnAndEndInEveryUpdateAsTheActorsOwnPassesWouldHaveThem) {
    // Fades long enough to run through the whole test, ended where the worker's clock is set back past one.
    struct FadeScale {
        float before = GlobalDefine::_FadeTimeScale.exchange(1000);
        ~FadeScale() { GlobalDefine::_FadeTimeScale.store(before); }
    } fadeScale;
    const auto endFades = [&] { OnWorker([] { ActorManager::m_LastTick -= 20'000'000'000; }); };
    Place(16);
    Check("placed");
    for (auto& object : templates) // both of a pair share the description
        object->GetComponent<Manifest>()->lodGroupValue->fadeMode = 1;
    int step = 0;
    auto look = [&](Platform::Vector3 at, int again) {
        Look(at);
        const std::string name = "step " + std::to_string(++step);
        Check(name);
        for (int i = 0; i < again; ++i)
            Again(name + " again " + std::to_string(i));
    };
    // The pairs in the manager whose fade runs.
    const auto fading = [&] {
        std::vector<std::size_t> found;
        OnWorker([&] {
            for (std::size_t i = 0; i < pairs.size(); ++i)
                if (!pairs[i].removed && pairs[i].managed->Fade() == AnimatedFade::kFade)
                    found.push_back(i);
        });
        return found;
    };
    look({0, 0, 0}, 0);
    Deliver();
    look({0, 0, 1}, 2);
    OnBoth(0, [](LODActor& actor) { actor.SetVisible(false); }); // starts no fade
    look({0, 0, -60}, 3);                                        // levels change: fades start
    Deliver();
    look({0, 0, -61}, 3);
    const auto fades = fading();
    ASSERT_FALSE(fades.empty()) << "the fixture cross-fades";
    // Removals that leave a fading actor last, then move its record into the still one's place, while every actor
    // is behind the camera (a hidden fade stands, whatever number of updates the removals run).
    const std::size_t last = fades.back();
    ASSERT_GT(last, 0u);
    look({0, 0, 200}, 0);
    const auto remove = [&](std::size_t index) {
        Manager().RemoveActor(pairs[index].guid);
        pairs[index].removed = true;
    };
    for (std::size_t i = pairs.size() - 1; i > last; --i) // from the back: no record moves
        remove(i);
    remove(0);
    Check("removed");
    look({0, 0, -62}, 2);
    // Logic visibility off and on, and the culling flag off and on, in the middle of fades; metrics that pick
    // another level while they run.
    OnBoth(last, [](LODActor& actor) { actor.SetVisible(false); });
    look({0, 0, -63}, 2);
    OnBoth(last, [](LODActor& actor) { actor.SetVisible(true); });
    look({0, 0, 200}, 2); // all behind the camera
    look({0, 0, -100}, 3);
    Deliver();
    look({0, 0, -99}, 2);
    endFades();
    look({0, 0, -98}, 2);
    EXPECT_TRUE(fading().empty());
    look({0, 0, 1}, 2);
    Deliver();
    look({0, 0, 2}, 2);
    endFades();
    look({0, 0, 3}, 1);
}

} // namespace

namespace {

using namespace ElvoraEngine;

// The records keep their windows as squared distances; at every distance around a window's edge (a few hundred
// units in the last place each side of the quotient) they must hold exactly where the metric windows do, for the
// worked distances, tiny and huge bounds and scales from the usual field of view and biases.
TEST(LODCullRecordsTest, SquaredWindowsHoldExactlyWhereTheMetricWindowsDo) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float scales[] = {2 * 0.57735026f / 2, 2 * 0.57735026f, 2 * 0.57735026f / 0.3f, 0.1f, 7.0f, 3e-20f};
    const float bounds[] = {277.78f, 1111.11f, 10000, 33.33f, 1e-30f, 3e30f, 0.5f, 0, -1, inf, -inf};
    for (const float scale : scales) {
        LODCullRecords records;
        records.SetScale(scale);
        for (const float bound : bounds) {
            // The level choice [bound, inf), then the assets [-inf, bound).
            const LODCullRecord windows[] = {{{}, bound, inf, -inf, inf}, {{}, -inf, inf, -inf, bound}};
            records.Clear();
            for (const auto& window : windows)
                records.Push(window);
            const float quotient = std::min(bound / scale / scale, std::numeric_limits<float>::max());
            float d = std::max(quotient, 0.0f);
            for (int k = 0; k < 300 && d > 0; ++k)
                d = std::nextafter(d, 0.0f);
            for (int k = 0; k < 600; ++k, d = std::nextafter(d, inf)) {
                const float metric = d * scale * scale; // the metric of the squared distance d
                SCOPED_TRACE(testing::Message() << "scale " << scale << " bound " << bound << " squared " << d);
                for (std::size_t i = 0; i < 2; ++i)
                    EXPECT_EQ(windows[i].Holds(metric, metric, true), records.Holds(i, d, d, true));
            }
        }
    }
    // A scale the bound cannot serve keeps no record: the actor takes its own pass.
    LODCullRecords records;
    records.SetScale(inf);
    records.Push({{}, -inf, inf, -inf, inf});
    EXPECT_FALSE(records.Holds(0, 1, 1, true));
}

} // namespace
