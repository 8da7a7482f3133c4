// g++ 12 reports a false overflow in vector::insert of the pipeline component's parameter list when inlined here.
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "time-of-day/volume/VolumeParameter.h"

using namespace Elvora;
using Platform::Color;

namespace {

// Pairs a label with a check to run as one test. The check returns void because the ASSERT macros
// used in some cases leave their function with a plain return; such a return ends that lambda, not
// the whole suite.
struct BlendCase {
    std::string name;
    std::function<void()> check;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// BlendCase. Without it a failing case would be reported as a dump of the struct's bytes instead
// of by its name.
void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << c.name;
}

class ParameterBlend : public testing::TestWithParam<BlendCase> {};

// The body just runs the check held by the parameter. Each case is its own test instance with its
// own local objects, so a failure in one blend rule does not stop the others.
TEST_P(ParameterBlend, FollowsItsClassRule) {
    GetParam().check();
}

// Builds a gradient with colour keys at 0, time1 and 1, bringing in r on red, then green, then
// blue, with alpha constant at 1. Gradient3(1, 0.5f) runs red, yellow, white; with r = 0 all three
// keys are black, which makes a simple lower end for key-wise blends.
std::shared_ptr<CachedGradient> Gradient3(float r, float time1) {
    auto g = std::make_shared<CachedGradient>();
    g->SetKeys(std::make_shared<std::vector<Platform::GradientColorKey>>(std::vector<Platform::GradientColorKey>{
                   {{r, 0, 0, 1}, 0}, {{r, r, 0, 1}, time1}, {{r, r, r, 1}, 1}}),
               std::make_shared<std::vector<Platform::GradientAlphaKey>>(
                   std::vector<Platform::GradientAlphaKey>{{1, 0}, {1, 1}}));
    return g;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ParameterBlend,
    testing::Values(
        BlendCase{"FloatExtrapolatesPastOne",
                  [] {
                      // The braces give the value first and the override state second. The factor
                      // is not clamped here: 0 + (10 - 0) * 1.5 = 15.
                      FloatParameter p, a{0, true}, b{10, true};
                      p.Interp(a, b, 1.5f);
                      EXPECT_FLOAT_EQ(p.value(), 15);
                  }},
        BlendCase{"ColourClampsToOne",
                  [] {
                      // Colours differ from floats: 1.5 acts as 1 and gives exactly b, and -1 acts
                      // as 0 and gives exactly a. An unclamped blend would give a red of 1.5 and
                      // then -1.
                      ColorParameter p, a{{0, 0, 0, 0}, true}, b{{1, 0.5f, 0.2f, 1}, true};
                      p.Interp(a, b, 1.5f);
                      EXPECT_EQ(p.value(), (Color{1, 0.5f, 0.2f, 1}));
                      p.Interp(a, b, -1);
                      EXPECT_EQ(p.value(), (Color{0, 0, 0, 0}));
                  }},
        BlendCase{"VectorsClamp",
                  [] {
                      Vector2Parameter v2, a2{{0, 0}, true}, b2{{2, 4}, true};
                      v2.Interp(a2, b2, 1.5f);
                      EXPECT_EQ(v2.value(), (Platform::Vector2{2, 4}));
                      Vector4Parameter v4, a4{{0, 0, 0, 0}, true}, b4{{1, 2, 3, 4}, true};
                      v4.Interp(a4, b4, 2);
                      EXPECT_EQ(v4.value(), (Platform::Vector4{1, 2, 3, 4}));
                      // The three-component vector is compared with a tolerance, because its rule
                      // works on direction and length and may leave rounding errors where the
                      // plain component-wise vectors above land exactly on b.
                      Vector3Parameter v3, a3{{1, 0, 0}, true}, b3{{0, 3, 0}, true};
                      v3.Interp(a3, b3, 1.5f);
                      EXPECT_NEAR(v3.value().x, 0, 1e-5);
                      EXPECT_NEAR(v3.value().y, 3, 1e-5);
                  }},
        BlendCase{"Vector3TurnsItsDirectionAndLerpsLength",
                  [] {
                      // The ends are perpendicular with lengths 2 and 4. Halfway the length is 3
                      // and the direction lies at 45 degrees, so x and y are both about 2.121. A
                      // component-wise blend would give (1, 2, 0) with length about 2.236 and fail
                      // both checks.
                      Vector3Parameter v, a{{2, 0, 0}, true}, b{{0, 4, 0}, true};
                      v.Interp(a, b, 0.5f);
                      const float length = v.value().Magnitude();
                      EXPECT_NEAR(length, 3, 1e-5);
                      EXPECT_NEAR(v.value().x, v.value().y, 1e-5); // 45 degrees
                  }},
        BlendCase{"QuaternionIsNormalised",
                  [] {
                      // The ends are the identity and a half turn about x. Halfway, the raw
                      // components are x = w = 0.5, whose squares add up to 0.5; after normalising
                      // both are about 0.707 and the squares add up to 1.
                      QuaternionParameter q, a{{0, 0, 0, 1}, true}, b{{1, 0, 0, 0}, true};
                      q.Interp(a, b, 0.5f);
                      const auto v = q.value();
                      EXPECT_NEAR(v.x * v.x + v.w * v.w, 1, 1e-6);
                      EXPECT_NEAR(v.x, v.w, 1e-6);
                  }},
        BlendCase{"BoolSwitchesAtHalf",
                  [] {
                      // The switch point belongs to the second value: 0.49 still gives false, and
                      // exactly 0.5 already gives true.
                      BoolParameter p, a{false, true}, b{true, true};
                      p.Interp(a, b, 0.49f);
                      EXPECT_FALSE(p.value());
                      p.Interp(a, b, 0.5f);
                      EXPECT_TRUE(p.value());
                  }},
        BlendCase{"DefaultRuleTakesToAboveZero",
                  [] {
                      // The template is used directly so that no derived class replaces its rule.
                      // The result is the first value at a factor of 0 and the second at 0.01,
                      // with nothing in between, unlike IntParameter, which blends the same type
                      // numerically.
                      VolumeParameterOf<int> p, a{1, true}, b{2, true};
                      p.Interp(a, b, 0.0f);
                      EXPECT_EQ(p.value(), 1);
                      p.Interp(a, b, 0.01f);
                      EXPECT_EQ(p.value(), 2);
                  }},
        BlendCase{"IntTruncatesUnclamped",
                  [] {
                      // 0 + 3 * 0.5 = 1.5 is cut to 1, and the mirrored -1.5 is cut to -1 where
                      // rounding down would give -2. The factor of 2 runs past the end: 3 * 2 = 6.
                      IntParameter p, a{0, true}, b{3, true};
                      p.Interp(a, b, 0.5f);
                      EXPECT_EQ(p.value(), 1);
                      IntParameter n, c{0, true}, d{-3, true};
                      n.Interp(c, d, 0.5f);
                      EXPECT_EQ(n.value(), -1); // toward zero, not down
                      p.Interp(a, b, 2);
                      EXPECT_EQ(p.value(), 6);
                  }},
        BlendCase{"PickHonoursLiveness",
                  [] {
                      Platform::Engine engine;
                      auto live = std::make_shared<Platform::Texture2D>(1, 1);
                      auto dead = std::make_shared<Platform::Texture2D>(1, 1);
                      // Destroying the object leaves the shared pointer itself non-null. A plain
                      // null test would therefore still accept this texture, which is what the
                      // `gone` parameter is there to detect.
                      Platform::Object::DestroyImmediate(dead);
                      TextureParameter p, a{live, true}, none{nullptr, true}, gone{dead, true};
                      // With one live side the factor has no say: the live texture wins from
                      // either position, even at 0 or 1 where the factor points fully at the other
                      // side.
                      for (float t : {0.0f, 0.7f, 1.0f}) {
                          p.Interp(a, none, t);
                          EXPECT_EQ(p.value(), live);
                          p.Interp(gone, a, t);
                          EXPECT_EQ(p.value(), live);
                      }
                      // With no live side the result is null, not the destroyed texture, although
                      // the factor of 0.9 favours the null side anyway. The live texture left in p
                      // by the loop must also be replaced.
                      p.Interp(gone, none, 0.9f);
                      EXPECT_EQ(p.value(), nullptr);
                      auto other = std::make_shared<Platform::Texture2D>(1, 1);
                      TextureParameter b{other, true};
                      // With both sides live the factor decides again, and 0.5 goes to the second
                      // texture, as with the bool rule.
                      p.Interp(a, b, 0.49f);
                      EXPECT_EQ(p.value(), live);
                      p.Interp(a, b, 0.5f);
                      EXPECT_EQ(p.value(), other);
                      // A curve uses the plain null test only.
                      auto curve = std::make_shared<Platform::AnimationCurve>();
                      AnimationCurveParameter c, ca{curve, true}, cb{nullptr, true};
                      // At 0.1 the half rule would pick the first side, but that one is null, so
                      // the curve on the second side is taken.
                      c.Interp(cb, ca, 0.1f);
                      EXPECT_EQ(c.value(), curve);
                  }},
        BlendCase{"TextureLerpKeepsLastUnfinishedPair",
                  [] {
                      auto t1 = std::make_shared<Platform::Texture2D>(1, 1);
                      auto t2 = std::make_shared<Platform::Texture2D>(1, 1);
                      auto t3 = std::make_shared<Platform::Texture2D>(1, 1);
                      TextureLerpParameter p, a{t1, true}, b{t2, true}, c{t3, true};
                      // An unfinished blend records both textures and the factor, so a reader can
                      // mix the two itself.
                      p.Interp(a, b, 0.25f);
                      EXPECT_EQ(p.from, t1);
                      EXPECT_EQ(p.to, t2);
                      // A finished blend sets the value to t3 and the factor to 1 but leaves the
                      // recorded pair alone. Code that reads from and to must therefore look at
                      // the factor or the value too: here the pair still names t1 and t2, and
                      // neither is the result.
                      p.Interp(b, c, 1.0f);
                      EXPECT_EQ(p.value(), t3);
                      EXPECT_FLOAT_EQ(p.interpValue, 1);
                      EXPECT_EQ(p.from, t1);
                      EXPECT_EQ(p.to, t2);
                  }},
        BlendCase{
            "GradientThreeKeysAgainstTwoCopiesTheThree",
            [] {
                // When the key counts differ, the three-key side is copied whole whatever the
                // factor is, so even at 0, where the result would normally equal `two`, the middle
                // key is the yellow one of `three`. The size is asserted first because the next
                // line indexes key 1.
                GradientParameter p, three{Gradient3(1, 0.5f), true}, two{std::make_shared<CachedGradient>(), true};
                for (float t : {0.0f, 1.0f}) {
                    p.Interp(two, three, t);
                    ASSERT_EQ(p.value()->colorKeys().size(), 3u);
                    EXPECT_EQ(p.value()->colorKeys()[1].color, (Color{1, 1, 0, 1}));
                }
            }},
        BlendCase{"GradientThreeKeysBlendKeyWise",
                  [] {
                      // With equal counts each key is blended with its counterpart, in time as
                      // well as in colour. The middle times 0.2 and 0.6 meet at 0.4, and the last
                      // key's blue goes from 0 and 1 to 0.5.
                      GradientParameter p, a{Gradient3(0, 0.2f), true}, b{Gradient3(1, 0.6f), true};
                      p.Interp(a, b, 0.5f);
                      ASSERT_EQ(p.value()->colorKeys().size(), 3u);
                      EXPECT_FLOAT_EQ(p.value()->colorKeys()[1].time, 0.4f);
                      EXPECT_FLOAT_EQ(p.value()->colorKeys()[2].color.b, 0.5f);
                      // Evaluating the gradient checks that the blended keys reached the object
                      // that does the sampling, and not just the cached key list.
                      EXPECT_FLOAT_EQ(p.value()->gradient().Evaluate(1).b, 0.5f);
                      // A copy owns its keys: the next blend does not reach it.
                      GradientParameter copy;
                      copy.SetValue(p);
                      p.Interp(a, b, 1.0f);
                      EXPECT_FLOAT_EQ(copy.value()->colorKeys()[2].color.b, 0.5f);
                      EXPECT_FLOAT_EQ(p.value()->colorKeys()[2].color.b, 1.0f);
                  }},
        BlendCase{"RangeBlendsValueInPlaceAndCopiesByContent", [] {
                      // The constructor takes the value, then the minimum, then the maximum. The
                      // two inputs use other limits than `own`, so it shows whose limits the
                      // result carries.
                      auto own = std::make_shared<RangeValue>(0.0f, -1.0f, 1.0f);
                      RangeParameter p{own, true};
                      RangeParameter a{std::make_shared<RangeValue>(2.0f, 0.0f, 5.0f), true};
                      RangeParameter b{std::make_shared<RangeValue>(4.0f, 0.0f, 5.0f), true};
                      // 2 + (4 - 2) * 1.5 = 5. Neither the factor is clamped, nor the result cut
                      // to the maximum of 1 that `own` was built with.
                      p.Interp(a, b, 1.5f);
                      // The blend writes into the existing object instead of swapping the pointer,
                      // so whoever else holds `own` sees the new value.
                      EXPECT_EQ(p.value(), own);
                      EXPECT_FLOAT_EQ(own->Value(), 5);
                      EXPECT_FLOAT_EQ(own->MinValue(), -1); // limits stay
                      // Setting the value also keeps the object, but unlike a blend it takes over
                      // the limits: the maximum becomes 5.
                      p.SetValue(a);
                      EXPECT_EQ(p.value(), own);
                      EXPECT_FLOAT_EQ(own->Value(), 2);
                      EXPECT_FLOAT_EQ(own->MaxValue(), 5);
                      // Integer arguments select the integer form of the range, while Value()
                      // still returns a float.
                      const RangeValue ints(1, 0, 5);
                      EXPECT_TRUE(ints.IsInt());
                      EXPECT_FLOAT_EQ(ints.Value(), 1.0f);
                  }}));

// A small platform component with two parameters, so that a merge can treat one that both profiles
// override next to one that a single side overrides.
class Bloom : public Platform::VolumeComponentOf<Bloom> {
public:
    // The constructor body runs after the member initialisers, so the pointers registered here
    // refer to finished parameters. They point into this very object.
    Bloom() { AddParameters({&intensity, &threshold}); }
    Platform::VolumeParam<float> intensity{0, true};
    Platform::VolumeParam<float> threshold{0, true};
};

class ProfileMerge : public testing::Test {
protected:
    // Makes a profile with one Bloom whose two values both equal `intensity`. `overrides` governs
    // the threshold alone, and it is set after Add so that nothing done while adding can replace
    // it.
    static std::shared_ptr<Platform::VolumeProfile> Profile(const std::string& name, float intensity, bool overrides) {
        auto p = std::make_shared<Platform::VolumeProfile>(name);
        auto bloom = p->Add<Bloom>(true);
        bloom->intensity.value = intensity;
        bloom->threshold.overrideState = overrides;
        bloom->threshold.value = intensity;
        return p;
    }
};

// A float class with a rule of its own, which the straight blend must leave to the virtual call.
class DoublingFloat : public FloatParameter {
public:
    using FloatParameter::FloatParameter;
    using FloatParameter::Interp;
    // Ignores the start and the factor, so a straight float blend is easy to tell apart: from 1 to
    // 4 at 0.5 it gives 2.5, this gives 8. Declaring this overload hides the inherited ones that
    // take parameters, hence the using declaration for Interp above.
    void Interp(float, float to, float) override { m_Value = 2 * to; }
};

// Checks that the non-virtual shortcut gives the same bits as the virtual rule. The factors go
// below 0 and above 1 so that a difference in clamping shows up. T must be exactly the value type
// of P, because its size decides how many bytes are compared.
template <class P, class T> void ExpectStraightBlendAsVirtual(T a, T b) {
    for (float t : {-1.0f, 0.0f, 0.3f, 0.5f, 1.0f, 1.5f}) {
        // On the heap, as components hold them (and out of reach of a false uninitialised-read warning).
        const auto from = std::make_unique<P>(a, true), to = std::make_unique<P>(b, true),
                   straight = std::make_unique<P>(), virtualOut = std::make_unique<P>(),
                   self = std::make_unique<P>(a, true);
        BlendParameter(*straight, *from, *to, t);
        virtualOut->Interp(*from, *to, t);
        // Comparing bytes is stricter than ==, which would treat 0.0f and -0.0f as equal.
        EXPECT_EQ(std::memcmp(&straight->value(), &virtualOut->value(), sizeof(T)), 0) << t;
        // Into `from` itself, as the stack blends.
        BlendParameter(*self, *self, *to, t);
        EXPECT_EQ(std::memcmp(&self->value(), &virtualOut->value(), sizeof(T)), 0) << t;
    }
}

TEST(StraightBlend, GivesWhatTheVirtualRuleGivesAndLeavesOtherClassesToIt) {
    ExpectStraightBlendAsVirtual<FloatParameter>(1.0f, -3.5f);
    ExpectStraightBlendAsVirtual<ColorParameter>(Color{0, 0.25f, 1, 1}, Color{1, 0.5f, -0.0f, 0.5f});
    ExpectStraightBlendAsVirtual<BoolParameter>(false, true);
    // The range crosses zero, so truncation is tried on both signs: at 0.3 the blend gives -1.3,
    // cut to -1, and at 0.5 it gives 2.5, cut to 2.
    ExpectStraightBlendAsVirtual<IntParameter>(-7, 12);
    const auto out = std::make_unique<DoublingFloat>(), from = std::make_unique<DoublingFloat>(1.0f, true),
               to = std::make_unique<DoublingFloat>(4.0f, true);
    // The subclass passes as a FloatParameter, so the shortcut has to go by the exact class. 2 * 4
    // = 8 proves that the override ran.
    BlendParameter(*out, *from, *to, 0.5f);
    EXPECT_EQ(out->value(), 8);
    const auto v = std::make_unique<Vector2Parameter>(),
               a = std::make_unique<Vector2Parameter>(Platform::Vector2{0, 0}, true),
               b = std::make_unique<Vector2Parameter>(Platform::Vector2{2, 4}, true);
    // A class outside the four compared above must still blend correctly through the same entry
    // point.
    BlendParameter(*v, *a, *b, 0.5f);
    EXPECT_EQ(v->value(), (Platform::Vector2{1, 2}));
}

TEST_F(ProfileMerge, SameNameLeavesTheValueAndOneSideCopiesIntoAPooledProfile) {
    auto a = Profile("A", 1, true);
    auto twin = Profile("A", 9, true);
    VolumeProfileParameter p;
    // Profiles are matched by name, not by pointer or content: the twin holds 9 instead of 1, yet
    // the parameter is not written and stays null.
    p.Interp(VolumeProfileParameter{a, true}, VolumeProfileParameter{twin, true}, 0.5f);
    EXPECT_EQ(p.value(), nullptr);

    // With one side null the other is copied in full, so the intensity is 1 and not a tenth of it.
    // The copy is a separate, recyclable profile, which keeps later blends from writing into `a`.
    p.Interp(VolumeProfileParameter{nullptr, true}, VolumeProfileParameter{a, true}, 0.1f);
    ASSERT_NE(p.value(), nullptr);
    EXPECT_NE(p.value(), a);
    EXPECT_TRUE(PostProcessProfilePool::IsRecyclable(p.value()));
    EXPECT_FLOAT_EQ(p.value()->GetComponent<Bloom>()->intensity.value, 1);
}

TEST_F(ProfileMerge, BlendsThroughTheParameterRuleAndDropsOneSidedOverrides) {
    auto from = Profile("From", 0, false); // threshold not overridden in from
    auto to = Profile("To", 10, true);
    VolumeProfileParameter p;
    // Intensity is overridden on both sides and blends to 0 + 10 * 0.25 = 2.5. The threshold is
    // overridden in `to` alone, and the merged profile drops that flag.
    p.Interp(VolumeProfileParameter{from, true}, VolumeProfileParameter{to, true}, 0.25f);
    auto bloom = p.value()->GetComponent<Bloom>();
    ASSERT_NE(bloom, nullptr);
    EXPECT_FLOAT_EQ(bloom->intensity.value, 2.5f);
    EXPECT_TRUE(bloom->intensity.overrideState);
    EXPECT_FALSE(bloom->threshold.overrideState);
    EXPECT_EQ(from->GetComponent<Bloom>()->intensity.value, 0); // inputs untouched
}

TEST(SerializableDictionaryTest, UnequalListsRaiseAndLeaveItEmpty) {
    DictionaryOfIntAndString d;
    d[1] = "one";
    // Fills the key and value lists from the map, one entry each; the extra value then makes the
    // counts 1 and 2.
    d.OnBeforeSerialize();
    d._values.push_back("extra");
    try {
        d.OnAfterDeserialize();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "there are 1 keys and 2 values after deserialization. Make sure that both key and "
                               "value types are serializable.");
    }
    // The entry present before the call is gone too: a failed load does not fall back to the old
    // content.
    EXPECT_TRUE(d.empty());
    // The lists survive the failed call, so once the counts agree again the same object can be
    // loaded without serialising anew.
    d._values.pop_back();
    d.OnAfterDeserialize();
    EXPECT_EQ(d.at(1), "one");
}

} // namespace
