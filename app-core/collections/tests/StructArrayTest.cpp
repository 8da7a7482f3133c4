// Tests of StructArray (growth, version checks, references, ranges) and the collection utilities around it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app-core/collections/ArrayUtils.h"
#include "app-core/collections/Comparers.h"
#include "app-core/collections/ListExt.h"
#include "app-core/collections/SerDictionary.h"
#include "app-core/collections/StructArray.h"

using namespace OrbCore;

namespace {

// Runs short sequences of operations on the array and its neighbouring helpers and compares the
// contents, counts, capacities and exception types that result. Most array tests build their input
// with ArrayOf and read it back through Items, so they also lean on Add and on range iteration.
// Within a test the steps build on each other: an expected value often depends on changes made
// several lines earlier, so adding or reordering a call shifts the later numbers. Each test
// creates its own containers.
struct Big {
    int id = 0;
    double weight = 0;
    bool operator==(const Big&) const = default;
};

StructArray<int> ArrayOf(std::initializer_list<int> values) {
    StructArray<int> array;
    for (int v : values)
        array.Add(v);
    return array;
}

// Goes through the array's own iteration, so the result holds the counted elements only and none
// of the spare slots behind them.
std::vector<int> Items(const StructArray<int>& array) {
    std::vector<int> out;
    for (int v : array)
        out.push_back(v);
    return out;
}

// Subtraction gives the sign a comparison needs as long as the difference fits an int, which holds
// for the small values used here.
int Ascending(const int& x, const int& y) {
    return x - y;
}
int Descending(const int& x, const int& y) {
    return y - x;
}

} // namespace

TEST(StructArray, GrowthFromFourAndFromZero) {
    StructArray<int> array;
    EXPECT_EQ(array.Capacity(), 4);
    for (int i = 0; i < 5; ++i)
        array.Add(i);
    // The fifth Add no longer fits the initial 4 slots and doubles them to 8.
    EXPECT_EQ(array.Capacity(), 8);
    StructArray<int> zero(0);
    zero.Add(1);
    // Doubling zero would stay at zero, so an array made without storage has to start at 4.
    EXPECT_EQ(zero.Capacity(), 4);
    StructArray<int> filled;
    // Fill raises the count as well as the storage, which is why index 9 can be written right
    // after it without any Add.
    filled.Fill(10);
    EXPECT_EQ(filled.Count(), 10);
    EXPECT_GE(filled.Capacity(), 10);
    filled[9] = 9;
    EXPECT_EQ(filled.GetUnsafe(9), 9);
    EXPECT_THROW(StructArray<int>(-1), ArgumentOutOfRangeException);
}

TEST(StructArray, ReferencesChangeElementsInPlace) {
    StructArray<Big> array(1);
    array.AddRef().id = 7;
    array[0].weight = 2.5;
    EXPECT_EQ(array[0], (Big{7, 2.5}));
    array.InsertAtRef(0).id = 3; // grows: the earlier references are void now
    EXPECT_EQ(array[0].id, 3);
    EXPECT_EQ(array[1], (Big{7, 2.5}));
    // A reused slot comes back as it was left.
    array.RemoveAndSwapback(1);
    // Index 1 was the last element, so nothing is swapped in and its slot is reset; AddRef then
    // hands out that same slot, with id 0 and weight 0.
    EXPECT_EQ(array.AddRef(), (Big{}));
}

TEST(StructArray, IndicesOutsideTheStorageAreRefused) {
    auto array = ArrayOf({1, 2, 3});
    EXPECT_NO_THROW(array[3]); // checked against the capacity
    // Three elements sit in the initial 4 slots: index 3 is a spare slot and passes, index 4 is
    // the first one past the storage.
    EXPECT_THROW(array[4], ArgumentOutOfRangeException);
    EXPECT_THROW(array.GetUnsafe(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(array.RemoveAt(3), ArgumentOutOfRangeException);
    // Index 3, equal to the count, would be a valid append; 4 would leave a gap.
    EXPECT_THROW(array.InsertAt(4, 0), ArgumentOutOfRangeException);
    // The start index is valid, but 2 + 2 reaches past the 3 elements.
    EXPECT_THROW(array.RemoveRange(2, 2, true), ArgumentOutOfRangeException);
    EXPECT_THROW(array.RemoveRange(-1, 1, true), ArgumentOutOfRangeException);
    EXPECT_THROW(array.Reverse(1, 3), ArgumentOutOfRangeException);
    EXPECT_THROW(array.RemoveAndSwapback(3), ArgumentOutOfRangeException);
    EXPECT_THROW(array.Fill(-1), ArgumentOutOfRangeException);
    // Every refused call must leave the elements as they were, so range checks have to come before
    // anything is moved.
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3}));
}

TEST(StructArray, RemovalsInsertsAndReverse) {
    auto array = ArrayOf({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(array.RemoveAt(1), 2);
    EXPECT_EQ(array.GetUnsafe(5), 0) << "the vacated slot is reset";
    array.InsertAt(0, 0);
    // The array holds 6 elements at this point, so inserting at index 6 appends.
    array.InsertAt(6, 7);
    EXPECT_EQ(Items(array), (std::vector<int>{0, 1, 3, 4, 5, 6, 7}));
    // Takes three elements from index 1 on, the values 1, 3 and 4, and closes the gap.
    array.RemoveRange(1, 3, true);
    EXPECT_EQ(Items(array), (std::vector<int>{0, 5, 6, 7}));
    // Index 4 is the first slot past the four survivors; it held 5 before the removal and must
    // read 0 now.
    EXPECT_EQ(array[4], 0);
    array.Reverse(1, 3);
    EXPECT_EQ(Items(array), (std::vector<int>{0, 7, 6, 5}));
    array.Reverse();
    EXPECT_EQ(Items(array), (std::vector<int>{5, 6, 7, 0}));
    int t = -1;
    // Shift takes from the front and Pop from the back; both report success by the return value
    // and deliver the element through the argument.
    EXPECT_TRUE(array.Shift(t));
    EXPECT_EQ(t, 5);
    EXPECT_TRUE(array.Pop(t));
    EXPECT_EQ(t, 0);
    EXPECT_EQ(Items(array), (std::vector<int>{6, 7}));
    array.Clear();
    EXPECT_FALSE(array.Pop(t));
    EXPECT_EQ(t, 0);
    EXPECT_FALSE(array.Shift(t));
}

TEST(StructArray, RemoveAndSwapback) {
    auto abc = ArrayOf({1, 2, 3});
    EXPECT_EQ(abc.RemoveAndSwapback(0), 1);
    // The last element, 3, fills the hole at index 0, so the order of the rest is not kept.
    EXPECT_EQ(Items(abc), (std::vector<int>{3, 2}));
    auto one = ArrayOf({1});
    EXPECT_EQ(one.RemoveAndSwapback(0), 1);
    EXPECT_EQ(one.Count(), 0);
    // With a single element the removed slot and the last slot are the same one, and it still has
    // to end up reset.
    EXPECT_EQ(one[0], 0);
    StructArray<int> empty;
    // On an empty array index 0 is tolerated and yields the default value, whereas an index equal
    // to the count of a filled array throws.
    EXPECT_EQ(empty.RemoveAndSwapback(0), 0);
    EXPECT_EQ(empty.Count(), 0);
}

// Each row: an operation on [3, 1, 2] during an enumeration, and whether the next advance fails.
struct VersionCase {
    const char* name;
    std::function<void(StructArray<int>&)> change;
    bool fails;
};

TEST(StructArray, EnumeratorFailsAfterChangingOperationsOnly) {
    const VersionCase cases[] = {
        {"Add", [](StructArray<int>& a) { a.Add(9); }, true},
        {"AddRef", [](StructArray<int>& a) { a.AddRef(); }, true},
        {"InsertAt", [](StructArray<int>& a) { a.InsertAt(0, 9); }, true},
        {"RemoveAt", [](StructArray<int>& a) { a.RemoveAt(0); }, true},
        {"RemoveRange", [](StructArray<int>& a) { a.RemoveRange(0, 1, false); }, true},
        {"RemoveAndSwapback", [](StructArray<int>& a) { a.RemoveAndSwapback(0); }, true},
        {"Clear", [](StructArray<int>& a) { a.Clear(); }, true},
        {"Reverse", [](StructArray<int>& a) { a.Reverse(); }, true},
        {"Fill", [](StructArray<int>& a) { a.Fill(3); }, true},
        {"Shift",
         [](StructArray<int>& a) {
             int t;
             a.Shift(t);
         },
         true},
        {"Sort", [](StructArray<int>& a) { a.Sort(Comparison<int>(Ascending)); }, false},
        {"IndexerWrite", [](StructArray<int>& a) { a[0] = 5; }, false},
        {"CopyToOther",
         [](StructArray<int>& a) {
             // Room for 8 lets the copy of 3 elements really take place; too small a target would
             // be skipped and the row would prove nothing.
             StructArray<int> other(8);
             a.CopyTo(&other);
         },
         false},
    };
    for (const auto& row : cases) {
        // A fresh array for each row keeps one operation's effect out of the next.
        auto array = ArrayOf({3, 1, 2});
        auto e = array.GetEnumerator();
        // The enumerator stands on the first element before the change, so the next advance
        // happens in the middle of a run.
        ASSERT_TRUE(e.MoveNext());
        row.change(array);
        if (row.fails) {
            try {
                e.MoveNext();
                ADD_FAILURE() << row.name << ": the enumerator did not notice the change";
            } catch (const InvalidOperationException& error) {
                EXPECT_STREQ(error.what(), "EnumFailedVersion") << row.name;
            }
        } else {
            EXPECT_NO_THROW(e.MoveNext()) << row.name;
        }
    }
}

TEST(StructArray, EmptyClearKeepsTheVersionAndEmptyPopChangesIt) {
    StructArray<int> array;
    auto e = array.GetEnumerator();
    array.Clear();
    // Clearing an array that is already empty is no change: the advance reports the end instead of
    // throwing.
    EXPECT_FALSE(e.MoveNext());
    int t;
    // Pop counts as a change even when there is nothing to take, so the same enumerator now fails.
    array.Pop(t);
    EXPECT_THROW(e.MoveNext(), InvalidOperationException);
}

TEST(StructArray, EnumeratorEndsResetsAndDisposes) {
    auto array = ArrayOf({4, 5});
    auto e = array.GetEnumerator();
    EXPECT_TRUE(e.MoveNext());
    EXPECT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 5);
    EXPECT_FALSE(e.MoveNext());
    // Past the end Current falls back to the default value, not the last element.
    EXPECT_EQ(e.Current(), 0);
    EXPECT_FALSE(e.MoveNext());
    e.Reset();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 4);
    e.Dispose();
    // The element 5 was still ahead, so the false comes from Dispose and not from reaching the
    // end.
    EXPECT_FALSE(e.MoveNext());
}

TEST(StructArray, SortBothWaysAndMissingComparer) {
    auto array = ArrayOf({5, 3, 9, 1, 7});
    array.Sort(Comparison<int>(Ascending));
    EXPECT_EQ(Items(array), (std::vector<int>{1, 3, 5, 7, 9}));
    // The temporary owner returned by Create lives until the end of this statement, so the raw
    // pointer stays valid throughout the sort.
    array.Sort(SortCompare<int>::Create(Descending).get());
    EXPECT_EQ(Items(array), (std::vector<int>{9, 7, 5, 3, 1}));
    try {
        array.Sort(Comparison<int>());
        FAIL() << "a missing comparison sorted";
    } catch (const NullReferenceException& e) {
        EXPECT_STREQ(e.what(), "struct array sort");
    }
    // The cast makes this a null comparer pointer, so the comparer overload is the one checked.
    EXPECT_THROW(array.Sort(static_cast<const IComparer<int>*>(nullptr)), NullReferenceException);
    StructArray<int> empty;
    // With no elements there is nothing to compare, and a missing comparison is accepted.
    EXPECT_NO_THROW(empty.Sort(Comparison<int>()));
}

TEST(StructArray, InconsistentComparerStaysInsideTheElements) {
    StructArray<int> array;
    for (int i = 0; i < 200; ++i)
        array.Add(i % 17);
    // This comparison claims x < y for both orders of a pair, which breaks the ordering std::sort
    // requires; the array's sort must still stay within its elements.
    array.Sort(Comparison<int>([](const int&, const int&) { return -1; }));
    EXPECT_EQ(array.Count(), 200);
    int sum = 0;
    for (int v : array)
        sum += v;
    int expect = 0;
    for (int i = 0; i < 200; ++i)
        expect += i % 17;
    // No particular order can be expected, so the sum stands in for the contents: 11 full cycles
    // of 0 to 16 give 1496, the remaining 0 to 12 give 78, together 1574.
    EXPECT_EQ(sum, expect) << "elements were lost or invented";
}

TEST(StructArray, CopyToNeedsRoomInTheTarget) {
    auto source = ArrayOf({1, 2, 3, 4, 5});
    StructArray<int> small(4);
    source.CopyTo(&small);
    // Five elements do not fit 4 slots, and the copy is skipped whole: no growth, no partial copy,
    // no exception.
    EXPECT_EQ(small.Count(), 0);
    StructArray<int> room(8);
    room.Add(9);
    source.CopyTo(&room);
    // The copy replaces what the target held; the 9 is gone and the count becomes 5.
    EXPECT_EQ(Items(room), (std::vector<int>{1, 2, 3, 4, 5}));
    source.CopyTo(nullptr);
}

TEST(SortCompare, ReusesTheComparerForTheSameFunction) {
    auto first = SortCompare<int>::Create(Ascending);
    EXPECT_EQ(SortCompare<int>::Create(Ascending), first);
    auto other = SortCompare<int>::Create(Descending);
    EXPECT_NE(other, first);
    EXPECT_LT(other->Compare(2, 1), 0);
    EXPECT_GT(first->Compare(2, 1), 0);
    FunctorComparer<int> functor([](const int& x, const int& y) { return x * 10 - y; });
    // 2 * 10 - 3 = 17: the functor's result is passed on as it is, not reduced to a sign.
    EXPECT_EQ(functor.Compare(2, 3), 17);
}

TEST(SerDictionary, SavesAndLoadsThroughParallelLists) {
    SerDictionary<std::string, int> dic;
    dic.Add("a", 1);
    dic.Set("b", 2);
    dic.Set("b", 3);
    EXPECT_THROW(dic.Add("a", 9), ArgumentException);
    // Reading a missing key throws and does not insert a default, unlike operator[] of the
    // standard maps.
    EXPECT_THROW(dic["z"], KeyNotFoundException);
    dic.OnBeforeSerialize();
    ASSERT_EQ(dic.SavedKeys().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(dic[dic.SavedKeys()[i]], dic.SavedValues()[i]);

    SerDictionary<std::string, int> loaded;
    loaded.SavedKeys() = {"x", "y", "z"};
    loaded.SavedValues() = {10, 20};
    loaded.OnAfterDeserialize();
    // Three keys meet two values: pairs are formed up to the shorter list, and "z" is dropped.
    EXPECT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded["x"], 10);
    EXPECT_EQ(loaded["y"], 20);
    EXPECT_FALSE(loaded.ContainsKey("z"));
    EXPECT_TRUE(loaded.SavedKeys().empty());
    EXPECT_TRUE(loaded.SavedValues().empty());

    const auto& keys = loaded.Keys();
    EXPECT_EQ(keys.size(), 2u);
    loaded.Remove("x");
    // Keys() returns the same vector object again, so the reference taken before the removal
    // remains usable and shows the new contents.
    EXPECT_EQ(&loaded.Keys(), &keys);
    EXPECT_EQ(keys, std::vector<std::string>{"y"});
    int value = -1;
    EXPECT_FALSE(loaded.TryGetValue("x", value));
    // A failed lookup overwrites the -1 with the default value.
    EXPECT_EQ(value, 0);
    loaded.Clear();
    EXPECT_EQ(loaded.Count(), 0);
}

TEST(ListExt, RemoveBySwapAndAddIfNot) {
    std::vector<std::string> list{"a", "b", "c"};
    EXPECT_EQ(ListExt::RemoveBySwap(list, 0), "a");
    EXPECT_EQ(list, (std::vector<std::string>{"c", "b"}));
    EXPECT_THROW(ListExt::RemoveBySwap(list, 2), ArgumentOutOfRangeException);
    // The explicit std::string selects removal by value; the next call shows that an absent value
    // is ignored.
    ListExt::RemoveBySwap(list, std::string("b"));
    ListExt::RemoveBySwap(list, std::string("q"));
    EXPECT_EQ(list, std::vector<std::string>{"c"});
    ListExt::AddIfNot(list, std::string("c"));
    ListExt::AddIfNot(list, std::string("d"));
    ListExt::RemoveBySwap(list, [](const std::string& s) { return s == "c"; });
    EXPECT_EQ(list, std::vector<std::string>{"d"});
    EXPECT_TRUE(ListExt::IsEmpty<int>(nullptr));
    EXPECT_FALSE(ListExt::IsEmpty(&list));

    std::vector<int> array{1, 2, 3, 4};
    // The last argument is the number of elements in use: 3, the last of those, moves to index 0,
    // while the vector keeps its size and its old slot 2.
    EXPECT_EQ(ListExt::RemoveBySwap(array, 0, 3), 1);
    EXPECT_EQ(array, (std::vector<int>{3, 2, 3, 4}));
    EXPECT_EQ(ListExt::RemoveBySwap(array, 1, 2), 2);
    // Index 1 was the last element in use, so there is nothing to move and the slot is reset.
    EXPECT_EQ(array[1], 0);
    EXPECT_EQ(ListExt::RemoveBySwap(array, 0, 0), 0);
    EXPECT_THROW(ListExt::RemoveBySwap(array, 0, 5), ArgumentOutOfRangeException);
    // Index 3 lies inside the vector but beyond the 2 elements in use.
    EXPECT_THROW(ListExt::RemoveBySwap(array, 3, 2), ArgumentOutOfRangeException);
}

TEST(ArrayUtils, EnsureCapacityGrowthAndText) {
    std::vector<uint8_t> data(100, 7);
    ArrayUtils::EnsureCapacity(data, 100);
    EXPECT_EQ(data.size(), 100u);
    ArrayUtils::EnsureCapacity(data, 120, true);
    // Growth adds at least 64: 100 + 64 = 164 exceeds the 120 asked for. Later 164 + 64 = 228
    // falls short of 300, so the request itself decides.
    EXPECT_EQ(data.size(), 164u);
    EXPECT_EQ(data[99], 7);
    EXPECT_EQ(data[100], 0);
    ArrayUtils::EnsureCapacity(data, 300);
    EXPECT_EQ(data.size(), 300u);
    EXPECT_EQ(data[0], 0) << "no copy asked";
    std::vector<uint8_t> none;
    ArrayUtils::EnsureCapacity(none, 10);
    EXPECT_EQ(none.size(), 64u);

    // Every element is followed by a comma, the last one too.
    EXPECT_EQ(ArrayUtils::ToString(std::vector<int>{1, 2, 3}), "[1,2,3,]");
    EXPECT_EQ(ArrayUtils::ToString(std::vector<int>{}), "[]");
    EXPECT_EQ(ArrayUtils::ToString(std::vector<int>{1, 2, 3}, 2), "[1,2,]");
    EXPECT_THROW(ArrayUtils::ToString(std::vector<int>{1}, 2), ArgumentOutOfRangeException);
    EXPECT_TRUE(ArrayUtils::IsNullOrEmpty<int>(nullptr));
    const std::vector<int> one{1};
    EXPECT_FALSE(ArrayUtils::IsNullOrEmpty(&one));
}
