/*
 * Exercises DictionaryLRU mainly through ShowCache, which prints the most recently used entry
 * first, so each expected string fixes both content and order. Set, Add and TryGetValue move a
 * present key to the front, while ContainsKey leaves the order alone.
 */
#include "framework/core/collections/DictionaryLRU.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using Vorex::Core::DictionaryLRU;
namespace Collections = Vorex::Core::Collections;

TEST(DictionaryLRUTest, StoringIntoAFullCacheDropsTheLeastRecentlyUsed) {
    DictionaryLRU<std::string, std::string> cache(2);
    cache.Set("a", "pa");
    cache.Set("b", "pb");
    std::string path;
    ASSERT_TRUE(cache.TryGetValue("a", path));
    EXPECT_EQ(path, "pa");
    cache.Set("c", "pc");
    EXPECT_EQ(cache.ShowCache(), "[c:pc][a:pa]");
    EXPECT_FALSE(cache.TryGetValue("b", path));
    // A miss overwrites the earlier "pa" with an empty value.
    EXPECT_EQ(path, "");

    EXPECT_TRUE(cache.ContainsKey("a")); // only looks: a stays the least recently used
    EXPECT_TRUE(cache.Add("d", "pd"));
    EXPECT_EQ(cache.ShowCache(), "[d:pd][c:pc]");
}

TEST(DictionaryLRUTest, StoringOrAddingAPresentKeyUsesItAndKeepsItsValue) {
    DictionaryLRU<std::string, int> cache(3);
    cache.Set("a", 1);
    cache.Set("b", 2);
    // Moves a to the front, but the stored 1 stays and the 10 is dropped.
    cache.Set("a", 10);
    EXPECT_EQ(cache.ShowCache(), "[a:1][b:2]");
    EXPECT_FALSE(cache.Add("b", 20));
    EXPECT_EQ(cache.ShowCache(), "[b:2][a:1]");
    EXPECT_EQ(cache.Count(), 2);

    EXPECT_TRUE(cache.Remove("a"));
    EXPECT_FALSE(cache.Remove("a"));
    cache.Clear();
    EXPECT_EQ(cache.ShowCache(), "");
}

TEST(DictionaryLRUTest, MissingKeysAreAnsweredOrRefused) {
    DictionaryLRU<std::optional<std::string>, int> cache(2);
    int value = 7;
    // For a null key Add and TryGetValue answer false, and TryGetValue also resets the 7 to 0,
    // whereas Set throws.
    EXPECT_FALSE(cache.Add(std::nullopt, 1));
    EXPECT_FALSE(cache.TryGetValue(std::nullopt, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_THROW(cache.Set(std::nullopt, 1), Collections::ArgumentNullException);

    EXPECT_TRUE(cache.Add(std::string("x"), 1));
    EXPECT_EQ(cache.ShowCache(), "[x:1]");
}
