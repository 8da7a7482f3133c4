/*
 * Compares InstanceRandom and PackInstance with the output of a Python script, word by word as raw
 * bits, so running it needs python3. Two further tests need no script: they check where the packed
 * words keep height, lightmap and marker bits, the upper end of the random range, and the choice
 * of level band by rank.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foliage/grass/GrassInstance.h"
#include "platform/testing/SourceTree.h"

namespace Foliage {
namespace {

// The reference's output lines, split into words ("random SEED w...", "pack w...").
std::vector<std::vector<std::string>> ReferenceLines() {
    const std::string script =
        Vorex::Testing::SourceFile("foliage/grass/tests/data/grass_instance_reference.py").string();
    // The deleter closes the pipe on each way out and is not run for a null pointer. A failed
    // start gives an empty list, which the totals at the end of the first test turn into a
    // failure.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("python3 '" + script + "'").c_str(), "r"), pclose);
    std::vector<std::vector<std::string>> lines;
    if (!pipe)
        return lines;
    char buffer[512];
    // fgets returns at most 511 characters at a time; a longer line would be split over two
    // entries.
    while (fgets(buffer, sizeof buffer, pipe.get())) {
        std::istringstream in(buffer);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        lines.push_back(words);
    }
    return lines;
}

std::uint32_t Hex(const std::string& text) {
    return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

TEST(GrassInstance, DrawsAndPackedWordsEqualTheReferenceBitForBit) {
    const auto lines = ReferenceLines();
    // The reference's pack cases: u, v, height, sizeY, size, rotation, WX, WZ, L, M.
    const PackedInputs packCases[] = {
        {0.0f, 0.0f, 0.0f, 600.0f, 0.0f, 0.0f, 0, 0, 0x00000000u, 0x00000000u},
        {1.0f, 1.0f, 600.0f, 600.0f, 8.4f, 1.0f, 63, 63, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0.25f, 0.75f, -12.5f, 600.0f, 1.5f, 0.5f, 5, 17, 0x03ABCDEFu, 0x0000FF80u},
        {0.5f, 0.125f, 123.456f, 50.0f, 2.0f, 0.999f, 33, 42, 0x0A123456u, 0x12345601u},
    };
    std::size_t packs = 0, seeds = 0;
    for (const auto& words : lines) {
        if (words.front() == "random") {
            // The tag, the seed, six integer draws and six float draws. One generator makes all
            // twelve in a row, so the float draws continue from the state the integer draws left.
            ASSERT_EQ(14u, words.size());
            InstanceRandom random;
            random.SetSeed(static_cast<std::uint32_t>(std::stoul(words[1])));
            for (std::size_t i = 0; i < 6; ++i)
                EXPECT_EQ(Hex(words[2 + i]), random.Get()) << words[1];
            // Compared as bits, so even a rounding difference in the last place fails.
            for (std::size_t i = 0; i < 6; ++i)
                EXPECT_EQ(Hex(words[8 + i]), std::bit_cast<std::uint32_t>(random.GetValue())) << words[1];
            ++seeds;
        } else if (words.front() == "pack") {
            // Pack lines carry no case number and are matched by position, so packCases must stay
            // in the script's order.
            ASSERT_LT(packs, std::size(packCases));
            const auto got = PackInstance(packCases[packs]);
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(Hex(words[1 + i]), got[i]) << "case " << packs << " word " << i;
            ++packs;
        }
    }
    // Without these totals, missing output would pass with nothing compared.
    EXPECT_EQ(5u, seeds);
    EXPECT_EQ(std::size(packCases), packs);
}

TEST(GrassInstance, EdgeWordsKeepTheirMeaning) {
    // Height 0 and the full height.
    EXPECT_EQ(0u, PackInstance({0, 0, 0.0f, 600, 0, 0, 0, 0, 0, 0})[1] & 0xFFu);
    // Full height is stored as 0x7FFE. Its low byte 0xFE goes to word 1; the high byte 0x7F is
    // split into 0x1F for word 0 and 3 for word 3.
    const auto full = PackInstance({0, 0, 600.0f, 600, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(0x7FFEu & 0xFFu, full[1] & 0xFFu);
    EXPECT_EQ(0x7Fu >> 2, full[0] >> 26);   // height bits 10-15 in x bits 26-31
    EXPECT_EQ(0x7Fu & 0x3u, full[3] >> 30); // height bits 8-9 in w bits 30-31
    // Lightmap bits 24-25 = 11 travel in w bits 26-27; every word carries the marker.
    const auto lit = PackInstance({0, 0, 0, 600, 0, 0, 0, 0, 0x03000000u, 0});
    EXPECT_EQ(3u, (lit[3] >> 26) & 3u);
    // The marker occupies bits 24-25 with the value 2. Lightmap bits left in that place would turn
    // it into 3, which is why they move.
    for (std::uint32_t word : lit)
        EXPECT_EQ(0x02000000u, word & 0x03000000u);

    // A state whose next word has the low 23 bits all set: GetValue is exactly 1.0.
    InstanceRandom random;
    // 0x7FFFF0 xor (0x7FFFF0 >> 19), that is xor 0xF, gives 0x7FFFFF. The range therefore includes
    // 1.0, and code that scales a draw to an index must allow for it.
    random.x = random.y = random.z = 0;
    random.w = 0x7FFFF0u;
    EXPECT_EQ(1.0f, random.GetValue());
    EXPECT_EQ(0x7FFFFFu, random.w & 0x7FFFFFu);
}

TEST(GrassInstance, BandsFollowRankAgainstThePercentages) {
    // Count 10, m_PerUnitNum 8, percentages (1, 0.7, 0.4): 1-3 band 2, 4-5 band 1, 6-8 band 0, 9-10 none.
    const int expected[] = {2, 2, 2, 1, 1, 0, 0, 0, -1, -1};
    std::array<int, 3> counts{};
    for (int k = 1; k <= 10; ++k) {
        // The limits are inclusive: rank 8 gives 1.0 and is still band 0, while rank 9 gives 1.125
        // and is dropped. Rank 3 gives 0.375, within 0.4, and rank 4 gives 0.5, so band 1.
        const int band = GetLODBand(static_cast<float>(k) / 8.0f, {1, 0.7f, 0.4f});
        EXPECT_EQ(expected[k - 1], band) << k;
        // Turned round so that counts[0] holds band 2, the lowest ranks; ranks without a band are
        // not counted, hence 8 of 10.
        if (band >= 0)
            ++counts[static_cast<std::size_t>(2 - band)];
    }
    EXPECT_EQ((std::array<int, 3>{3, 2, 3}), counts);
}

} // namespace
} // namespace Foliage
