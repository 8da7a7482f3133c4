// The components' copy and override against the parameters' own virtual rules, over the library's real class of
// every kind: the typed path must give the same flags and values to the bit, including picks among missing,
// live and destroyed references and factors outside [0, 1].
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "time-of-day/environment/lighting/tests/LightingFixture.h"
#include "time-of-day/volume/VolumeProfile.h"
#include "time-of-day/weather/CloudComponents.h"
#include "time-of-day/weather/LightningComponents.h"
#include "time-of-day/weather/PrecipitationComponents.h"

namespace LightingTests {
namespace {

using namespace Elvora;

// References the picks choose among: missing, two live ones and a destroyed one of each reference class.
struct References {
    // Any indexes with a modulo of the size, so items must be filled before the first pick. The
    // returned reference points into the vector, and null is one of its possible targets.
    template <class T> struct Set {
        std::vector<std::shared_ptr<T>> items;
        const std::shared_ptr<T>& Any(std::mt19937& rng) { return items[rng() % items.size()]; }
    };
    References() {
        // Puts null at index 0 and n live textures behind it, so textures(3) gives four items and
        // index 3 is the last texture.
        auto textures = [](int n) {
            std::vector<std::shared_ptr<Platform::Texture>> out{nullptr};
            for (int i = 0; i < n; ++i)
                out.push_back(std::make_shared<Platform::Texture2D>(1, 1));
            return out;
        };
        texture.items = textures(3);
        cubemap.items = {nullptr, std::make_shared<Platform::Cubemap>(), std::make_shared<Platform::Cubemap>(),
                         std::make_shared<Platform::Cubemap>()};
        object.items = {nullptr, Platform::SceneObject::Create("a"), Platform::SceneObject::Create("b"),
                        Platform::SceneObject::Create("c")};
        curve.items = {nullptr, std::make_shared<Platform::AnimationCurve>(),
                       std::make_shared<Platform::AnimationCurve>()};
        gradient.items = {nullptr, std::make_shared<Platform::Gradient>(), std::make_shared<Platform::Gradient>()};
        // Destroying the object leaves the shared pointer in the set non-null, so index 3 is a
        // reference that exists but whose object is gone, a different case from the null at index
        // 0. Curves and gradients have only three items, null and two live ones.
        Platform::Object::DestroyImmediate(texture.items[3]);
        Platform::Object::DestroyImmediate(cubemap.items[3]);
        Platform::Object::DestroyImmediate(object.items[3]);
    }
    Set<Platform::Texture> texture;
    Set<Platform::Cubemap> cubemap;
    Set<Platform::SceneObject> object;
    Set<Platform::AnimationCurve> curve;
    Set<Platform::Gradient> gradient;
};

// The distribution is built anew for each call, so the generator is the only state that carries
// over from one draw to the next.
float Any(std::mt19937& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// A value for the parameter by its class (classes with no value drawn here keep theirs), and a random flag.
void Fill(VolumeParameter& p, std::mt19937& rng, References& refs) {
    // The flag is on in about three draws out of four, so most parameters take part in an override
    // while the skipped path is still met regularly.
    p.SetOverrideState(rng() % 4 != 0);
    auto vec = [&] { return Any(rng, -5, 5); };
    // The first matching class takes the value. For integers the draw is cast to int before 100 is
    // taken off, because the generator's result is unsigned: 0 to 200 becomes -100 to 100 instead
    // of wrapping round. The braced lists evaluate their draws from left to right, which keeps a
    // run repeatable. One Vector3 in about five is exactly zero, a value the random components
    // would hardly ever give.
    if (auto* f = dynamic_cast<FloatParameter*>(&p))
        f->SetValue(Any(rng, -100, 100));
    else if (auto* c = dynamic_cast<ColorParameter*>(&p))
        c->SetValue({Any(rng, 0, 2), Any(rng, 0, 1), Any(rng, 0, 1), Any(rng, 0, 1)});
    else if (auto* b = dynamic_cast<BoolParameter*>(&p))
        b->SetValue(rng() % 2 == 0);
    else if (auto* i = dynamic_cast<IntParameter*>(&p))
        i->SetValue(static_cast<int>(rng() % 201) - 100);
    else if (auto* v2 = dynamic_cast<Vector2Parameter*>(&p))
        v2->SetValue({vec(), vec()});
    else if (auto* v3 = dynamic_cast<Vector3Parameter*>(&p))
        v3->SetValue(rng() % 5 == 0 ? Platform::Vector3{0, 0, 0} : Platform::Vector3{vec(), vec(), vec()});
    else if (auto* v4 = dynamic_cast<Vector4Parameter*>(&p))
        v4->SetValue({vec(), vec(), vec(), vec()});
    else if (auto* q = dynamic_cast<QuaternionParameter*>(&p))
        q->SetValue({vec(), vec(), vec(), vec()});
    else if (auto* r = dynamic_cast<RangeParameter*>(&p))
        r->value()->InitData(Any(rng, -10, 10), -10, 10, false);
    else if (auto* tl = dynamic_cast<TextureLerpParameter*>(&p))
        tl->SetValue(refs.texture.Any(rng));
    else if (auto* t = dynamic_cast<TextureParameter*>(&p))
        t->SetValue(refs.texture.Any(rng));
    else if (auto* cube = dynamic_cast<CubemapParameter*>(&p))
        cube->SetValue(refs.cubemap.Any(rng));
    else if (auto* o = dynamic_cast<SceneObjectParameter*>(&p))
        o->SetValue(refs.object.Any(rng));
    else if (auto* curve = dynamic_cast<AnimationCurveParameter*>(&p))
        curve->SetValue(refs.curve.Any(rng));
    else if (auto* g = dynamic_cast<LegacyGradientParameter*>(&p))
        g->SetValue(refs.gradient.Any(rng));
}

// Copies the bytes, since reading a float through an integer pointer is undefined. Comparing the
// patterns is stricter than ==: 0.0f and -0.0f are equal as floats but differ here, and a NaN
// matches another of the same pattern.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Flag and value equal to the bit (references by identity; ranges and gradients by content, since each
// parameter owns its own).
::testing::AssertionResult Same(const VolumeParameter& a, const VolumeParameter& b) {
    if (a.overrideState() != b.overrideState())
        return ::testing::AssertionFailure() << "override flags differ";
    // Only a is tested for its class; b is cast without a check. Both must therefore be the same
    // parameter of two components of one kind, as ExpectSame pairs them.
    if (const auto* ra = dynamic_cast<const RangeParameter*>(&a)) {
        const auto& x = *ra->value();
        const auto& y = *static_cast<const RangeParameter&>(b).value();
        if (Bits(x.Value()) != Bits(y.Value()) || Bits(x.MinValue()) != Bits(y.MinValue()) ||
            Bits(x.MaxValue()) != Bits(y.MaxValue()) || x.IsInt() != y.IsInt() || !(x == y))
            return ::testing::AssertionFailure() << "ranges differ: " << x.Value() << " / " << y.Value();
        return ::testing::AssertionSuccess();
    }
    if (const auto* ga = dynamic_cast<const GradientParameter*>(&a)) {
        if (!(*ga->value() == *static_cast<const GradientParameter&>(b).value()))
            return ::testing::AssertionFailure() << "gradients differ";
        return ::testing::AssertionSuccess();
    }
    // Unlike the two cases above, a match does not return here: the pair and its weight are extra
    // state, and the value itself still has to pass the hash comparison below.
    if (const auto* ta = dynamic_cast<const TextureLerpParameter*>(&a)) {
        const auto& tb = static_cast<const TextureLerpParameter&>(b);
        if (ta->from != tb.from || ta->to != tb.to || Bits(ta->interpValue) != Bits(tb.interpValue))
            return ::testing::AssertionFailure() << "cross-fade pairs differ";
    }
    if (a.GetHashCode() != b.GetHashCode())
        return ::testing::AssertionFailure() << a.ToString() << " against " << b.ToString();
    return ::testing::AssertionSuccess();
}

// The stated rules, one virtual call per parameter.
void GeneralCopy(const VolumeComponent& from, VolumeComponent& into) {
    // The loop runs over the source's parameters and indexes the target with the same number, so
    // both must be of one kind. The value is copied even when the override flag is off.
    for (std::size_t i = 0; i < from.parameters().size(); ++i) {
        into.parameters()[i]->SetOverrideState(from.parameters()[i]->overrideState());
        into.parameters()[i]->SetValue(*from.parameters()[i]);
    }
}
void GeneralOverride(const VolumeComponent& from, VolumeComponent& into, float t) {
    for (std::size_t i = 0; i < from.parameters().size(); ++i) {
        auto& p = *into.parameters()[i];
        // The flag is taken over in either case, but the value moves only when the source
        // overrides. A source with its flag off therefore clears the target's flag and leaves its
        // value as it was.
        p.SetOverrideState(from.parameters()[i]->overrideState());
        // The target is both the start of the blend and its destination, so each call continues
        // from the value the previous one left.
        if (from.parameters()[i]->overrideState())
            p.Interp(p, *from.parameters()[i], t);
    }
}

class ComponentBlendTest : public LightingFixture {
protected:
    void SetUp() override {
        LightingFixture::SetUp();
        // Make finds its types by kind number through the component utility, so the weather kinds
        // have to be registered before the test loops over all kinds.
        RegisterCloudComponents();
        RegisterPrecipitationComponents();
        RegisterLightningComponents();
        VolumeComponentUtility::InitCompEnumDict();
    }
    std::shared_ptr<VolumeComponent> Make(int kind) {
        return VolumeComponentUtility::Create(VolumeComponentUtility::GetTypeByCompIndex(kind));
    }
    void ExpectSame(const VolumeComponent& a, const VolumeComponent& b, int kind, const std::string& step) {
        // A failed ASSERT leaves only this helper, not the test that called it. It stops the loop
        // below from indexing past the shorter list.
        ASSERT_EQ(a.parameters().size(), b.parameters().size());
        for (std::size_t i = 0; i < a.parameters().size(); ++i)
            EXPECT_TRUE(Same(*a.parameters()[i], *b.parameters()[i]))
                << VolumeComponent::KindName(kind) << " parameter " << i << " after " << step;
    }

    // As a member it is constructed before SetUp runs and destroyed after TearDown, so it is there
    // for the whole test body.
    Platform::Engine engine;
};

TEST_F(ComponentBlendTest, CopyAndOverrideGiveWhatTheVirtualRulesGiveForEveryRealKind) {
    References refs;
    // The fixed seed makes failures repeatable. All kinds draw from this one generator, so a new
    // kind or parameter shifts every value drawn after it.
    std::mt19937 rng(69);
    // 0.5 and 0.49 lie on the two sides of the halfway point, where a rule that picks one
    // reference instead of blending can change its answer.
    const float factors[] = {0.0f, 0.3f, 0.5f, 0.49f, 1.0f, 1.5f, -0.25f};
    for (int kind = 0; kind < VolumeComponent::kKindCount; ++kind) {
        // These two live through all six rounds: typed goes through the component's own DeepCopy
        // and Override, general through the helpers above. Each round makes 9 comparisons (one
        // copy, seven factors, one factor list), 54 for a kind.
        auto typed = Make(kind), general = Make(kind);
        ASSERT_TRUE(typed && general) << VolumeComponent::KindName(kind);
        for (int round = 0; round < 6; ++round) {
            auto base = Make(kind), top = Make(kind);
            for (auto* p : base->parameters())
                Fill(*p, rng, refs);
            for (auto* p : top->parameters())
                Fill(*p, rng, refs);
            base->DeepCopy(*typed);
            GeneralCopy(*base, *general);
            ExpectSame(*typed, *general, kind, "a copy");
            for (float t : factors) {
                // Neither target is reset between factors, so the override at 0.3 starts from the
                // result at 0.0, and a difference in an early step can show in later ones too.
                top->Override(*typed, t);
                GeneralOverride(*top, *general, t);
                ExpectSame(*typed, *general, kind, "an override at " + std::to_string(t));
            }
            // The list needs one factor for each parameter. With 0.75 everywhere it must match the
            // helper's single factor of 0.75.
            const std::vector<float> perParameter(top->parameters().size(), 0.75f);
            top->Override(*typed, perParameter);
            GeneralOverride(*top, *general, 0.75f);
            ExpectSame(*typed, *general, kind, "an override by factor list");
        }
    }
}

} // namespace
} // namespace LightingTests
