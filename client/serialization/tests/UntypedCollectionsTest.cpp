// The untyped faces of the unchecked list and stack: values as std::any through IList and ICollection, the casts
// that refuse a value of another type on a store and match nothing on a search, null for element types that hold
// one, and the walk and copy orders of the typed containers.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "client/serialization/shared/UncheckedList.h"
#include "client/serialization/shared/UncheckedStack.h"
#include "client/serialization/shared/UntypedCollections.h"

namespace {

using Kavo::Shared::ICollection;
using Kavo::Shared::IList;
using Kavo::Shared::UncheckedList;
using Kavo::Shared::UncheckedStack;

template <class T> std::vector<T> WalkUntyped(const ICollection& collection) {
    std::vector<T> seen;
    auto e = collection.GetEnumerator();
    while (e->MoveNext())
        seen.push_back(std::any_cast<T>(e->Current()));
    return seen;
}

TEST(UntypedList, StoresAndFindsValuesOfTheElementType) {
    UncheckedList<int> list{1, 2};
    auto view = list.AsUntyped();
    IList& untyped = view;
    EXPECT_EQ(untyped.Add(std::any(3)), 2);
    untyped.Insert(0, std::any(0));
    untyped.Set(3, std::any(30));
    EXPECT_EQ(WalkUntyped<int>(untyped), (std::vector<int>{0, 1, 2, 30}));
    EXPECT_EQ(std::any_cast<int>(untyped.Get(1)), 1);
    EXPECT_TRUE(untyped.Contains(std::any(2)));
    EXPECT_EQ(untyped.IndexOf(std::any(30)), 3);
    untyped.Remove(std::any(1));
    untyped.RemoveAt(0);
    EXPECT_EQ(list.ToArray(), (std::vector<int>{2, 30}));
    EXPECT_FALSE(untyped.IsFixedSize() || untyped.IsReadOnly() || untyped.IsSynchronized());
    EXPECT_EQ(&untyped.SyncRoot(), &list.SyncRoot());
    std::vector<std::any> copy(3);
    untyped.CopyTo(copy, 1);
    EXPECT_FALSE(copy[0].has_value());
    EXPECT_EQ(std::any_cast<int>(copy[2]), 30);
    untyped.Clear();
    EXPECT_EQ(untyped.Count(), 0);
}

// An int is no long and a C string no std::string: stores raise and leave the list alone, searches miss. Null is
// refused where the element type holds none.
TEST(UntypedList, AValueOfAnotherTypeIsRefusedOnStoreAndMissedOnSearch) {
    UncheckedList<long> list{7L};
    auto view = list.AsUntyped();
    IList& untyped = view;
    for (const std::any& other : {std::any(7), std::any(std::string("7")), std::any()}) {
        EXPECT_THROW(untyped.Add(other), std::bad_any_cast);
        EXPECT_THROW(untyped.Insert(0, other), std::bad_any_cast);
        EXPECT_THROW(untyped.Set(0, other), std::bad_any_cast);
        EXPECT_FALSE(untyped.Contains(other));
        EXPECT_EQ(untyped.IndexOf(other), -1);
        untyped.Remove(other);
    }
    EXPECT_EQ(list.ToArray(), (std::vector<long>{7L}));
}

TEST(UntypedList, NullStandsForTheNullElementWhereTheTypeHoldsOne) {
    auto held = std::make_shared<int>(1);
    UncheckedList<std::shared_ptr<int>> list{held};
    auto view = list.AsUntyped();
    IList& untyped = view;
    EXPECT_FALSE(untyped.Contains(std::any()));
    EXPECT_EQ(untyped.Add(std::any()), 1);
    EXPECT_EQ(list[1], nullptr);
    EXPECT_TRUE(untyped.Contains(std::any()));
    EXPECT_EQ(untyped.IndexOf(std::any(held)), 0);
    untyped.Remove(std::any());
    EXPECT_EQ(list.Count(), 1);
}

// The untyped walk is the typed one: a change ends it quietly.
TEST(UntypedList, TheWalkEndsQuietlyWhenTheListChanges) {
    UncheckedList<std::string> list{"a", "b", "c"};
    auto view = list.AsUntyped();
    auto e = view.GetEnumerator();
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(std::any_cast<std::string>(e->Current()), "a");
    list.Add("d");
    EXPECT_FALSE(e->MoveNext());
    e->Reset();
    EXPECT_FALSE(e->MoveNext());

    auto synced = UncheckedList<std::string>::Synchronized(list).GetUntypedEnumerator();
    ASSERT_TRUE(synced->MoveNext());
    EXPECT_EQ(std::any_cast<std::string>(synced->Current()), "a");
}

TEST(UntypedStack, WalksAndCopiesTopFirst) {
    UncheckedStack<int> stack{1, 2, 3};
    auto view = stack.AsUntyped();
    const ICollection& untyped = view;
    EXPECT_EQ(untyped.Count(), 3);
    EXPECT_FALSE(untyped.IsSynchronized());
    EXPECT_EQ(&untyped.SyncRoot(), &stack.SyncRoot());
    EXPECT_EQ(WalkUntyped<int>(untyped), (std::vector<int>{3, 2, 1}));
    std::vector<std::any> copy(4);
    untyped.CopyTo(copy, 1);
    EXPECT_EQ(std::any_cast<int>(copy[1]), 3);
    EXPECT_EQ(std::any_cast<int>(copy[3]), 1);
    stack.Pop();
    EXPECT_EQ(WalkUntyped<int>(untyped), (std::vector<int>{2, 1}));
}

} // namespace
