/*
 * Drives LRUCache through small scenarios and then through thousands of random steps against a
 * simple model. Many checks read ShowCache, which lists the most recently used entry first, so one
 * string fixes content and order together. Add tells by its bool whether an entry was given up and
 * by its last argument which value that was, writing a default value when there was none. Later
 * tests also call Locate before Add, and count shared_ptr owners to see when values are let go.
 */
#include "framework/core/collections/LRUCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using Vorex::Core::LRUCache;
namespace Collections = Vorex::Core::Collections;

namespace {

// A cache of capacity 2 holding a = 1 and b = 2, with b used last.
LRUCache<std::string, int> FullAB() {
    LRUCache<std::string, int> cache(2);
    int out = -1;
    cache.Add("a", 1, out);
    cache.Add("b", 2, out);
    return cache;
}

} // namespace

TEST(LRUCacheTest, TryGetValueUsesTheEntrySoTheOtherIsGivenUp) {
    auto cache = FullAB();
    int value = 0;
    ASSERT_TRUE(cache.TryGetValue("a", value));
    EXPECT_EQ(value, 1);

    int given = -1;
    EXPECT_TRUE(cache.Add("c", 3, given));
    EXPECT_EQ(given, 2);
    EXPECT_EQ(cache.ShowCache(), "[c:3][a:1]");
    EXPECT_FALSE(cache.ContainsKey("b"));
    EXPECT_EQ(cache.Count(), 2);

    EXPECT_FALSE(cache.TryGetValue("b", value));
    EXPECT_EQ(value, 0);
}

TEST(LRUCacheTest, ContainsKeyDoesNotUseTheEntry) {
    auto cache = FullAB();
    EXPECT_TRUE(cache.ContainsKey("a"));
    int given = -1;
    EXPECT_TRUE(cache.Add("c", 3, given));
    // Had ContainsKey used a, the value given up would be 2.
    EXPECT_EQ(given, 1);
    EXPECT_EQ(cache.ShowCache(), "[c:3][b:2]");
}

TEST(LRUCacheTest, AddingAPresentKeyUsesItAndKeepsItsValue) {
    auto cache = FullAB();
    int given = -1;
    // The 100 is dropped, and given is reset from -1 to 0 because no entry was given up.
    EXPECT_FALSE(cache.Add("a", 100, given));
    EXPECT_EQ(given, 0);
    EXPECT_EQ(cache.ShowCache(), "[a:1][b:2]");
    EXPECT_TRUE(cache.Add("c", 3, given)); // b is now the least recently used
    EXPECT_EQ(given, 2);
}

TEST(LRUCacheTest, EvictionWalksTheWholeRecencyOrder) {
    LRUCache<int, int> cache(3);
    int out = 0;
    for (int k = 1; k <= 3; ++k)
        cache.Add(k, k * 10, out);
    cache.TryGetValue(1, out); // order 1, 3, 2
    std::vector<int> given;
    for (int k = 4; k <= 6; ++k) {
        ASSERT_TRUE(cache.Add(k, k * 10, out));
        given.push_back(out);
    }
    // Keys leave from the back: 2, then 3, then 1, which the lookup had kept longest, while 4, 5
    // and 6 join at the front.
    EXPECT_EQ(given, (std::vector<int>{20, 30, 10}));
    EXPECT_EQ(cache.ShowCache(), "[6:60][5:50][4:40]");
}

TEST(LRUCacheTest, SetMaxCapacityIgnoresNonPositiveAndNeverShrinksAtOnce) {
    auto cache = FullAB();
    for (int bad : {0, -1}) {
        cache.SetMaxCapacity(bad);
        EXPECT_EQ(cache.MaxCapacity(), 2);
    }

    cache.SetMaxCapacity(1);
    EXPECT_EQ(cache.Count(), 2);
    int given = -1;
    EXPECT_TRUE(cache.Add("c", 3, given));
    // One new key pushes out one entry, a, even though two would have to go to reach the capacity
    // of 1.
    EXPECT_EQ(given, 1);
    EXPECT_EQ(cache.Count(), 2); // still above the capacity: each new key replaces one

    cache.SetMaxCapacity(3);
    EXPECT_FALSE(cache.Add("d", 4, given));
    EXPECT_EQ(cache.ShowCache(), "[d:4][c:3][b:2]");
}

TEST(LRUCacheTest, ShowCacheListsMostRecentFirstAndMissingValuesAsEmpty) {
    EXPECT_EQ(FullAB().ShowCache(), "[b:2][a:1]");
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((LRUCache<std::string, int>(4).ShowCache()), "");

    LRUCache<int, std::shared_ptr<double>> pointers(4);
    std::shared_ptr<double> out;
    pointers.Add(1, nullptr, out);
    pointers.Add(2, std::make_shared<double>(0.5), out);
    EXPECT_EQ(pointers.ShowCache(), "[2:0.5][1:]");
}

TEST(LRUCacheTest, RemoveByKeyAndByFilterKeepTheOthersInOrder) {
    LRUCache<int, int> cache(8);
    int out = 0;
    for (int k = 1; k <= 6; ++k)
        cache.Add(k, k, out);
    EXPECT_TRUE(cache.Remove(6));
    EXPECT_FALSE(cache.Remove(6));

    // The filter is given values, not keys, and the result is how many entries went: here two, 4
    // and 2.
    EXPECT_EQ(cache.Remove([](const int& v) { return v % 2 == 0; }), 2);
    EXPECT_EQ(cache.ShowCache(), "[5:5][3:3][1:1]");

    EXPECT_EQ(cache.Remove([](const int&) { return true; }), 3);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.ShowCache(), "");

    // Emptied by removal, the cache fills again up to its capacity before it gives anything up.
    for (int k = 1; k <= 8; ++k)
        EXPECT_FALSE(cache.Add(k, k, out));
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_FALSE(cache.Add(1, 1, out));
}

TEST(LRUCacheTest, EnumeratorStepsMostRecentFirstAndRefusesAChangedCache) {
    auto cache = FullAB();
    auto e = cache.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), (std::pair<std::string, int>{"b", 2}));
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), (std::pair<std::string, int>{"a", 1}));
    EXPECT_FALSE(e.MoveNext());
    // Past the end Current gives a default pair, an empty string and 0.
    EXPECT_EQ(e.Current(), (std::pair<std::string, int>{}));
    e.Reset();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current().first, "b");

    std::string keys;
    for (auto [key, value] : cache)
        keys += key + std::to_string(value);
    EXPECT_EQ(keys, "b2a1");

    int value = 0;
    // The entry a is at the back, so this lookup moves it to the front; the enumerator, already on
    // b, would otherwise go on through a changed order.
    cache.TryGetValue("a", value); // a use reorders the list
    EXPECT_THROW(e.MoveNext(), Collections::InvalidOperationException);
}

TEST(LRUCacheTest, RefusesMissingKeysAndCapacitiesBelowOne) {
    LRUCache<std::shared_ptr<int>, int> cache(2);
    int out = 0;
    try {
        cache.Add(nullptr, 1, out);
        FAIL() << "a null key was accepted";
    } catch (const Collections::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "key");
    }
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_FALSE(cache.Add(std::make_shared<int>(1), 1, out));

    for (int capacity : {0, -3})
        EXPECT_THROW((LRUCache<int, int>(capacity)), Collections::ArgumentOutOfRangeException);
}

namespace {

// Few distinct hashes, so probe runs are long, wrap around the table's end and are closed again on removal.
struct CrowdedHash {
    // Keys 0 to 89 fall on the three values 0, 1 and 2, thirty keys on each.
    std::size_t operator()(int key) const { return static_cast<std::size_t>(key % 3); }
};

} // namespace

// Random adds, uses, removals and filters against a plain list of (key, value), most recent first.
TEST(LRUCacheTest, RandomOperationsMatchAPlainRecencyList) {
    // Each capacity is below the 90 possible keys, so the cache can fill up and has to give
    // entries up; with 1 the front and the back are the same entry.
    for (const int capacity : {1, 7, 40}) {
        LRUCache<int, int, CrowdedHash> cache(capacity);
        std::vector<std::pair<int, int>> model;
        const auto find = [&](int key) {
            return std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
        };
        // A fixed seed per capacity makes a failing step repeatable.
        unsigned seed = 12345u + static_cast<unsigned>(capacity);
        // Unsigned arithmetic wraps by definition, and the shift drops the low bits, which repeat
        // with short periods in a generator of this kind.
        const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
        for (int step = 0; step < 4000; ++step) {
            const int key = static_cast<int>(next() % 90);
            // Of the ten draws, 0 to 4 add, 5 and 6 look up, 7 and 8 remove by key, and 9 removes
            // by filter.
            const unsigned op = next() % 10;
            if (op < 5) {
                int given = -1;
                // The place found here is handed to Add with no change to the cache in between.
                const auto at = cache.Locate(key);
                ASSERT_EQ(at.Found(), find(key) != model.end());
                const bool replaced = cache.Add(at, key, step, given);
                if (auto it = find(key); it != model.end()) {
                    // Brings the used entry to the front and shifts those before it by one: keys
                    // 5, 3, 1 with it at 1 become 1, 5, 3. The model's old value stays, as Add
                    // keeps it.
                    std::rotate(model.begin(), it, it + 1);
                    ASSERT_FALSE(replaced);
                } else if (static_cast<int>(model.size()) < capacity) {
                    model.insert(model.begin(), {key, step});
                    ASSERT_FALSE(replaced);
                } else {
                    ASSERT_TRUE(replaced);
                    // The least recently used entry is at the model's back and has to be compared
                    // before pop_back removes it.
                    ASSERT_EQ(given, model.back().second);
                    model.pop_back();
                    model.insert(model.begin(), {key, step});
                }
            } else if (op < 7) {
                int value = -1;
                const auto it = find(key);
                ASSERT_EQ(cache.TryGetValue(key, value), it != model.end());
                if (it != model.end()) {
                    ASSERT_EQ(value, it->second);
                    std::rotate(model.begin(), it, it + 1);
                }
            } else if (op < 9) {
                const auto it = find(key);
                ASSERT_EQ(cache.Remove(key), it != model.end());
                if (it != model.end())
                    model.erase(it);
            } else {
                // Values are step numbers, so this drops what odd steps stored. erase_if returns
                // the number erased, which the cache's Remove must match.
                const int odd = static_cast<int>(std::erase_if(model, [](const auto& e) { return e.second % 2; }));
                ASSERT_EQ(cache.Remove([](const int& v) { return v % 2 != 0; }), odd);
            }
            std::string shown;
            for (const auto& [k, v] : model)
                shown += "[" + std::to_string(k) + ":" + std::to_string(v) + "]";
            ASSERT_EQ(cache.ShowCache(), shown) << "step " << step;
            ASSERT_EQ(cache.Count(), static_cast<int>(model.size()));
            // ContainsKey leaves the order alone, so asking for every key after each step does not
            // disturb the next comparison; TryGetValue would.
            for (int k = 0; k < 90; ++k)
                ASSERT_EQ(cache.ContainsKey(k), find(k) != model.end()) << "key " << k << " step " << step;
        }
        // A copy keeps the order and owns its entries.
        const auto copy = cache;
        EXPECT_EQ(copy.ShowCache(), cache.ShowCache());
        cache.Clear();
        EXPECT_EQ(copy.Count(), static_cast<int>(model.size()));
        EXPECT_EQ(cache.Count(), 0);
    }
}

// Nodes are kept by the index for reuse: a removed entry must still let go of its key and value at once, a later
// entry in its room must read as itself, and a moved or cleared cache must keep working.
TEST(LRUCacheTest, RemovedEntriesLetGoOfTheirValuesAtOnceAndTheirRoomsServeLaterEntries) {
    const auto held = std::make_shared<int>(0);
    const auto key = [](int round, int i) {
        return "a key long enough to live on the heap, round " + std::to_string(round) + ", entry " + std::to_string(i);
    };
    LRUCache<std::string, std::shared_ptr<int>> cache(100);
    for (int round = 0; round < 3; ++round) {
        std::shared_ptr<int> given;
        for (int i = 0; i < 60; ++i)
            EXPECT_FALSE(cache.Add(key(round, i), held, given));
        // held itself plus 60 entries; each round starts with an emptied cache, so the sum is the
        // same every time.
        EXPECT_EQ(held.use_count(), 61);
        for (int i = 0; i < 60; i += 2)
            EXPECT_TRUE(cache.Remove(key(round, i)));
        EXPECT_EQ(held.use_count(), 31);
        // Keys 100 to 129 are new in this round, and 30 + 30 entries stay under the capacity of
        // 100, so nothing is given up.
        for (int i = 0; i < 30; ++i) // into the rooms just freed
            cache.Add(key(round, 100 + i), std::make_shared<int>(i), given);
        for (int i = 0; i < 60; ++i)
            EXPECT_EQ(cache.ContainsKey(key(round, i)), i % 2 == 1) << i;
        std::shared_ptr<int> value;
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(cache.TryGetValue(key(round, 100 + i), value));
            EXPECT_EQ(*value, i);
        }
        value.reset();
        // Takes over the 30 old and 30 new entries. Were an entry with held left behind in cache,
        // the use count of 1 below would not be reached.
        auto moved = std::move(cache);
        EXPECT_EQ(moved.Count(), 60);
        if (round == 1)
            moved.Clear();
        else
            moved.Remove([](const std::shared_ptr<int>&) { return true; });
        EXPECT_EQ(held.use_count(), 1);
        EXPECT_EQ(moved.Count(), 0);
        // Gives the moved-from cache its contents back, so the next round also shows that it can
        // be filled again.
        cache = std::move(moved);
    }
}

// A key given by move is stored whether it goes below capacity or into the room of the entry given up, and a key
// already present leaves the given one as it was (keys long enough to live on the heap, so a move shows).
TEST(LRUCacheTest, KeysGivenByMoveAreStoredAndAPresentKeyLeavesTheGivenOneAlone) {
    const auto key = [](char c) { return std::string(40, c); };
    LRUCache<std::string, std::shared_ptr<int>> cache(2);
    std::shared_ptr<int> given;
    for (const char c : {'a', 'b', 'c'}) {
        std::string k = key(c);
        // Locate has to read the key before Add may move its text away.
        const auto at = cache.Locate(k);
        // Only c finds the cache full, so only its Add returns true and hands out a's value.
        EXPECT_EQ(cache.Add(at, std::move(k), std::make_shared<int>(c), given), c == 'c');
    }
    ASSERT_TRUE(given);
    EXPECT_EQ(*given, 'a');
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_FALSE(cache.ContainsKey(key('a')));
    std::shared_ptr<int> value;
    for (const char c : {'b', 'c'}) {
        ASSERT_TRUE(cache.TryGetValue(key(c), value)) << c;
        EXPECT_EQ(*value, c);
    }

    std::string present = key('b');
    const auto at = cache.Locate(present);
    EXPECT_FALSE(cache.Add(at, std::move(present), std::make_shared<int>(0), given));
    // std::move is only a cast, so the string still holds its text when Add did not take it.
    EXPECT_EQ(present, key('b'));
    // given still pointed to a's value; Add reset it because nothing was given up this time.
    EXPECT_FALSE(given);
    ASSERT_TRUE(cache.TryGetValue(key('b'), value));
    EXPECT_EQ(*value, 'b');
}
