// The unchecked list and stack: growth, range inserts, enumeration over a changing container, sorting and the
// version, the stack's top-first order, and the synchronized wrapper under real threads. Every call stays within
// the containers' contract: they check nothing, so nothing here asks them to.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <memory>
#include <ranges>
#include <string>
#include <thread>
#include <vector>

#include "client/serialization/shared/UncheckedList.h"
#include "client/serialization/shared/UncheckedStack.h"

namespace {

using Kavo::Shared::FunctorComparer;
using Kavo::Shared::UncheckedList;
using Kavo::Shared::UncheckedStack;

// A collection that can only be walked, with no count: the containers take its elements one by one.
struct Walkable {
    std::vector<int> values;
    // Meets std::input_iterator and no more. There is no operator-, so the distance between two
    // iterators can't be had without walking.
    struct Iterator {
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        const int* at = nullptr;
        int operator*() const { return *at; }
        Iterator& operator++() {
            ++at;
            return *this;
        }
        // Returning void keeps the iterator single-pass: std::forward_iterator needs the old
        // position back.
        void operator++(int) { ++at; }
        bool operator==(const Iterator&) const = default;
    };
    // Points into values, so the Walkable has to outlive the walk. A temporary passed as an
    // argument lasts until the full expression ends, which is enough here.
    Iterator begin() const { return {values.data()}; }
    Iterator end() const { return {values.data() + values.size()}; }
};
// If the type ever gained a size, the tests that pass it would no longer cover a collection
// without a count.
static_assert(std::ranges::input_range<Walkable> && !std::ranges::sized_range<Walkable>);

// Goes through the list's own enumeration, so each comparison with its result checks the walk as
// well as the contents.
template <class T> std::vector<T> Walk(const UncheckedList<T>& list) {
    std::vector<T> seen;
    for (const T& item : list)
        seen.push_back(item);
    return seen;
}

TEST(UncheckedList, GrowsFromEmptyToFourThenDoubles) {
    UncheckedList<int> list;
    EXPECT_EQ(list.Capacity(), 0);
    std::vector<int> capacities;
    // Reads the capacity after each Add: the first takes it from 0 to 4, the fifth from 4 to 8,
    // the ninth from 8 to 16.
    for (int i = 0; i < 9; ++i) {
        list.Add(i);
        capacities.push_back(list.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 8, 8, 8, 8, 16}));
    // A range larger than twice the store grows to exactly what it needs.
    UncheckedList<int> small{1, 2, 3, 4};
    // 4 held and 20 new need 24 slots. Doubling would give only 8, so the need decides.
    small.AddRange(std::vector<int>(20, 7));
    EXPECT_EQ(small.Capacity(), 24);
    EXPECT_EQ(small.Count(), 24);
    // Trimming takes the store to the count once a tenth of it is spare.
    UncheckedList<int> spare(100);
    // The parentheses above asked for 100 slots and no elements, so this Add makes the count 1.
    spare.Add(1);
    spare.TrimExcess();
    EXPECT_EQ(spare.Capacity(), 1);
    EXPECT_EQ(Walk(spare), std::vector<int>{1});
}

TEST(UncheckedList, InsertRangeOfItselfRepeatsTheOldContentsAroundTheInsertionPoint) {
    UncheckedList<std::string> list{"a", "b"};
    // The source is also the list being shifted. The result has to be a, then the old a and b,
    // then the old b, untouched by the elements already moved.
    list.InsertRange(1, list);
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"a", "a", "b", "b"}));

    UncheckedList<int> longer{1, 2, 3};
    longer.InsertRange(0, longer);
    EXPECT_EQ(Walk(longer), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    // An index equal to the count is allowed and appends.
    longer.InsertRange(longer.Count(), std::vector<int>{9});
    longer.InsertRange(2, std::list<int>{7, 8}); // sized, not random access
    EXPECT_EQ(Walk(longer), (std::vector<int>{1, 2, 7, 8, 3, 1, 2, 3, 9}));
    // A collection without a count is inserted element by element, in order.
    UncheckedList<int> fromView{0, 100};
    // The insertion point has to move on with each element; a fixed index 1 would leave 5, 3, 1.
    fromView.InsertRange(1, Walkable{{1, 3, 5}});
    EXPECT_EQ(Walk(fromView), (std::vector<int>{0, 1, 3, 5, 100}));
}

TEST(UncheckedList, RemovalsKeepOrderAndReportWhatWent) {
    UncheckedList<int> list{5, 1, 5, 2, 5, 3};
    EXPECT_EQ(list.RemoveAll([](const int& v) { return v == 5; }), 3);
    EXPECT_EQ(Walk(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.RemoveAll([](const int& v) { return v > 10; }), 0);
    EXPECT_TRUE(list.Remove(2));
    EXPECT_FALSE(list.Remove(2));
    list.AddRange(std::vector<int>{4, 5, 6});
    // The arguments are an index and a count: from 1, 3, 4, 5, 6 this takes out 3, 4 and 5.
    list.RemoveRange(1, 3);
    EXPECT_EQ(Walk(list), (std::vector<int>{1, 6}));
    list.RemoveAt(0);
    EXPECT_EQ(Walk(list), std::vector<int>{6});
    // Freed slots let go of what they held.
    auto held = std::make_shared<int>(1);
    // Two copies beside held itself, so the use count is 3 here.
    UncheckedList<std::shared_ptr<int>> owners{held, held};
    owners.RemoveAt(1);
    owners.Clear();
    // The list is still alive, so a count of 1 means that the vacated slots were reset and not
    // just left beyond the count.
    EXPECT_EQ(held.use_count(), 1);
}

TEST(UncheckedList, SearchesFollowTheStandardListAnswers) {
    const UncheckedList<int> list{4, 7, 4, 9, 7};
    EXPECT_EQ(list.IndexOf(7), 1);
    // Starts past the 7 at index 1, yet the answer is still an index into the whole list.
    EXPECT_EQ(list.IndexOf(7, 2), 4);
    // Looks at indices 0 to 2 only; the 9 sits just outside, at 3.
    EXPECT_EQ(list.IndexOf(9, 0, 3), -1);
    EXPECT_EQ(list.LastIndexOf(4), 2);
    EXPECT_EQ(list.LastIndexOf(7, 3), 1);
    // Goes backwards from index 2 over two elements, so it sees indices 2 and 1 and not the 9 at
    // 3.
    EXPECT_EQ(list.LastIndexOf(9, 2, 2), -1);
    EXPECT_EQ(UncheckedList<int>().LastIndexOf(1), -1);
    EXPECT_EQ(list.FindIndex([](const int& v) { return v > 5; }), 1);
    EXPECT_EQ(list.FindLastIndex([](const int& v) { return v == 4; }), 2);
    EXPECT_EQ(list.FindLast([](const int& v) { return v > 5; }), 7);
    EXPECT_EQ(list.Find([](const int& v) { return v > 100; }), 0) << "a miss is the default value";
    EXPECT_EQ(Walk(list.FindAll([](const int& v) { return v != 4; })), (std::vector<int>{7, 9, 7}));
    // With no element to fail it, even a predicate that is false for everything holds.
    EXPECT_TRUE(UncheckedList<int>().TrueForAll([](const int&) { return false; }));
    const UncheckedList<int> sorted{1, 3, 5, 7};
    EXPECT_EQ(sorted.BinarySearch(5), 2);
    // ~2 is -3. A miss is negative, so it can't be mistaken for a found index, and applying ~
    // again gives back 2.
    EXPECT_EQ(sorted.BinarySearch(4), ~2) << "the complement of where it would go";
    EXPECT_EQ(sorted.BinarySearch(9), ~4);
    EXPECT_EQ(Walk(sorted.GetRange(1, 2)), (std::vector<int>{3, 5}));
    EXPECT_EQ(Walk(sorted.ConvertAll([](const int& v) { return std::to_string(v); })),
              (std::vector<std::string>{"1", "3", "5", "7"}));
}

TEST(UncheckedList, EnumerationEndsQuietlyWhenTheListChanges) {
    UncheckedList<int> list{1, 2, 3, 4};
    std::vector<int> seen;
    for (int item : list) {
        seen.push_back(item);
        if (item == 2)
            list.Add(99);
    }
    // The Add during the second step ends the loop, so 3, 4 and the new 99 are not seen.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));

    auto enumerator = list.GetEnumerator();
    ASSERT_TRUE(enumerator.MoveNext());
    // Replacing an element leaves the count alone but still counts as a change.
    list.Set(0, 10);
    EXPECT_FALSE(enumerator.MoveNext());
    EXPECT_EQ(enumerator.Current(), 0) << "an ended enumerator holds the default value";
    enumerator.Reset();
    EXPECT_FALSE(enumerator.MoveNext()) << "Reset keeps the version the enumerator was made with";

    seen.clear();
    list.ForEach([&](const int& item) {
        seen.push_back(item);
        // Takes off the 99 at the end while the walk is at index 0; three elements remain that the
        // walk must not go on to.
        list.RemoveAt(list.Count() - 1);
    });
    EXPECT_EQ(seen, std::vector<int>{10}) << "a change made by the action stops the walk after that call";
}

TEST(UncheckedList, SortByComparisonKeepsTheVersionSoAWalkGoesOnSorted) {
    UncheckedList<int> list{3, 1, 2};
    std::vector<int> seen;
    for (int item : list) {
        seen.push_back(item);
        // Sorts once, with the walk already past index 0. The 1 moves there and is missed, while
        // the 3 moves to index 2 and is seen twice.
        if (seen.size() == 1)
            list.Sort([](const int& a, const int& b) { return a - b; });
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 3})) << "after the sort the walk reads [1, 2, 3] from its next index";

    seen.clear();
    for (int item : list) {
        seen.push_back(item);
        const FunctorComparer<int> descending([](const int& a, const int& b) { return b - a; });
        list.Sort(&descending); // a comparer sorts as a change
    }
    EXPECT_EQ(seen, std::vector<int>{1});
    // The loop body ran once, and its sort did take effect.
    EXPECT_EQ(list.ToArray(), (std::vector<int>{3, 2, 1}));
    list.Reverse();
    EXPECT_EQ(list.ToArray(), (std::vector<int>{1, 2, 3}));
}

TEST(UncheckedList, ReadOnlyViewSeesLaterChanges) {
    UncheckedList<int> list{1};
    const auto view = list.AsReadOnly();
    list.Add(2);
    EXPECT_EQ(view.Count(), 2);
    // The element was added after the view was made, so the view reads through to the list and
    // holds no copy.
    EXPECT_EQ(view[1], 2);
    EXPECT_TRUE(view.Contains(2));
}

TEST(UncheckedList, SynchronizedListSerialisesWritersOnOneRoot) {
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    // Threads racing for a list's first SyncRoot all get the one that won.
    UncheckedList<int> fresh;
    // Sized before the threads start, with one slot for each, so their writes need no lock.
    std::vector<std::recursive_mutex*> roots(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> racers;
    for (int t = 0; t < kThreads; ++t) {
        racers.emplace_back([&, t] {
            ready.fetch_add(1);
            // Spins until all four threads have checked in, so that their first SyncRoot calls
            // fall close together.
            while (ready.load() < kThreads) {
            }
            roots[static_cast<std::size_t>(t)] = &fresh.SyncRoot();
        });
    }
    for (auto& thread : racers)
        thread.join();
    for (auto* root : roots)
        EXPECT_EQ(root, &fresh.SyncRoot());

    UncheckedList<int> list;
    // Wraps the list itself; what the threads add through it is read from list below.
    auto synchronized = UncheckedList<int>::Synchronized(list);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Takes t by value, as the loop goes on changing it. Each thread adds its own block,
        // thread 1 the numbers 2000 to 3999, so together they give 0 to 7999 once each.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                synchronized.Add(t * kEach + i);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(synchronized.Count(), kThreads * kEach);
    std::vector<int> all = list.ToArray();
    // The threads interleave in no fixed order, so only the sorted contents can be compared.
    std::sort(all.begin(), all.end());
    for (int i = 0; i < kThreads * kEach; ++i)
        ASSERT_EQ(all[static_cast<std::size_t>(i)], i);
}

TEST(UncheckedStack, BuiltFromACollectionPopsAndWalksTopFirst) {
    UncheckedStack<int> stack(std::vector<int>{1, 2, 3});
    std::vector<int> walked;
    for (int item : stack)
        walked.push_back(item);
    EXPECT_EQ(walked, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(stack.ToArray(), (std::vector<int>{3, 2, 1}));
    std::vector<int> copied(5, 0);
    // Writes from index 1; the zeros at both ends show that nothing else was touched.
    stack.CopyTo(copied, 1);
    EXPECT_EQ(copied, (std::vector<int>{0, 3, 2, 1, 0}));
    EXPECT_TRUE(stack.Contains(2));
    EXPECT_EQ(stack.Pop(), 3);
    EXPECT_EQ(stack.Pop(), 2);
    EXPECT_EQ(stack.Peek(), 1);
    EXPECT_EQ(stack.Pop(), 1);
    EXPECT_EQ(stack.Count(), 0);
    // Built from a collection without a count, the elements are pushed in order.
    UncheckedStack<int> pushed(Walkable{{1, 2, 3}});
    EXPECT_EQ(pushed.ToArray(), (std::vector<int>{3, 2, 1}));
}

TEST(UncheckedStack, GrowsByDoublingAndHoldsMoveOnlyElements) {
    UncheckedStack<std::unique_ptr<int>> stack;
    // Five pushes outgrow the first four slots, so the pointers have to be moved into the larger
    // store.
    for (int i = 0; i < 5; ++i)
        stack.Push(std::make_unique<int>(i));
    EXPECT_EQ(*stack.Peek(), 4);
    EXPECT_EQ(*stack.Pop(), 4);
    stack.TrimExcess(); // 4 of 8 slots used: trimmed to 4
    EXPECT_EQ(*stack.Pop(), 3);
    stack.Clear();
    EXPECT_EQ(stack.Count(), 0);
}

TEST(UncheckedStack, AWalkOverAShrunkStoreEndsInsideIt) {
    UncheckedStack<int> stack{1, 2, 3, 4, 5, 6, 7, 8};
    auto enumerator = stack.GetEnumerator();
    ASSERT_TRUE(enumerator.MoveNext());
    EXPECT_EQ(enumerator.Current(), 8);
    // Seven pops leave one element, and the trim then shrinks the store. The enumerator was about
    // to read index 6, which no longer exists.
    for (int i = 0; i < 7; ++i)
        stack.Pop();
    stack.TrimExcess();
    EXPECT_FALSE(enumerator.MoveNext());
    // Once ended, it stays ended on a further call.
    EXPECT_FALSE(enumerator.MoveNext());
}

} // namespace
