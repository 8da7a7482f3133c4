/*
 * Checks the day and night cycle's progress table, how a weather volume blends between profiles
 * and hands them back to the loader, how it counts the zones that are occupied, and how a box zone
 * turns the player's position into a blend factor. Time is moved by hand with AdvanceUtc, so the
 * blend values are exact and do not depend on how fast the test runs. The loader's counters and
 * the manager's list of current volumes, both from the base fixture, show the effects.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Physics.h"
#include "platform/log/Log.h"
#include "time-of-day/tests/VolumeFixture.h"
#include "time-of-day/volume/manager/VolumeChild.h"

using namespace Elvora;
using TimeOfDayTests::MakeProfile;
using TimeOfDayTests::ValueOf;
using TimeOfDayTests::VolumeFixture;

namespace {

// The lengths of day and night and the moment asked for share one unit. The progress expected is a
// fraction of the full cycle, with wrapped values below 0.25.
struct CycleCase {
    int day, night;
    double now;
    float progress;
};
// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// CycleCase. Without it a failing case is shown as raw bytes.
void PrintTo(const CycleCase& c, std::ostream* os) {
    *os << "day " << c.day << " night " << c.night << " at " << c.now;
}
class CyclePosition : public testing::TestWithParam<CycleCase> {};
TEST_P(CyclePosition, FollowsTheDayAndNightTable) {
    const auto& c = GetParam();
    EXPECT_NEAR(CycleVolumeController::ProgressAt(c.now, c.day, c.night), c.progress, 1e-4);
}
// Day covers 0.25 to 0.75 and night 0.75 to 1.25, whatever their lengths, and anything above 1
// wraps. With 600 and 600, moment 1199 is 599 into the night: 0.75 + 0.5 * 599 / 600 = 1.2492,
// which wraps to 0.2492. Moment 900 gives exactly 1, which is not wrapped to 0. Moment 1200 * 7 +
// 300 is seven whole cycles on and equals moment 300.
INSTANTIATE_TEST_SUITE_P(Table, CyclePosition,
                         testing::Values(CycleCase{600, 600, 0, 0.25f}, CycleCase{600, 600, 300, 0.5f},
                                         CycleCase{600, 600, 600, 0.75f}, CycleCase{600, 600, 900, 1.0f},
                                         CycleCase{600, 600, 1199, 0.2492f}, CycleCase{600, 600, 1200 * 7 + 300, 0.5f},
                                         CycleCase{900, 300, 450, 0.5f}, CycleCase{900, 300, 1050, 1.0f},
                                         // no night: 0.25 to 0.75, then back
                                         CycleCase{600, 0, 0, 0.25f}, CycleCase{600, 0, 599, 0.7492f},
                                         // no day: 0.75 through 1 (0) to 0.25
                                         CycleCase{0, 600, 0, 0.75f}, CycleCase{0, 600, 300, 1.0f},
                                         CycleCase{0, 600, 450, 0.125f}));

class WeatherVolumeTest : public VolumeFixture {
protected:
    // Reads entry 7, the one the test profiles set, from the profile the volume hands out. It also
    // renews lastFactor, which is stale until this is called again after the clock has moved.
    float Current(WeatherVolume& v) {
        std::shared_ptr<VolumeProfile> profile;
        float factor = 0;
        v.GetVolumeProfile(profile, factor);
        lastFactor = factor;
        return ValueOf(*profile, 7);
    }
    float lastFactor = 0;
};

TEST_F(WeatherVolumeTest, BlendsOnTheUtcClock) {
    auto v = Volume(100, 1); // current: 10
    auto target = MakeProfile(20, {{7, 30}});
    // A blend of length 2 from 10 to 30. After 1000 on the clock it is half done: 10 + 0.5 * 20 =
    // 20.
    v->BlendToEnv(target, 2, 0);
    AdvanceUtc(1000);
    EXPECT_FLOAT_EQ(Current(*v), 20);
    EXPECT_FLOAT_EQ(lastFactor, 0.5f);
    AdvanceUtc(1000);
    EXPECT_FLOAT_EQ(Current(*v), 30);
    // Long past the end the factor stays at 1 and does not run on.
    AdvanceUtc(5000);
    Current(*v);
    EXPECT_FLOAT_EQ(lastFactor, 1);
    EXPECT_NE(v->_curProfile, target); // a copy

    // Starting at 0.5, the blend from 30 to 50 gives 40 before the clock has moved at all.
    v->BlendToEnv(MakeProfile(21, {{7, 50}}), 2, 0.5f);
    EXPECT_FLOAT_EQ(Current(*v), 40);
    AdvanceUtc(2000);
    EXPECT_FLOAT_EQ(Current(*v), 50);

    // With length 0 the starting factor is final: 50 + 0.5 * 20 = 60, however far the clock goes.
    v->BlendToEnv(MakeProfile(22, {{7, 70}}), 0, 0.5f); // held half way
    AdvanceUtc(10000);
    EXPECT_FLOAT_EQ(Current(*v), 60);
    Platform::LogCapture log;
    // A null target is warned about and ignored. The running blend keeps its value, and profile 22
    // stays the target.
    v->BlendToEnv(nullptr, 1, 0);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, "targetProfile is null."));
    EXPECT_FLOAT_EQ(Current(*v), 60);
    EXPECT_EQ(v->_targetProfile->ProfileId, 22);
}

TEST_F(WeatherVolumeTest, ReplacedTargetsGoBackToTheLoaderAsOftenAsAsked) {
    auto v = Volume(100, 1);  // one request for 1
    v->BlendToEnvID(1, 0, 1); // cached and loaded again: a second request, the same target
    EXPECT_EQ(loader->releases, 0);
    // Replacing profile 1 gives it back twice, once for each of its two requests, so the loader's
    // count comes out even.
    v->BlendToEnvID(2, 0, 1);
    EXPECT_EQ(loader->releases, 2);
    EXPECT_EQ(loader->released[0]->GetName(), "Profile1");
    auto direct = MakeProfile(30, {{7, 1}});
    // Only profile 2 goes back here, for its single request, which makes three. The new target
    // came from the test and not from the loader, so destroying the volume later adds nothing.
    v->BlendToEnv(direct, 0, 1);
    EXPECT_EQ(loader->releases, 3);
    Platform::Object::DestroyImmediate(v->GetSceneObject());
    EXPECT_EQ(loader->releases, 3); // a profile that was never asked of the loader is not released
    EXPECT_EQ(loader->profileLoads, 3);

    auto w = Volume(100, 4);
    Platform::Object::DestroyImmediate(w->GetSceneObject());
    EXPECT_EQ(loader->releases, 4); // the held target goes when the volume does
    EXPECT_EQ(loader->released.back()->GetName(), "Profile4");
}

TEST_F(WeatherVolumeTest, ZonesCountOccupancy) {
    auto v = Volume(100, 1);
    // These addresses point to no object. The volume may use them only to tell one zone from
    // another; reading through them would be undefined behaviour.
    VolumeChild* a = reinterpret_cast<VolumeChild*>(0x10);
    VolumeChild* b = reinterpret_cast<VolumeChild*>(0x20);
    v->EnterVolume(a);
    v->EnterVolume(b);
    // Zone b is still occupied, so the volume stays current. Only leaving the last zone takes it
    // off the list.
    v->ExitVolume(a);
    EXPECT_EQ(manager->CurVolumes().size(), 1u);
    v->ExitVolume(b);
    EXPECT_TRUE(manager->CurVolumes().empty());

    // With a timed blend, leaving the last zone does not remove the volume at once: it stays
    // listed with _exitFlag set.
    v->LerpType = VolumeLerpType::Time;
    v->LerpTime = 1;
    v->EnterVolume(a);
    AdvanceUtc(2000);
    v->ExitVolume(a);
    EXPECT_TRUE(v->_exitFlag);
    EXPECT_EQ(manager->CurVolumes().size(), 1u);
    v->EnterVolume(a); // cancels the pending exit
    EXPECT_FALSE(v->_exitFlag);
    // Far more than LerpTime passes and a frame runs, which is when a pending exit would take
    // effect if entering again had not cancelled it.
    AdvanceUtc(5000);
    engine.Step(0.01f);
    EXPECT_EQ(manager->CurVolumes().size(), 1u);
}

class VolumeChildTest : public VolumeFixture {
protected:
    // The box is parented and has its collider before VolumeChild is added, so a lookup that the
    // component makes on being added finds both.
    void SetUp() override {
        VolumeFixture::SetUp();
        volumeObject = Platform::SceneObject::Create("Zone");
        volume = volumeObject->AddComponent<WeatherVolume>();
        volume->LerpDistance = 2;
        childObject = Platform::SceneObject::Create("Box");
        childObject->GetTransform()->SetParent(volumeObject->GetTransform());
        auto box = childObject->AddComponent<Platform::BoxCollider>();
        // Centred on the origin, the box has its edges at 5 and -5 along x and z. The positions in
        // the distance test rest on this and on LerpDistance being 2.
        box->size = {10, 1, 10};
        child = childObject->AddComponent<VolumeChild>();
        player = Platform::SceneObject::Create("Player");
        playerCollider = player->AddComponent<Platform::Collider>();
    }
    std::shared_ptr<Platform::SceneObject> volumeObject, childObject, player;
    std::shared_ptr<WeatherVolume> volume;
    std::shared_ptr<VolumeChild> child;
    std::shared_ptr<Platform::Collider> playerCollider;
};

TEST_F(VolumeChildTest, CornersFollowOnlyTheTurnAboutTheVerticalAxis) {
    // The tilt of 30 about x must have no effect; only the 45 about y turns the corners.
    childObject->GetTransform()->SetLocalEulerAngles({30, 45, 0});
    child->UpdatePosition();
    // Half the diagonal of the 10 by 10 square, about 7.07. Corner (5, 5) turns to (h, 0) and
    // corner (5, -5) to (0, -h). The y of a corner holds the world's z.
    const float h = 5 * std::sqrt(2.0f);
    EXPECT_NEAR(child->_quadVertex[0].x, h, 1e-4);
    EXPECT_NEAR(child->_quadVertex[0].y, 0, 1e-4);
    EXPECT_NEAR(child->_quadVertex[1].x, 0, 1e-4);
    EXPECT_NEAR(child->_quadVertex[1].y, -h, 1e-4);
    EXPECT_EQ(child->GetColliderState(), ColliderState::BoxCollider);
}

TEST_F(VolumeChildTest, DistanceFactorRisesFromTheEdgeInward) {
    Platform::LogCapture log;
    Platform::Physics::SendTrigger(*childObject, Platform::ContactPhase::Enter, playerCollider);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "Enter Volume:Zone"));
    ASSERT_EQ(manager->CurVolumes().size(), 1u);
    struct Case {
        Platform::Vector3 at;
        float factor;
    };
    // The factor is the distance to the nearest edge divided by LerpDistance, at most 1, plus
    // 0.0001. At (4, 0, 4) the edge is 1 away: 1 / 2 + 0.0001 = 0.5001. At (2, 0, 1) it is 3 away,
    // which is capped at 1. The small addition sets a player right on the edge apart from one
    // outside, who gets 0.
    for (auto c :
         {Case{{5, 0, 5}, 0.0001f}, Case{{4, 0, 4}, 0.5001f}, Case{{2, 0, 1}, 1.0001f}, Case{{6, 0, 0}, 0.0f}}) {
        player->GetTransform()->SetPosition(c.at);
        EXPECT_NEAR(child->CheckLerpDistance(), c.factor, 1e-5) << c.at.x << "," << c.at.z;
    }
    Platform::Physics::SendTrigger(*childObject, Platform::ContactPhase::Exit, playerCollider);
    EXPECT_TRUE(manager->CurVolumes().empty());
    EXPECT_FLOAT_EQ(child->CheckLerpDistance(), 0);
}

} // namespace
