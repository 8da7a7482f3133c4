// The required catalogue container over real packages: catalogues written by the content builder or by flatc
// from JSON, read through the real file system behind the bridges.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <thread>

#include "framework/core/base/TextFormat.h"
#include "framework/subpackage/container/SubPackageBundleInfoContainer.h"
#include "framework/subpackage/container/detail/CatalogueEntries.h"
#include "framework/subpackage/tests/SubpackageFixture.h"
#include "platform/log/Log.h"
#include "platform/testing/NamedCase.h"

namespace {

using namespace Vorex::Testing::SubpackageTest;
using Vorex::Framework::Asset::Subpackage::SubPackageBundleInfo;
using Vorex::Framework::Asset::Subpackage::SubPackageBundleInfoContainer;
using Vorex::Framework::Asset::Subpackage::SubPackageResFileInfoPtr;
using Container = SubPackageBundleInfoContainer;
using Strings = std::vector<std::string>;
using Platform::LogLevel;
using Vorex::Testing::TempFolder;

// The build most tests here start from: four resources of 15, 6, 8 and 11 bytes, 40 in all.
// "common" stands under both tags, so the tag sizes 29 and 17 add up to 46, more than the total.
// The backslash in the script's name is there to show that names are normalised. Changing a text
// or a tag changes the sums expected in LoadsTheBuiltCatalogue.
CB::SubpackageBuildDescription TwoTags() {
    CB::SubpackageBuildDescription d;
    d.resources = {
        {"ui", TextBytes("ui bundle bytes"), true, {"base"}},
        {"common", TextBytes("common"), true, {"base", "extra"}},
        {"Lua\\main.lua", TextBytes("print(1)"), false, {"base"}},
        {"hero", TextBytes("hero bundle"), true, {"extra"}},
    };
    return d;
}

class SubPackageBundleInfoContainerTest : public SubpackageFixture {};

TEST_F(SubPackageBundleInfoContainerTest, LoadsTheBuiltCatalogue) {
    const auto built = CB::SubpackageBuilder::Build(TwoTags());
    StartWith(built);
    const auto c = Container::LoadSubPackageInfo("");
    ASSERT_TRUE(c);

    EXPECT_EQ(c->TagSequence, (Strings{"base", "extra"}));
    EXPECT_EQ(c->Tag2ResFileDic.at("base"), (Strings{"ui", "common", "Lua/main.lua"})) << "separators normalised";
    EXPECT_EQ(c->Tag2ResFileDic.at("extra"), (Strings{"common", "hero"}));
    // Four records and not five: "common" is listed under two tags but has one record. It is an
    // assert because the checks that follow look records up by name.
    ASSERT_EQ(c->GetResFileCount(), 4);
    EXPECT_EQ(c->ChunkListName, "chunklist");

    std::shared_ptr<SubPackageBundleInfo> bundle;
    EXPECT_TRUE(c->TryGetBundleInfo("common", bundle));
    EXPECT_EQ(*bundle->Tags, (Strings{"base", "extra"}));
    // Compares addresses, not text: the "base" string in both records must be the same object.
    EXPECT_EQ(&c->ResFileDic.at("ui")->Tags->front(), &bundle->Tags->front()) << "records share a tag's text";
    EXPECT_FALSE(c->TryGetBundleInfo("Lua/main.lua", bundle)) << "another file is no bundle";
    // A second pointer of the base record type is needed, because the bundle lookup refuses this
    // name while the general lookup finds it.
    SubPackageResFileInfoPtr other;
    EXPECT_TRUE(c->TryGetResFileInfo("Lua/main.lua", other));
    EXPECT_EQ(other->SavePath(), Outer("Lua/main.lua"));

    EXPECT_EQ(c->GetTagSize("base"), 15.0 + 6 + 8);
    EXPECT_EQ(c->GetTagSize("nope"), 0.0);
    // "common" counts in full under each of its tags, so this is 6 + 11 = 17 although the same 6
    // bytes are already part of the 29 of "base".
    EXPECT_EQ(c->GetTag2Size().at("extra"), 6.0 + 11);
    // A null list stands for the whole catalogue, here 15 + 6 + 8 + 11 = 40.
    EXPECT_EQ(c->GetResFileTotalSize(nullptr), 15 + 6 + 8 + 11);
    const Strings both{"base", "extra"};
    EXPECT_EQ(c->GetResFileTotalSize(&both), 15 + 6 + 8 + 11) << "a record under two tags counts once";
    // Sizes by name list are a plain sum, 6 + 6 = 12, unlike the sum over tags above, which counts
    // a shared record once.
    const Strings twice{"common", "common"};
    EXPECT_EQ(c->GetResFileListSize(&twice), 12) << "a name listed twice counts twice";
    EXPECT_FALSE(c->ContainsTag("  "));
    EXPECT_FALSE(c->ContainsTag(""));
    EXPECT_TRUE(c->ContainsTag("extra"));

    // Capturing starts only here, so the count below covers just the two size lookups. The unknown
    // name logs one line and the empty name none, though both give 0.
    Platform::LogCapture log;
    EXPECT_EQ(c->GetResFileSize("missing"), 0);
    EXPECT_EQ(c->GetResFileSize(""), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        std::string(Container::kResFileMissingBegin) + "missing" + Container::kResFileMissingEnd));
}

// Every record's CRC against an independent CRC-32 (python's zlib) of its range in the chunk file.
// Records share the container's block and chunk names: one handed out outlives the container, whole, and is the
// same record the map gives.
TEST_F(SubPackageBundleInfoContainerTest, ARecordHandedOutOutlivesItsContainer) {
    StartWith(CB::SubpackageBuilder::Build(TwoTags()));
    auto c = Container::LoadSubPackageInfo("");
    ASSERT_EQ(c->GetResFileCount(), 4);
    // Copied as text, not held by reference, since the container is released before the
    // comparison.
    const std::string chunk = c->ResFileList[3]->ChunkFile;
    SubPackageResFileInfoPtr hero = c->ResFileDic.at("hero");
    EXPECT_EQ(hero, c->ResFileList[3]) << "the list and the map hold the same record";
    // The name map behaves like a standard map on a miss: at() throws and count() gives 0, with no
    // entry made by asking.
    EXPECT_THROW(c->ResFileDic.at("nope"), std::out_of_range);
    EXPECT_EQ(c->ResFileDic.count("nope"), 0u);
    // Drops the container while the record is still held. The texts read after this must therefore
    // be kept alive through the record's own pointer.
    c.reset();
    EXPECT_EQ(hero->ResName, "hero");
    EXPECT_EQ(hero->ChunkFile, chunk);
    EXPECT_EQ(hero->GetRelativeUrlPath(), chunk);
    EXPECT_EQ(*hero->Tags, Strings{"extra"});
}

TEST_F(SubPackageBundleInfoContainerTest, RecordsPointAtTheirBytesInTheChunks) {
    const auto built = CB::SubpackageBuilder::Build(TwoTags());
    StartWith(built);
    // The chunks go to a folder of their own, because the catalogue only names them and the load
    // does not need them.
    TempFolder chunks;
    CB::SubpackageBuilder::WriteChunks(built, chunks.Path());
    const auto c = Container::LoadSubPackageInfo("");
    for (const auto& r : c->ResFileList) {
        // A Python slice excludes its end, so the inclusive ChunkTo needs one more. The 1ull makes
        // that sum 64 bits wide; in 32 bits a last byte at 4294967295 would wrap to 0 and give an
        // empty slice. The script then turns the unsigned checksum into the signed form the record
        // keeps, so 4294967295 becomes -1.
        const std::string script = "import zlib,sys; b=open(sys.argv[1],'rb').read()[" + std::to_string(r->ChunkFrom) +
                                   ":" + std::to_string(r->ChunkTo + 1ull) +
                                   "]; v=zlib.crc32(b); print(v-(1<<32) if v>=1<<31 else v)";
        // The script stands inside double quotes for the shell, so it may use only single quotes
        // itself. The quotes also keep its < and > from being read as redirections.
        const std::string out = CommandOutput("python3 -c \"" + script + "\" " + chunks.Path() + "/" + r->ChunkFile);
        EXPECT_EQ(std::stol(out), r->Crc32) << r->ResName;
    }
}

TEST_F(SubPackageBundleInfoContainerTest, ALevelReadsItsOwnCopy) {
    auto d = TwoTags();
    // The level becomes a prefix of the catalogue's file name. Only the "low" copy is written,
    // which is why the default level finds nothing below.
    d.level = "low";
    StartWith(CB::SubpackageBuilder::Build(d));
    EXPECT_EQ(Container::GetContainerFilePath("low"), "VorexSetting/low_SubpackageBundleInfo.txt");
    EXPECT_TRUE(Container::IsExistSubpackageInfo("low"));
    EXPECT_FALSE(Container::IsExistSubpackageInfo(""));
    EXPECT_EQ(Container::LoadSubPackageInfo("low")->GetResFileCount(), 4);

    Platform::LogCapture log;
    const auto none = Container::LoadSubPackageInfo("");
    // A missing catalogue still gives a container, so callers get zero counts and an error line
    // rather than a null pointer.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetResFileCount(), 0);
    EXPECT_EQ(none->GetResFileTotalSize(nullptr), 0);
    EXPECT_TRUE(log.Has(LogLevel::Error, Container::kCatalogueMissing)) << "the bare file name, also for a level";
}

TEST_F(SubPackageBundleInfoContainerTest, LastModifyTime) {
    StartWith(CB::SubpackageBuilder::Build(TwoTags()));
    // The earliest time point stands for no file in the writable package, so it compares as older
    // than any real file.
    EXPECT_EQ(Container::GetSubPackageInfoLastModifyTime(""), Container::Clock::time_point::min())
        << "only in the built-in package";

    // One byte is enough, as this query looks at the file's times and does not need a readable
    // catalogue.
    WriteOuterSetting("SubpackageBundleInfo.txt", TextBytes("x"));
    const std::string real = Outer("VorexSetting/SubpackageBundleInfo.txt");
    // The later of the two times counts. A file copied with an old write time would otherwise look
    // older than its arrival.
    const auto expected =
        std::max(Platform::FileSystem::GetLastWriteTime(real), Platform::FileSystem::GetCreationTime(real));
    EXPECT_EQ(Container::GetSubPackageInfoLastModifyTime(""), expected);

    // A write after creation moves it on.
    std::filesystem::last_write_time(real, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    // The write time was set an hour ahead, so it is clearly later than the creation time and the
    // result does not depend on the clock's resolution.
    EXPECT_EQ(Container::GetSubPackageInfoLastModifyTime(""), Platform::FileSystem::GetLastWriteTime(real));
    EXPECT_GT(Container::GetSubPackageInfoLastModifyTime(""), expected);
}

// Edge cases a builder would not write, from flatc.
TEST_F(SubPackageBundleInfoContainerTest, DuplicatesKeepTheFirstAndIndexesCountKeptEntries) {
    // Five entries with two repeated names. Entries 1 and 3 are dropped, leaving a, b and c at
    // positions 0, 1 and 2. Tag index 2 therefore means "c"; counted over the entries as written
    // it would mean "b".
    const auto bytes = FlatcBuffer("SubpackageInfoFB", R"({
      ResFileInfos: [
        { Name: "a", Crc32: -2147483648, Size: 4, ChunNameIndex: 0, Offset: 0, IsBundle: true },
        { Name: "a", Crc32: 2, Size: 9, ChunNameIndex: 0, Offset: 4, IsBundle: true },
        { Name: "b", Crc32: 3, Size: 5, ChunNameIndex: 1, Offset: 0 },
        { Name: "b", Crc32: 4, Size: 6, ChunNameIndex: 1, Offset: 5, IsBundle: true },
        { Name: "c", Size: 1, ChunNameIndex: 1, Offset: 11, IsBundle: true }
      ],
      TagInfos: [ { Tag: "t", FileIndexs: [0, 2] }, { Tag: "empty" } ],
      ChunNames: ["c0", "c1"]
    })");
    // The build is left empty and the catalogue is passed in as a file, which is how the tests
    // below place bytes that the builder would not produce.
    StartWith({}, {SettingFile("SubpackageBundleInfo.txt", bytes)});
    const auto c = Container::LoadSubPackageInfo("");
    ASSERT_EQ(c->GetResFileCount(), 3);
    EXPECT_EQ(c->ResFileList[0]->Crc32, std::numeric_limits<std::int32_t>::min()) << "top bit set reads negative";
    EXPECT_EQ(c->ResFileList[0]->FileSize(), 4u) << "the first of two equal names is kept";
    std::shared_ptr<SubPackageBundleInfo> bundle;
    EXPECT_FALSE(c->TryGetBundleInfo("b", bundle)) << "the other file came first under \"b\"";
    EXPECT_EQ(c->Tag2ResFileDic.at("t"), (Strings{"a", "c"})) << "index 2 is the third kept entry";
    EXPECT_TRUE(c->Tag2ResFileDic.at("empty").empty());
    EXPECT_FALSE(c->ResFileDic.at("b")->IsBundle()) << "no IsBundle is another file";
}

TEST_F(SubPackageBundleInfoContainerTest, ATagListedTwiceFailsTheLoadKeepingWhatWasBuilt) {
    // The catalogue is well formed as a buffer, and only the repeated tag is wrong. The records
    // are built before the tags, so the one record is already there when the load fails.
    const auto bytes = FlatcBuffer("SubpackageInfoFB", R"({
      ResFileInfos: [ { Name: "a", Size: 1, IsBundle: true } ],
      TagInfos: [ { Tag: "t", FileIndexs: [0] }, { Tag: "t", FileIndexs: [0] } ],
      ChunNames: ["c0"]
    })");
    StartWith({}, {SettingFile("SubpackageBundleInfo.txt", bytes)});
    Platform::LogCapture log;
    const auto c = Container::LoadSubPackageInfo("");
    ASSERT_TRUE(c);
    EXPECT_TRUE(log.Has(LogLevel::Error, Container::kLoadFailed));
    // The failure is logged as one exception and does not reach the caller, who gets the container
    // with the record built so far.
    EXPECT_EQ(log.Count(LogLevel::Exception), 1u);
    EXPECT_EQ(c->GetResFileCount(), 1);
}

TEST_F(SubPackageBundleInfoContainerTest, AbsentVectorsReadAsEmpty) {
    // An empty table is a valid catalogue, unlike the damaged bytes further down, so it loads with
    // no error. The chunk list name stays without a value and is not an empty text.
    StartWith({}, {SettingFile("SubpackageBundleInfo.txt", FlatcBuffer("SubpackageInfoFB", "{}"))});
    Platform::LogCapture log;
    const auto c = Container::LoadSubPackageInfo("");
    EXPECT_EQ(c->GetResFileCount(), 0);
    EXPECT_TRUE(c->TagSequence.empty());
    EXPECT_FALSE(c->ChunkListName.has_value());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Entries the record cannot hold, or whose save path would leave the writable package, are refused each with a
// logged error naming the entry; the rest of the catalogue loads.
struct RefusedEntry : Vorex::Testing::NamedCase {
    const char* entry;  // JSON of the refused entry
    const char* logged; // a fragment of its error line
};

// Each row gives one bad entry and the part of the error line that identifies it. The offset rows
// turn on the last byte having to fit in 32 bits: offset 4294967295 with size 2 ends at
// 4294967296, one too many. The chunk rows use -1 and 1 against a list of one name. The path rows
// cover bundles as well as other files.
const RefusedEntry kRefused[] = {
    {{"OffsetAt4GiB"},
     R"({ Name: "far", Size: 1, Offset: 4294967296, IsBundle: true })",
     "\"far\" lies at offset 4294967296"},
    {{"LastByteAt4GiB"}, R"({ Name: "edge", Size: 2, Offset: 4294967295, IsBundle: true })", "\"edge\" lies at offset"},
    {{"NegativeOffset"}, R"({ Name: "neg", Size: 1, Offset: -1, IsBundle: true })", "\"neg\" lies at offset -1"},
    {{"ChunkIndexNegative"},
     R"({ Name: "cn", Size: 1, ChunNameIndex: -1, IsBundle: true })",
     "\"cn\" names chunk -1 of 1"},
    {{"ChunkIndexPastEnd"},
     R"({ Name: "cp", Size: 1, ChunNameIndex: 1, IsBundle: true })",
     "\"cp\" names chunk 1 of 1"},
    {{"ParentPart"}, R"({ Name: "../../evil", Size: 1 })", "\"../../evil\" would be saved outside"},
    {{"BackslashParent"}, R"({ Name: "a\\..\\..\\evil", Size: 1 })", "would be saved outside"},
    {{"Absolute"}, R"({ Name: "/etc/evil", Size: 1 })", "\"/etc/evil\" would be saved outside"},
    {{"Drive"}, R"({ Name: "C:/evil", Size: 1 })", "\"C:/evil\" would be saved outside"},
    {{"BundleParent"}, R"({ Name: "../evil", Size: 1, IsBundle: true })", "\"../evil\" would be saved outside"},
    {{"EmptyName"}, R"({ Name: "", Size: 1 })", "\"\" would be saved outside"},
    {{"Nul"}, R"({ Name: "a\u0000b", Size: 1 })", "would be saved outside"},
    {{"EmptyPart"}, R"({ Name: "a//b", Size: 1 })", "\"a//b\" would be saved outside"},
    {{"DotPart"}, R"({ Name: "a/./b", Size: 1 })", "\"a/./b\" would be saved outside"},
    {{"TrailingSlash"}, R"({ Name: "a/", Size: 1 })", "\"a/\" would be saved outside"},
    {{"ParentLast"}, R"({ Name: "a/..", Size: 1 })", "\"a/..\" would be saved outside"},
    {{"BundleInnerParent"}, R"({ Name: "x/../../evil", Size: 1, IsBundle: true })", "would be saved outside"},
};

// Joins the package fixture with a table row, so that every row gets its own set-up and tear-down.
class RefusedEntries : public SubpackageFixture, public ::testing::WithParamInterface<RefusedEntry> {};

TEST_P(RefusedEntries, AreSkippedWithAnErrorAndTheRestLoads) {
    // The bad entry is placed between two good ones. This shows that loading goes on after a
    // refusal and that the positions of later entries move up.
    const std::string json = std::string(R"({ ResFileInfos: [ { Name: "ok", Size: 4, IsBundle: true }, )") +
                             GetParam().entry +
                             R"(, { Name: "last", Size: 4, Offset: 4294967292 } ],
      TagInfos: [ { Tag: "t", FileIndexs: [0, 1] } ], ChunNames: ["c0"] })";
    StartWith({}, {SettingFile("SubpackageBundleInfo.txt", FlatcBuffer("SubpackageInfoFB", json))});
    Platform::LogCapture log;
    const auto c = Container::LoadSubPackageInfo("");
    ASSERT_EQ(c->GetResFileCount(), 2);
    EXPECT_EQ(c->ResFileList[0]->ResName, "ok");
    EXPECT_EQ(c->ResFileList[1]->ResName, "last");
    // The last byte is 4294967292 + 4 - 1 = 4294967295, the largest value 32 bits can hold, so
    // this entry sits just inside the limit that the rows above cross.
    EXPECT_EQ(c->ResFileList[1]->ChunkTo, 4294967295u) << "a last byte just below 4 GiB is fine";
    // In the JSON, index 1 is the refused entry. Counted over the kept entries it is "last".
    EXPECT_EQ(c->Tag2ResFileDic.at("t"), (Strings{"ok", "last"})) << "indexes count the kept entries";
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, GetParam().logged));
}

// Makes one test for each row of the table, so a new case needs only a new row.
INSTANTIATE_TEST_SUITE_P(Catalogue, RefusedEntries, ::testing::ValuesIn(kRefused), Vorex::Testing::CaseName());

// A folder of the writable root that links outside it refuses every entry saved in it, the second as the first,
// while entries of a plain folder beside it load.
TEST_F(SubPackageBundleInfoContainerTest, AFolderLinkedOutsideTheRootRefusesEachOfItsEntries) {
    // Linked and plain folders alternate, so an answer remembered for one folder and wrongly used
    // for the next would show in the records kept.
    const std::string json = R"({ ResFileInfos: [ { Name: "Res/linked/a", Size: 1 }, { Name: "Res/plain/b", Size: 1 },
      { Name: "Res/linked/c", Size: 1 }, { Name: "Res/plain/d", Size: 1 } ], ChunNames: ["c0"] })";
    StartWith({}, {SettingFile("SubpackageBundleInfo.txt", FlatcBuffer("SubpackageInfoFB", json))});
    TempFolder outside;
    std::filesystem::create_directories(Outer("Res"));
    // The link must stand before the load, since entries are checked while the catalogue is read.
    // The names have no parent parts, so only following the link on disk can show that they lead
    // outside.
    std::filesystem::create_directory_symlink(outside.Path(), Outer("Res/linked"));
    Platform::LogCapture log;
    const auto c = Container::LoadSubPackageInfo("");
    ASSERT_EQ(c->GetResFileCount(), 2);
    EXPECT_EQ(c->ResFileList[0]->ResName, "Res/plain/b");
    EXPECT_EQ(c->ResFileList[1]->ResName, "Res/plain/d");
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "\"Res/linked/a\" would be saved outside"));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "\"Res/linked/c\" would be saved outside"));
}

// Bytes that are no catalogue take the missing-file path; indexes out of range skip what they name.
struct HostileBytes : Vorex::Testing::NamedCase {
    // Gets the bytes of a valid catalogue, so a case can damage one spot and leave the rest
    // intact; cases that need no valid bytes ignore it.
    std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>& good)> make;
};

const HostileBytes kHostile[] = {
    {{"ZeroLength"}, [](const auto&) { return std::vector<std::uint8_t>{}; }},
    {{"RandomBytes"},
     [](const auto&) {
         std::vector<std::uint8_t> b(512);
         // A fixed start value gives the same bytes on every run, so a failure can be repeated.
         std::uint32_t x = 12345;
         for (auto& v : b)
             v = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
         return b;
     }},
    {{"Truncated"},
     [](const auto& good) { return std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2); }},
    {{"RootOffsetPastEnd"},
     [](const auto& good) {
         // A FlatBuffer begins with the little-endian offset of its root table. With its low bytes
         // set to F0 FF the offset is at least 65520, far past the end of this small catalogue.
         auto b = good;
         b[0] = 0xF0;
         b[1] = 0xFF;
         return b;
     }},
    {{"StringLengthPastEnd"},
     [](const auto& good) {
         // The chunk-list name's length word is made huge.
         auto b = good;
         // A FlatBuffer string is stored as a four-byte length followed by its text, so the length
         // lies directly before the place where the name is found. Filled with 7F it claims
         // 2139062143 bytes.
         const std::string name = "chunklist";
         const auto it = std::search(b.begin(), b.end(), name.begin(), name.end());
         std::fill(it - 4, it, 0x7F);
         return b;
     }},
};

class HostileCatalogues : public SubpackageFixture, public ::testing::WithParamInterface<HostileBytes> {};

TEST_P(HostileCatalogues, GiveAnEmptyContainerAndTheMissingLine) {
    // The same build that loads with four records elsewhere, so the empty result here comes from
    // the damage alone.
    const auto good = CB::SubpackageBuilder::Build(TwoTags()).catalogues.at(0).bytes;
    StartWith({}, {SettingFile("SubpackageBundleInfo.txt", GetParam().make(good))});
    Platform::LogCapture log;
    const auto c = Container::LoadSubPackageInfo("");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetResFileCount(), 0);
    // Damaged bytes and an absent file end in the same error line, so a caller handles both in one
    // way.
    EXPECT_TRUE(log.Has(LogLevel::Error, Container::kCatalogueMissing));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, HostileCatalogues, ::testing::ValuesIn(kHostile), Vorex::Testing::CaseName());

TEST_F(SubPackageBundleInfoContainerTest, FileIndexesOutOfRangeAreSkippedWithAnError) {
    const auto bytes = FlatcBuffer("SubpackageInfoFB", R"({
      ResFileInfos: [ { Name: "a", Size: 1, IsBundle: true } ],
      TagInfos: [ { Tag: "t", FileIndexs: [-1, 0, 1] } ], ChunNames: ["c0"] })");
    StartWith({}, {SettingFile("SubpackageBundleInfo.txt", bytes)});
    Platform::LogCapture log;
    const auto c = Container::LoadSubPackageInfo("");
    EXPECT_EQ(c->Tag2ResFileDic.at("t"), (Strings{"a"}));
    // Indexes -1 and 1 each log a line, and index 0 between them still resolves. One bad index
    // does not cost the tag its other files.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "tag \"t\" lists file -1 of 1"));
}

TEST_F(SubPackageBundleInfoContainerTest, UnsafeLevelsAreRefused) {
    StartWith(CB::SubpackageBuilder::Build(TwoTags()));
    // A level becomes part of a file name, so separators, dot names and blanks are refused.
    for (const std::string level : {"..", ".", "../x", "a/b", "a b", "lo\\w"}) {
        // A new capture for each level, so that a line logged for an earlier one cannot satisfy
        // the check.
        Platform::LogCapture log;
        const auto c = Container::LoadSubPackageInfo(level);
        ASSERT_TRUE(c) << level;
        EXPECT_EQ(c->GetResFileCount(), 0) << level;
        EXPECT_TRUE(log.Has(LogLevel::Error, Vorex::Core::FormatNumbered(
                                                 Vorex::Framework::Asset::Subpackage::detail::kUnsafeName, {level})))
            << level;
    }
    EXPECT_EQ(Container::LoadSubPackageInfo("")->GetResFileCount(), 4) << "the default level still loads";
}

TEST_F(SubPackageBundleInfoContainerTest, DumpContentIsJson) {
    StartWith(CB::SubpackageBuilder::Build(TwoTags()));
    const auto c = Container::LoadSubPackageInfo("");
    TempFolder out;
    c->DumpContent(out / "dump.json");
    // The shell prints "ok" only if Python parses the file, so empty output means the dump is not
    // valid JSON.
    EXPECT_NE(CommandOutput("python3 -m json.tool " + (out / "dump.json") + " >/dev/null 2>&1 && echo ok"), "");
    const auto text = Platform::FileSystem::ReadAllBytes(out / "dump.json");
    EXPECT_NE(std::string(text.begin(), text.end()).find("\"Lua/main.lua\""), std::string::npos);
}

} // namespace
