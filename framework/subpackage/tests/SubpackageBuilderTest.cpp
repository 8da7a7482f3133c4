// The builder's catalogues decoded by an independent reader (flatc --json --raw-binary) and compared with what
// was asked for: names, signed CRC-32, sizes, offsets that concatenate the chunk, tags by position.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "framework/subpackage/tests/SubpackageFixture.h"

namespace {

using namespace Vorex::Testing::SubpackageTest;
using Vorex::Testing::TempFolder;

// Writes the buffer to a fresh temporary folder and lets flatc turn it into JSON. The output takes
// its name from the input's stem, so in.bin comes back as in.json. A failed flatc run throws,
// which fails the calling test.
nlohmann::json Decoded(const std::string& schema, const std::vector<std::uint8_t>& bytes) {
    TempFolder dir;
    Platform::FileSystem::WriteAllBytes(dir / "in.bin", bytes);
    // --defaults-json prints fields that hold their default value too. Without it an Offset of 0
    // or an IsBundle of false could be absent, and looking up a missing key in a const json object
    // is undefined. The bare -- separates the schema from the binary input.
    const std::string command = std::string(VOREX_FLATC) + " --json --strict-json --raw-binary --defaults-json -o " +
                                dir.Path() + " " + VOREX_SUBPACKAGE_SCHEMAS + "/" + schema + ".fbs -- " +
                                (dir / "in.bin");
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("flatc failed: " + command);
    const auto text = Platform::FileSystem::ReadAllBytes(dir / "in.json");
    return nlohmann::json::parse(text.begin(), text.end());
}

TEST(SubpackageBuilderTest, CataloguesDecodeAsDescribed) {
    CB::SubpackageBuildDescription d;
    d.optionalTags = {"opt"};
    // "base" and "more" are not in optionalTags, so they count as required tags; "opt" is listed
    // and takes "o" out of the required catalogue.
    d.resources = {{"ui", std::vector<std::uint8_t>(300, 0xAB), true, {"base"}},
                   {"Lua/a.lua", TextBytes("return 1"), false, {"base", "more"}},
                   {"o", TextBytes("optional"), true, {"opt"}}};
    const auto built = CB::SubpackageBuilder::Build(d);
    // ASSERT, not EXPECT, because the lines below index into the list.
    ASSERT_EQ(built.catalogues.size(), 3u);
    EXPECT_EQ(built.catalogues[0].name, "SubpackageBundleInfo.txt");
    EXPECT_EQ(built.catalogues[1].name, "SubpackageOptionalTagDescInfo.txt");
    EXPECT_EQ(built.catalogues[2].name, "SubpackageOptionalTagInfo_opt.txt");

    const auto required = Decoded("SubpackageInfoFB", built.catalogues[0].bytes);
    const auto& entries = required["ResFileInfos"];
    // Two of the three resources: "o" appears only in its own tag's catalogue.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["Name"], "ui");
    EXPECT_EQ(entries[0]["Size"], 300);
    EXPECT_EQ(entries[0]["Offset"], 0);
    EXPECT_EQ(entries[0]["Crc32"], CB::SubpackageBuilder::Crc32(std::vector<std::uint8_t>(300, 0xAB)));
    EXPECT_EQ(entries[0]["IsBundle"], true);
    EXPECT_EQ(entries[1]["Name"], "Lua/a.lua");
    EXPECT_EQ(entries[1]["Offset"], 300) << "resources are concatenated in their chunk";
    EXPECT_EQ(entries[1]["IsBundle"], false);
    EXPECT_EQ(required["TagInfos"][0]["Tag"], "base");
    // The numbers are positions in ResFileInfos: "ui" is 0 and "Lua/a.lua" is 1. Both carry
    // "base", while only the second carries "more".
    EXPECT_EQ(required["TagInfos"][0]["FileIndexs"], nlohmann::json::array({0, 1}));
    EXPECT_EQ(required["TagInfos"][1]["FileIndexs"], nlohmann::json::array({1}));
    ASSERT_EQ(required["ChunNames"].size(), 1u);
    const std::string chunkName = required["ChunNames"][0];
    EXPECT_EQ(built.chunks.at(0).name, chunkName);
    // 300 bytes of "ui" plus the 8 characters of "return 1".
    EXPECT_EQ(built.chunks.at(0).bytes.size(), 308u);

    const auto desc = Decoded("OptionalSubpackageInfoFB", built.catalogues[1].bytes);
    EXPECT_EQ(desc["OptionalTags"], nlohmann::json::array({"opt"}));
    EXPECT_EQ(desc["Tag2ResNames"][0]["ResNames"], nlohmann::json::array({"o"}));
    const auto tagFile = Decoded("OptionalTagInfoFB", built.catalogues[2].bytes);
    EXPECT_EQ(tagFile["Tag"], "opt");
    EXPECT_EQ(tagFile["ResFileInfos"][0]["Name"], "o");
    EXPECT_NE(tagFile["ChunkNames"][0], chunkName) << "an optional tag's resources lie in chunks of their own";
}

TEST(SubpackageBuilderTest, RefusesWhatACatalogueCannotSay) {
    CB::SubpackageBuildDescription twice;
    // The same name twice is refused, even with equal content and tags.
    twice.resources = {{"a", {}, true, {"t"}}, {"a", {}, true, {"t"}}};
    EXPECT_THROW(CB::SubpackageBuilder::Build(twice), std::invalid_argument);
    CB::SubpackageBuildDescription mixed;
    mixed.optionalTags = {"o"};
    // "t" is a required tag and "o" an optional one; a resource may not carry both kinds.
    mixed.resources = {{"a", {}, true, {"t", "o"}}};
    EXPECT_THROW(CB::SubpackageBuilder::Build(mixed), std::invalid_argument);
}

TEST(SubpackageBuilderTest, StartsANewChunkBeforeTheLimit) {
    CB::SubpackageBuildDescription d;
    d.maxChunkSize = 10;
    // With a limit of 10, "a" fills 6 bytes and "b" would bring the chunk to 12, so "b" opens
    // chunk 1 and its offset restarts at 0.
    d.resources = {{"a", std::vector<std::uint8_t>(6), true, {"t"}}, {"b", std::vector<std::uint8_t>(6), true, {"t"}}};
    const auto built = CB::SubpackageBuilder::Build(d);
    ASSERT_EQ(built.chunks.size(), 2u);
    const auto required = Decoded("SubpackageInfoFB", built.catalogues[0].bytes);
    EXPECT_EQ(required["ResFileInfos"][1]["ChunNameIndex"], 1);
    EXPECT_EQ(required["ResFileInfos"][1]["Offset"], 0);
}

} // namespace
