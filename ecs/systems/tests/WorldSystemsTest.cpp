// The world's system registry: lookup by type and base type, the base passing on at destruction, priority and
// creation order, automatic creation from the loaded modules, the auto-update list and refused constructions.
#include <gtest/gtest.h>

#include "ecs/systems/tests/SystemTestSupport.h"

namespace ECS {
namespace {
using namespace ECS::testing;
using Platform::Reflection::TypeOf;

using WorldSystemsTest = SystemTest;

// BaseSystem's entry goes to the first derived system created and, when that one is destroyed, to
// a derived system still registered.
TEST_F(WorldSystemsTest, TypeAndBaseTypeGiveTheRegisteredSystemAndTheBasePassesOnDestroy) {
    auto* one = world->CreateSystem<DerivedOne>();
    auto* two = world->CreateSystem<DerivedTwo>();
    EXPECT_EQ(world->CreateSystem<DerivedOne>(), one);
    // Asking for the base finds the existing entry, so no plain BaseSystem is made and the count
    // below stays at 2.
    EXPECT_EQ(world->CreateSystem(TypeOf<BaseSystem>()), one); // the first under a base keeps it
    EXPECT_EQ(world->allSystems().size(), 2u);

    world->DestroySystem(one);
    EXPECT_EQ(world->GetExistingSystem(TypeOf<BaseSystem>()), two);
    EXPECT_EQ(world->GetExistingSystem(TypeOf<DerivedOne>()), nullptr);
    EXPECT_EQ(world->allSystems(), std::vector<SystemBase*>{two});
    world->DestroySystem(one); // no longer known: nothing
    // Destroying by base type resolves through the passed-on entry, so this removes two.
    world->DestroySystem<BaseSystem>();
    EXPECT_TRUE(world->allSystems().empty());
}

TEST_F(WorldSystemsTest, PriorityThenCreationOrder) {
    auto* a = world->CreateSystem<PlainSystem>();
    auto* b = world->CreateSystem<FlagSystem>();
    auto* high = world->CreateSystem<HighPriority>();
    // HighPriority is created last but comes first with its priority of 10; the other two tie and
    // keep their order of creation.
    EXPECT_EQ(world->allSystems(), (std::vector<SystemBase*>{high, a, b}));
    EXPECT_LT(a->SystemCreatedOrder(), b->SystemCreatedOrder());
    EXPECT_EQ(World::CompareSystemUpate(a, a), 0);
}

TEST_F(WorldSystemsTest, ConstructionFromArgumentsAndItsRefusals) {
    auto* s = world->CreateSystem<ArgSystem>(7);
    EXPECT_EQ(s->value, 7);
    world->DestroySystem(s);
    // The registry holds one constructor for ArgSystem, taking an int: no arguments find no match,
    // and a string is not converted to one.
    EXPECT_THROW(world->CreateSystem<ArgSystem>(), Platform::Reflection::MissingMemberException);
    EXPECT_THROW(world->CreateSystem<ArgSystem>(std::string("7")), Platform::Reflection::MissingMemberException);
    // NotASystem has a registered constructor, so the refusal comes from its not deriving from
    // SystemBase.
    EXPECT_THROW(world->CreateSystem(TypeOf<NotASystem>()), std::invalid_argument);
    EXPECT_THROW(world->CreateSystem(TypeOf<AbstractAuto>()), Platform::Reflection::MissingMemberException);
    EXPECT_TRUE(world->allSystems().empty());
}

TEST_F(WorldSystemsTest, AutoCreateFollowsTheAttributesAndDestroyedSystemsAreUpdatedNoMore) {
    world->AutoCreateSystems();
    auto* updated = dynamic_cast<AutoUpdated*>(world->GetExistingSystem(TypeOf<AutoUpdated>()));
    auto* created = dynamic_cast<AutoCreated*>(world->GetExistingSystem(TypeOf<AutoCreated>()));
    ASSERT_TRUE(updated && created);
    // AbstractAuto carries AutoCreateAttribute but is abstract, while OrderA is constructible but
    // lacks the attribute; both must be passed over.
    EXPECT_EQ(world->GetExistingSystem(TypeOf<AbstractAuto>()), nullptr);
    EXPECT_EQ(world->GetExistingSystem(TypeOf<OrderA>()), nullptr);
    EXPECT_TRUE(updated->IsAlwaysUpdateSystem());
    EXPECT_FALSE(created->IsAlwaysUpdateSystem());
    EXPECT_EQ(world->autoUpdateSystems(), std::vector<SystemBase*>{updated});

    auto* group = world->CreateSystem<TestGroup>();
    auto* other = world->CreateSystem<OtherGroup>();
    const auto* children = world->GetChildSystemInGroup(*group);
    ASSERT_NE(children, nullptr);
    // The list follows the registration order in RegisterTestSystems; by name AutoCreated would
    // come first.
    EXPECT_EQ(*children,
              (std::vector<const Platform::Reflection::Type*>{&TypeOf<AutoUpdated>(), &TypeOf<AutoCreated>()}));
    // No type names OtherGroup in an UpdateInGroupAttribute, and that gives null rather than an
    // empty list, so callers must check the pointer.
    EXPECT_EQ(world->GetChildSystemInGroup(*other), nullptr);

    world->UpdateSystems(1);
    EXPECT_EQ(updated->onUpdate, 1);
    EXPECT_EQ(created->onUpdate, 0);
    world->DestroySystem(updated);
    EXPECT_TRUE(world->autoUpdateSystems().empty());
    world->UpdateSystems(2);
    EXPECT_EQ(updated->onUpdate, 1);
}

TEST_F(WorldSystemsTest, AnInstanceIsRegisteredOnceAndAutoUpdatedWhenAsked) {
    auto* given = world->CreateSystem(std::make_unique<PlainSystem>(), true);
    // A second instance of a registered type is not taken: the call returns the first, and the
    // auto-update list still has one entry.
    EXPECT_EQ(world->CreateSystem(std::make_unique<PlainSystem>(), true), given);
    EXPECT_EQ(world->autoUpdateSystems(), std::vector<SystemBase*>{given});
    EXPECT_EQ(world->CreateSystem<PlainSystem>(), given);
}

} // namespace
} // namespace ECS
