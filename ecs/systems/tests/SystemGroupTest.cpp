// System groups: creation callbacks, the order by name and by UpdateBefore/UpdateAfter, cycles, refused
// children, batch sorting, a sort that fails, errors of children, destruction, and the heap under the sort.
#include <gtest/gtest.h>

#include <random>

#include "ecs/systems/tests/SystemTestSupport.h"

namespace ECS {
namespace {
using namespace ECS::testing;
using Platform::Reflection::TypeOf;

class SystemGroupTest : public SystemTest {
protected:
    // The braced list creates the systems from left to right, all before the first is added. The
    // result keeps the order of the template arguments, so added[i] names the same system however
    // the group sorts its own list.
    template <class... S> std::vector<SystemBase*> Add(SystemGroup* group, bool reSort) {
        std::vector<SystemBase*> added{world->CreateSystem<S>()...};
        for (SystemBase* s : added)
            group->AddSystemToUpdateList(s, reSort);
        return added;
    }
};

TEST_F(SystemGroupTest, ChildrenByNameThenByTheirAttributes) {
    auto* group = world->CreateSystem<TestGroup>();
    auto added = Add<NameY, OrderB, NameX, OrderA, OrderC, NameZ>(group, true);
    // By name alone OrderA would lead the last three. It has to wait for OrderC, and OrderB for
    // OrderA, so OrderC is the first of them free to be placed.
    group->SortSystemUpdateList();
    // NameZ's UpdateBefore of itself has no effect; its UpdateBefore(OrderA) counts. C before A before B.
    std::vector<std::string> names;
    for (SystemBase* s : group->Systems())
        names.push_back(s->GetType().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"NameX", "NameY", "NameZ", "OrderC", "OrderA", "OrderB"}));
    EXPECT_FALSE(group->sortDirty());
}

TEST_F(SystemGroupTest, NameOrderWhateverTheInsertionAndInsertionOrderWithoutReSort) {
    auto* sorted = world->CreateSystem<TestGroup>();
    Add<NameY, NameX>(sorted, true);
    sorted->Update(1); // the group's update sorts first
    EXPECT_EQ(sorted->Systems()[0]->GetType().Name(), "NameX");
    auto* kept = world->CreateSystem<OtherGroup>();
    auto added = Add<NameZ>(kept, false);
    kept->AddSystemToUpdateList(sorted->Systems()[1], false);
    kept->AddSystemToUpdateList(sorted->Systems()[0], false);
    kept->AddSystemToUpdateList(sorted->Systems()[0], true); // already there: ignored, no re-sort
    // The list is Z, Y, X, the reverse of name order. Had the ignored add above marked it dirty,
    // this call would turn it into X, Y, Z.
    kept->SortSystemUpdateList();
    EXPECT_EQ(kept->Systems(), (std::vector<SystemBase*>{added[0], sorted->Systems()[1], sorted->Systems()[0]}));
}

TEST_F(SystemGroupTest, RefusedChildren) {
    auto* group = world->CreateSystem<TestGroup>();
    // Null is passed over without an exception, unlike the group itself on the next line.
    group->AddSystemToUpdateList(nullptr, true);
    EXPECT_THROW(group->AddSystemToUpdateList(group, true), std::invalid_argument);
    // Refused without an exception: the system is created, but the list stays empty.
    group->AddSystemToUpdateList(world->CreateSystem<SlowSystem>(), true);
    EXPECT_TRUE(group->Systems().empty());
    try {
        // The check above fixes the exception type; this second attempt is there to read its text.
        group->AddSystemToUpdateList(group, true);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Can't add EcsTest.TestGroup to its own update list");
    }
}

TEST_F(SystemGroupTest, ACycleIsDroppedWithAnErrorNamingItsSystems) {
    auto* group = world->CreateSystem<TestGroup>();
    auto added = Add<CycleOne, NameX, CycleTwo>(group, true);
    group->SortSystemUpdateList();
    // Both members of the cycle leave the list, and the system outside it is kept.
    EXPECT_EQ(group->Systems(), std::vector<SystemBase*>{added[1]});
    EXPECT_EQ(WaitForLog(SystemGroup::kCycle), std::string(SystemGroup::kCycle) + "EcsTest.CycleOne, EcsTest.CycleTwo");
    // Built directly, without a sort, to check its own text: short names on separate lines, where
    // the log line has full names joined by commas.
    const CircularSystemDependencyException cycle({added[0], added[2]});
    EXPECT_STREQ(cycle.what(), "The following systems form a circular dependency cycle (check their "
                               "[UpdateBefore]/[UpdateAfter] attributes):\n- CycleOne\n- CycleTwo");
}

TEST_F(SystemGroupTest, AFailingSortKeepsTheListAndStaysDirty) {
    auto* group = world->CreateSystem<TestGroup>();
    // Added against name order and without a re-sort, so a sort that got part of the way before
    // failing would be visible as a changed list.
    auto added = Add<NameY, NameX>(group, false);
    Unregistered stranger; // no registered type: the sort cannot read its attributes
    group->AddSystemToUpdateList(&stranger, true);
    EXPECT_THROW(group->SortSystemUpdateList(), std::logic_error);
    EXPECT_EQ(group->Systems(), (std::vector<SystemBase*>{added[0], added[1], &stranger}));
    // Staying dirty means the next sort tries again instead of taking the unsorted list as done.
    EXPECT_TRUE(group->sortDirty());
}

TEST_F(SystemGroupTest, AFailingChildIsLoggedAndTheNextRuns) {
    auto* group = world->CreateSystem<TestGroup>();
    // No re-sort, so Thrower stays in front. In name order NameX would run first, and its count
    // would not show that the group goes on after an error.
    auto added = Add<Thrower, NameX>(group, false);
    group->Update(1);
    EXPECT_EQ(static_cast<PlainSystem*>(added[0])->onUpdate, 1);
    EXPECT_EQ(static_cast<PlainSystem*>(added[1])->onUpdate, 1);
    EXPECT_EQ(WaitForLog(SystemGroup::kGroupError), "SystemGroup Error:unknown exception");
}

TEST_F(SystemGroupTest, CreationCallbackAndDestructionOfTheChildren) {
    int calls = 0;
    // The callback is looked up by the group's type and runs while the group is being created, so
    // it must be set before CreateSystem.
    SystemGroupUtil::SetCreateSystems({{&TypeOf<TestGroup>(), [&](SystemGroup& g) {
                                            ++calls;
                                            g.AddSystemToUpdateList(world->CreateSystem<NameX>(), true);
                                        }}});
    auto* group = world->CreateSystem<TestGroup>();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(group->IsAlwaysUpdateSystem());
    ASSERT_EQ(group->Systems().size(), 1u);
    // Runs the callback a second time. The list still has one entry, so asking for NameX again
    // does not add another child.
    group->AutoAddSystemToUpdateList();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(group->Systems().size(), 1u);
    world->CreateSystem<OtherGroup>(); // no callback for its type
    EXPECT_EQ(calls, 2);
    world->DestroySystem(group);
    EXPECT_TRUE(group->Systems().empty());
    // The child goes with its group: the world no longer finds it by type.
    EXPECT_EQ(world->GetExistingSystem(TypeOf<NameX>()), nullptr);
}

TEST_F(SystemGroupTest, BatchSortGroupsSystemsOfOneGroupAndFilter) {
    // A static switch, shared by all groups; it has to be on before the sort that builds the
    // batches.
    SystemGroup::UseBatchUpdate = true;
    auto* group = world->CreateSystem<TestGroup>();
    auto added = Add<BatchOne, BatchOther, BatchTwo, BatchThree, BatchFour>(group, true);
    group->SortSystemUpdateList();
    const auto& batches = group->BatchedSystemsToUpdate();
    ASSERT_EQ(batches.size(), 2u);
    std::vector<std::size_t> sizes{batches[0].Systems.size(), batches[1].Systems.size()};
    // The order of the batches is not part of the check, so the sizes are sorted and the batch of
    // one is looked up by its size.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 4}));
    const auto& single = batches[0].Systems.size() == 1 ? batches[0] : batches[1];
    EXPECT_EQ(single.Systems[0], added[1]);
}

TEST(HeapTest, DistinctNamesComeOutAscendingAndTheLimitsAreChecked) {
    std::vector<std::string> names;
    // 7919 and 1000 have no common factor, so the 40 names are distinct but out of order: 1000,
    // 1919, 1838 and so on. With no ties, the ascending result is unique.
    for (int i = 0; i < 40; ++i)
        names.push_back("Sys" + std::to_string(1000 + (i * 7919) % 1000));
    Heap<TypeHeapElement> heap(static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
        heap.Insert({names[i], static_cast<int>(i)});
    // The capacity equals the number of names, so the heap is full and one more insert must throw
    // rather than grow it.
    EXPECT_THROW(heap.Insert({"x", 0}), std::logic_error);
    std::vector<std::string> out;
    while (!heap.Empty())
        out.push_back(heap.Extract().typeName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(out, names);
    // The loop has emptied the heap; both ways of reading the top throw then, so callers must test
    // Empty() first.
    EXPECT_THROW(heap.Extract(), std::logic_error);
    EXPECT_THROW(heap.Peek(), std::logic_error);
}

TEST(SystemAttributesTest, NullArgumentsAreRefusedByName) {
    // EXPECT_THROW cannot look at the parameter name, so the exception is caught by hand, and
    // FAIL() covers the case where nothing is thrown.
    try {
        UpdateInGroupAttribute bad(nullptr);
        FAIL();
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.paramName, "groupType");
    }
    EXPECT_THROW(UpdateBeforeAttribute(nullptr), ArgumentNullException);
    EXPECT_THROW(UpdateAfterAttribute(nullptr), ArgumentNullException);
    // A zero interval is refused with the same exception type as a null type.
    EXPECT_THROW(UpdateIntervalAttribute(0.0f, 1), ArgumentNullException);
    EXPECT_EQ(UpdateIntervalAttribute(0.25f, 2).data.GraphicLevel, 2);
}

} // namespace
} // namespace ECS
