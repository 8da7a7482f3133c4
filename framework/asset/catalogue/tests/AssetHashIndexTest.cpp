// The flat hash table against std::unordered_map as the reference: the same answers over hashes that crowd
// the same slots, grow the table past its reserve and repeat with another bundle (the later one wins), and
// each bundle name held once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>

#include "framework/asset/catalogue/AssetHashIndex.h"

namespace {

using Vorex::Framework::Asset::AssetHashIndex;

TEST(AssetHashIndex, AnswersAsAMapDoes) {
    AssetHashIndex index;
    std::unordered_map<std::uint32_t, std::string> reference;
    index.Reserve(100);
    std::mt19937 rng(7);
    const auto set = [&](std::uint32_t hash, const std::string& bundle) {
        index.Set(hash, bundle);
        reference.insert_or_assign(hash, bundle);
    };
    // Ends of the range, runs of neighbours (one probe chain) and multiples of a power of two (same low bits).
    for (std::uint32_t hash : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu})
        set(hash, "edge");
    for (std::uint32_t i = 0; i < 3000; ++i) {
        set(1000 + i, "run" + std::to_string(i % 7));
        set(i << 16, "shift" + std::to_string(i % 5));
        set(rng(), "random" + std::to_string(i % 11));
    }
    for (std::uint32_t i = 0; i < 3000; i += 3)
        set(1000 + i, "again"); // a later entry replaces an earlier one
    ASSERT_EQ(index.size(), reference.size());
    for (const auto& [hash, bundle] : reference) {
        const std::string* found = index.Find(hash);
        ASSERT_NE(found, nullptr) << hash;
        EXPECT_EQ(*found, bundle) << hash;
    }
    for (std::uint32_t i = 0; i < 1000; ++i) {
        const std::uint32_t hash = rng();
        EXPECT_EQ(index.contains(hash), reference.contains(hash)) << hash;
    }
    EXPECT_EQ(index.BundleNames().size(), 1u + 7 + 5 + 11 + 1);
    EXPECT_TRUE(index.HoldsBundle("again"));
    EXPECT_FALSE(index.HoldsBundle("absent"));
}

TEST(AssetHashIndex, EmptyFindsNothing) {
    const AssetHashIndex index;
    EXPECT_EQ(index.Find(0), nullptr);
    EXPECT_TRUE(index.empty());
}

} // namespace
