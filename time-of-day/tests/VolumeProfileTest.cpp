/*
 * Checks how a volume profile keeps at most one component per kind in numbered slots, and how
 * whole profiles are copied, blended, stacked and serialised. Kinds are looked up through the type
 * registry, so the fixture registers the test components before each test. A component that leaves
 * its slot is parked in a pool under the same kind number and reset when it is added again. Values
 * and override flags are checked separately, since several operations treat them differently. In
 * these components the first parameter defaults to the kind number, which lets a reset or default
 * value be recognised.
 */
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/reflection/TypeRegistry.h"
#include "time-of-day/tests/TestComponents.h"
#include "time-of-day/volume/VolumeProfile.h"

using namespace Elvora;
using TimeOfDayTests::TestComponent;

namespace {

class VolumeProfileTest : public testing::Test {
protected:
    void SetUp() override { TimeOfDayTests::RegisterTestComponents(); }
    // Reads the first parameter of the component in slot `kind`. The cast is unchecked, so the
    // slot must be filled and that first parameter must be a FloatParameter.
    static float ValueOf(const VolumeProfile& p, int kind) {
        return static_cast<FloatParameter*>(p.Components[kind]->parameters()[0])->value();
    }
    // Lists the filled slots in ascending order, so the expected lists in the tests do not depend
    // on the order in which components were added.
    static std::vector<int> Kinds(const VolumeProfile& p) {
        std::vector<int> kinds;
        for (int k = 0; k < VolumeComponent::kKindCount; ++k)
            if (p.Has(k))
                kinds.push_back(k);
        return kinds;
    }
};

TEST_F(VolumeProfileTest, ClassesAndParameterListsAreDescribedInDeclarationOrder) {
    const auto* type = Platform::Reflection::TypeRegistry::Find("Elvora.FogComponent");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->IsSubclassOf(Platform::Reflection::TypeOf<VolumeComponent>()));
    std::vector<std::string> names;
    for (const auto& f : type->Fields())
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"value", "tint", "flag", "count"}));
    // Comparing addresses works because a class has one type object in the registry.
    EXPECT_EQ(type->Fields()[1].type, &Platform::Reflection::TypeOf<ColorParameter>());
    EXPECT_EQ(VolumeComponentUtility::CompTypeToEnumIndex(type), 1);
    EXPECT_EQ(VolumeComponentUtility::GetTypeByCompIndex(7),
              Platform::Reflection::TypeRegistry::Find("Elvora.SkyComponent"));
    // The component's parameters follow the same list, built when it is enabled.
    auto fog = VolumeComponentUtility::Create(type);
    auto* typed = static_cast<TestComponent<1>*>(fog.get());
    // The list must point at the members of this very instance, in declaration order. Code that
    // uses an index, such as a list of blend factors, relies on that order.
    EXPECT_EQ(fog->parameters(),
              (std::vector<VolumeParameter*>{&typed->value, &typed->tint, &typed->flag, &typed->count}));
    EXPECT_FALSE(VolumeComponentUtility::GetAllTypesDerivedFrom<VolumeComponent>().empty());
}

TEST_F(VolumeProfileTest, UnregisteredClassAndOutOfRangeKindLogTheirErrors) {
    Platform::LogCapture log;
    EXPECT_EQ(VolumeComponentUtility::CompTypeToEnumIndex(&Platform::Reflection::TypeOf<FloatParameter>()), 0);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Fail to get index of Elvora.FloatParameter"));
    // 22 lies past the last slot: the lookup logs and returns null, and Add returns null as well
    // without filling a slot.
    EXPECT_EQ(VolumeComponentUtility::GetTypeByCompIndex(22), nullptr);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "VolumeComponent index 22 超出数组长度。"));
    VolumeProfile p;
    EXPECT_EQ(p.Add(22, true), nullptr);
    EXPECT_EQ(p.GetValidCompsCount(), 0);
}

TEST_F(VolumeProfileTest, AddOnAnOccupiedKindRaisesAndLeavesTheProfile) {
    VolumeProfile p;
    auto fog = p.Add(1, true);
    // 3 differs from the default of 1, so a component that was replaced or reset by the refused
    // Add would be noticed.
    static_cast<TestComponent<1>*>(fog.get())->value.SetValue(3.0f);
    // The inner catch checks the message and rethrows, so that the outer macro can still check the
    // exception type.
    EXPECT_THROW(
        {
            try {
                p.Add(1, false);
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "Component already exists in the volume");
                throw;
            }
        },
        std::logic_error);
    EXPECT_EQ(p.Components[1], fog);
    EXPECT_FLOAT_EQ(ValueOf(p, 1), 3);
    // The second Add asked for flags that are off; the flag still being on shows that it failed
    // before touching the component.
    EXPECT_TRUE(fog->parameters()[0]->overrideState());
}

TEST_F(VolumeProfileTest, RemoveParksTheComponentAndAddTakesItBackReset) {
    VolumeProfile p;
    auto sky = p.Add(7, true);
    static_cast<TestComponent<7>*>(sky.get())->value.SetValue(99.0f);
    // Cleared by hand after the setup, so that the flag seen below can come from Remove alone.
    p.isDirty = false;
    p.Remove(7);
    EXPECT_TRUE(p.isDirty);
    EXPECT_FALSE(p.Has(7));
    EXPECT_EQ(p._componentPool[7], sky);
    // The parked object itself comes back, with its value reset from 99 to the default 7 and its
    // flags taken from the new argument. Its pool slot is emptied, so it is not in use and in the
    // pool at once.
    auto again = p.Add(7, false);
    EXPECT_EQ(again, sky);
    EXPECT_FLOAT_EQ(ValueOf(p, 7), 7);
    for (auto* param : again->parameters())
        EXPECT_FALSE(param->overrideState());
    EXPECT_EQ(p._componentPool[7], nullptr);
    std::shared_ptr<TestComponent<7>> typed;
    EXPECT_TRUE(p.TryGet(7, typed));
    std::shared_ptr<TestComponent<1>> wrong;
    // An empty slot gives false whatever the requested class is, while a filled slot of another
    // class throws.
    EXPECT_FALSE(p.TryGet(1, wrong));
    EXPECT_THROW(p.TryGet(7, wrong), std::bad_cast);
}

TEST_F(VolumeProfileTest, DeepCopyGivesExactlyTheSourceKindsAsOwnObjects) {
    VolumeProfile source, target;
    source.ProfileId = 5;
    source.ProfileName = "storm";
    source.Identify = "a";
    source.Add(1, true);
    source.Add(7, true)->parameters()[0]->SetOverrideState(false);
    static_cast<TestComponent<7>*>(source.Components[7].get())->value.SetValue(70.0f);
    target.Add(7, true);
    auto ten = target.Add(10, true);
    // The argument is the destination. Kind 1 is added to it, kind 7 takes the source's value and
    // flag, and kind 10, which the source lacks, is parked in the pool instead of being destroyed.
    source.DeepCopy(target);
    EXPECT_EQ(Kinds(target), (std::vector<int>{1, 7}));
    EXPECT_EQ(target._componentPool[10], ten);
    EXPECT_NE(target.Components[7], source.Components[7]);
    EXPECT_FLOAT_EQ(ValueOf(target, 7), 70);
    EXPECT_FALSE(target.Components[7]->parameters()[0]->overrideState());
    EXPECT_EQ(target.ProfileId, 5);
    EXPECT_EQ(target.ProfileName, "storm");
    // The id and the name are copied, but this field keeps what the target had.
    EXPECT_EQ(target.Identify, "");
    // Changing the source afterwards proves that the target holds its own parameters.
    static_cast<TestComponent<7>*>(source.Components[7].get())->value.SetValue(1.0f);
    EXPECT_FLOAT_EQ(ValueOf(target, 7), 70);
}

TEST_F(VolumeProfileTest, LerpBlendsAOneSidedKindFromItsDefaults) {
    VolumeProfile from, to, result;
    auto rain = to.Add(6, true);
    auto* typed = static_cast<TestComponent<6>*>(rain.get());
    typed->value.SetValue(10.0f);
    typed->count.SetOverrideState(false);
    typed->count.SetValue(8);
    // A kind that neither input has must disappear from the result.
    result.Add(3, true);
    VolumeProfileUtility::Lerp(&from, &to, 0.25f, result);
    EXPECT_EQ(Kinds(result), (std::vector<int>{6}));
    // Rain is missing from `from`, so its defaults stand in as the start: 6 + (10 - 6) * 0.25 = 7.
    EXPECT_FLOAT_EQ(ValueOf(result, 6), 6 + (10 - 6) * 0.25f);
    auto* out = static_cast<TestComponent<6>*>(result.Components[6].get());
    // The count of 8 is not overridden, so it does not take part; the result holds the default 0
    // with its flag off.
    EXPECT_EQ(out->count.value(), 0);
    EXPECT_FALSE(out->count.overrideState());

    Platform::LogCapture log;
    // A null input is logged and the result keeps the kind from the previous blend.
    VolumeProfileUtility::Lerp(nullptr, &to, 0.5f, result);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, VolumeProfileUtility::kFailLerp));
    EXPECT_EQ(Kinds(result), (std::vector<int>{6}));
}

TEST_F(VolumeProfileTest, OverrideWithAShortFactorListLeavesTheStateUntouched) {
    VolumeProfile a, b;
    auto from = a.Add(1, true);
    auto state = b.Add(1, true);
    static_cast<TestComponent<1>*>(from.get())->value.SetValue(100.0f);
    state->parameters()[2]->SetOverrideState(false);
    Platform::LogCapture log;
    // Three factors for four parameters: the call is refused before any write, so not even the
    // parameters that have a factor change.
    from->Override(*state, std::vector<float>{1, 1, 1});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, VolumeComponent::kInterpCountMismatch));
    EXPECT_FLOAT_EQ(ValueOf(b, 1), 1);
    EXPECT_FALSE(state->parameters()[2]->overrideState());
    // The state is the start of the blend and also receives it: 1 + (100 - 1) * 0.5 = 50.5. The
    // flag that was off is switched on by the overriding component.
    from->Override(*state, std::vector<float>{0.5f, 1, 1, 1});
    EXPECT_FLOAT_EQ(ValueOf(b, 1), 50.5f);
    EXPECT_TRUE(state->parameters()[2]->overrideState());
}

TEST_F(VolumeProfileTest, StackingKeepsValuesOfParametersNotOverriddenButDropsTheirFlag) {
    VolumeProfile base, top;
    static_cast<TestComponent<4>*>(base.Add(4, true).get())->count.SetValue(5);
    auto upper = static_cast<TestComponent<4>*>(top.Add(4, true).get());
    upper->value.SetValue(20.0f);
    upper->count.SetOverrideState(false);
    upper->count.SetValue(9);
    top.Add(9, true);
    // The upper profile comes first and the second argument is modified. The value is overridden
    // above and becomes 20, while the count is not, so the 5 below it survives instead of the 9,
    // but with its flag off. Kind 9 exists just in the upper profile and is added.
    VolumeProfileUtility::Override(&top, &base, 1.0f);
    auto* out = static_cast<TestComponent<4>*>(base.Components[4].get());
    EXPECT_FLOAT_EQ(out->value.value(), 20);
    EXPECT_EQ(out->count.value(), 5);
    EXPECT_FALSE(out->count.overrideState());
    EXPECT_EQ(Kinds(base), (std::vector<int>{4, 9}));
}

TEST_F(VolumeProfileTest, SerializationListsKindsInOrderAndRestoresSlotsFromAnyOrder) {
    VolumeProfile p;
    auto twelve = p.Add(12, true);
    auto three = p.Add(3, true);
    p.OnBeforeSerialize();
    // Kind 12 was added first, yet the list follows the kind numbers.
    EXPECT_EQ(p.components, (std::vector<std::shared_ptr<VolumeComponent>>{three, twelve}));
    VolumeProfile loaded;
    loaded.components = {twelve, three};
    // Slots are found from each component's class, not from its place in the list, so a reversed
    // list loads the same.
    loaded.OnAfterDeserialize();
    EXPECT_EQ(loaded.Components[3], three);
    EXPECT_EQ(loaded.Components[12], twelve);
    EXPECT_EQ(loaded.GetValidCompsCount(), 2);
}

} // namespace
