#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "time-of-day/tests/TestComponents.h"
#include "time-of-day/volume/VolumeCycleProfile.h"

using namespace Elvora;
using TimeOfDayTests::TestComponent;

namespace {

class VolumeCycleProfileTest : public testing::Test {
protected:
    void SetUp() override { TimeOfDayTests::RegisterTestComponents(); }
    // A key frame at `time` whose sky (kind 7) sets only `value` to `v` (the other parameters do not override).
    std::shared_ptr<CycleKeyFrame> Key(float time, float v) {
        auto frame = cycle.InsertKeyFrame(static_cast<int>(cycle.KeyFrameList.size()));
        frame->Time = time;
        auto sky = frame->AddComponent(7, false);
        static_cast<TestComponent<7>*>(sky.get())->value.Override(v);
        return frame;
    }
    float Evaluate(float t) {
        cycle.GetProfileByTime(t, out);
        return static_cast<FloatParameter*>(out.Components[7]->parameters()[0])->value();
    }
    VolumeCycleProfile cycle;
    VolumeProfile out;
};

TEST_F(VolumeCycleProfileTest, EvaluationInterpolatesBetweenNeighboursAndWrapsThroughOne) {
    Key(0.8f, 60);
    Key(0.2f, 0);
    struct Case {
        float t, expected;
    };
    for (Case c : {Case{0.5f, 30}, Case{0.9f, 45}, Case{0.1f, 15}, Case{0.2f, 0}, Case{1.5f, 30}}) {
        Platform::LogCapture log; // the other sky parameters are set by no key frame
        EXPECT_NEAR(Evaluate(c.t), c.expected, 1e-4) << "t = " << c.t;
        EXPECT_TRUE(log.Has(Platform::LogLevel::Error,
                            "Fail to find SkyComponent, ParamIndex:1, use default value and continue to next."));
    }
    EXPECT_FLOAT_EQ(cycle.KeyFrameList.front()->Time, 0.2f); // sorted by the preparation
}

TEST_F(VolumeCycleProfileTest, AParameterOfOneKeyFrameHoldsItsValueEverywhere) {
    Key(0.3f, 10);
    auto late = Key(0.8f, 20);
    static_cast<TestComponent<7>*>(late->KeyProfile->Components[7].get())->count.Override(4);
    for (float t : {0.0f, 0.5f, 0.95f}) {
        Evaluate(t);
        EXPECT_EQ(static_cast<IntParameter*>(out.Components[7]->parameters()[3])->value(), 4) << t;
    }
}

TEST_F(VolumeCycleProfileTest, ParametersKeyedAtOtherTimesEachFindTheirOwnKeyFrames) {
    // `value`, `tint` and `flag` keyed at 0.3 and 0.8, `count` at 0.5 and 0.9: as many keys, other times.
    auto key = [&](float time, bool all, float value, int count) {
        auto frame = cycle.InsertKeyFrame(static_cast<int>(cycle.KeyFrameList.size()));
        frame->Time = time;
        auto* sky = static_cast<TestComponent<7>*>(frame->AddComponent(7, false).get());
        if (all) {
            sky->value.Override(value);
            sky->tint.Override({value / 100, 0, 0, 1});
            sky->flag.Override(value > 15);
        } else {
            sky->count.Override(count);
        }
    };
    key(0.3f, true, 10, 0);
    key(0.5f, false, 0, 0);
    key(0.8f, true, 20, 0);
    key(0.9f, false, 0, 40);
    EXPECT_NEAR(Evaluate(0.6f), 16, 1e-4);
    EXPECT_EQ(static_cast<IntParameter*>(out.Components[7]->parameters()[3])->value(), 10);
}

TEST_F(VolumeCycleProfileTest, KindsKeyedAtOtherTimesEachFindTheirOwnKeyFramesAndKindsAtTheSameTimesAgree) {
    // Kinds 1 and 3 keyed at 0.2 and 0.6, kind 2 at 0.4 and 0.9, each with all its parameters, in one cycle.
    auto key = [&](float time, std::initializer_list<std::pair<int, float>> kinds) {
        auto frame = cycle.InsertKeyFrame(static_cast<int>(cycle.KeyFrameList.size()));
        frame->Time = time;
        for (auto [kind, value] : kinds)
            frame->AddComponent(kind, true)->parameters()[0]->SetValue(FloatParameter(value, true));
    };
    key(0.2f, {{1, 10}, {3, 100}});
    key(0.4f, {{2, 0}});
    key(0.6f, {{1, 30}, {3, 300}});
    key(0.9f, {{2, 50}});
    struct Case {
        float t, kind1, kind2, kind3;
    };
    // Wrapping from 0.6 through 1 to 0.2 for kinds 1 and 3, from 0.9 to 0.4 for kind 2.
    const Case cases[] = {{0.3f, 15, 10, 150},
                          {0.5f, 25, 10, 250},
                          {0.7f, 80.0f / 3, 30, 800.0f / 3},
                          {0.95f, 55.0f / 3, 45, 550.0f / 3}};
    for (const auto& c : cases) {
        cycle.GetProfileByTime(c.t, out);
        auto value = [&](int kind) {
            return static_cast<FloatParameter*>(out.Components[kind]->parameters()[0])->value();
        };
        EXPECT_NEAR(value(1), c.kind1, 1e-3) << "t = " << c.t;
        EXPECT_NEAR(value(2), c.kind2, 1e-3) << "t = " << c.t;
        EXPECT_NEAR(value(3), c.kind3, 1e-3) << "t = " << c.t;
    }
}

TEST_F(VolumeCycleProfileTest, KindsAbsentEverywhereAreRemovedAndKindsWithoutOverridesLogOnce) {
    Key(0.5f, 1);
    cycle.KeyFrameList[0]->AddComponent(2, false);
    out.Add(9, true);
    Platform::LogCapture log;
    Evaluate(0.5f);
    EXPECT_FALSE(out.Has(9));
    EXPECT_TRUE(out.Has(2));
    EXPECT_TRUE(
        log.Has(Platform::LogLevel::Error, "Fail to find LightningComponent, use default value and continue to next."));
}

TEST_F(VolumeCycleProfileTest, EqualTimesKeepAStableOrderAcrossSorts) {
    auto a = Key(0.5f, 1);
    auto b = Key(0.5f, 2);
    auto c = Key(0.1f, 3);
    cycle.SortKeyFrame();
    const auto first = cycle.KeyFrameList;
    std::swap(cycle.KeyFrameList[1], cycle.KeyFrameList[2]);
    cycle.SortKeyFrame();
    EXPECT_EQ(cycle.KeyFrameList, first);
    EXPECT_EQ(cycle.KeyFrameList[0], c);
}

TEST_F(VolumeCycleProfileTest, InsertPlacesNewKeysHalfwayAndCopiesOwnTheirProfiles) {
    EXPECT_FLOAT_EQ(cycle.InsertKeyFrame(0)->Time, 0);
    cycle.KeyFrameList[0]->Time = 0.4f;
    EXPECT_FLOAT_EQ(cycle.InsertKeyFrame(5)->Time, 0.7f);
    EXPECT_FLOAT_EQ(cycle.InsertKeyFrame(0)->Time, 0.2f);
    EXPECT_FLOAT_EQ(cycle.InsertKeyFrame(2)->Time, 0.55f);

    cycle.KeyFrameList[1]->AddComponent(7, true);
    Platform::LogCapture log;
    EXPECT_EQ(cycle.KeyFrameList[1]->AddComponent(7, true), nullptr);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, "SkyComponent existed, fail to add component."));
    auto copy = cycle.DeepCopy();
    ASSERT_EQ(copy->KeyFrameList.size(), 4u);
    EXPECT_NE(copy->KeyFrameList[1]->KeyProfile, cycle.KeyFrameList[1]->KeyProfile);
    EXPECT_TRUE(copy->KeyFrameList[1]->KeyProfile->Has(7));

    VolumeProfile single;
    cycle.ProfileId = 12;
    cycle.DeepCopy(single);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Fail to copy VolumeCycleProfile, id:12"));
    cycle.DeepCopy(*copy);
    single.DeepCopy(cycle);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Fail to copy Profile, id:0"));
}

TEST_F(VolumeCycleProfileTest, ValidationNamesParametersNoKeyFrameSets) {
    Key(0.5f, 1);
    cycle.PrepareParamDict();
    cycle.Validate();
    EXPECT_TRUE(cycle.ErrorInProfile);
    EXPECT_NE(cycle.ErrorStr.find("SkyComponent的tint在循环中缺少有效值\n"), std::string::npos);
    EXPECT_EQ(cycle.ErrorStr.find("的value"), std::string::npos);
}

} // namespace
