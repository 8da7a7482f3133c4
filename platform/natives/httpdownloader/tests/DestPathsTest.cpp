// Where a range's bytes go: prefix confinement of destinations, the older piece files, and what a temporary
// file and its progress record say is held. Real files in a temporary folder.
#include "platform/natives/httpdownloader/DestPaths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/Files.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/TempFolder.h"

using namespace VorexHttpDl;
using Vorex::Testing::TempFolder;
using Vorex::Testing::WriteFile;

namespace {

// A file of `size` bytes.
void WriteBytes(const std::string& path, std::size_t size) {
    WriteFile(path, std::string(size, 'x'));
}

using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>; // start, held

Spans Held(const std::string& dest, std::int64_t size, bool* hasRecord = nullptr) {
    Spans out;
    for (const auto& s : HeldSpans(dest, size, hasRecord))
        out.emplace_back(s.start, s.held);
    return out;
}

struct DestCase {
    const char* name;
    std::vector<std::string> parts;
    bool underPrefix;                  // false: prefix handle -1
    std::optional<std::string> result; // below the prefix when underPrefix; none: refused
};

void PrintTo(const DestCase& c, std::ostream* os) {
    *os << c.name;
}

const DestCase kDestCases[] = {
    {"TwoParts", {"a", "b.bin"}, true, "a/b.bin"},
    {"PartHoldingSlashes", {"a/b", "c.bin"}, true, "a/b/c.bin"},
    {"BackslashSeparates", {"a\\b.bin"}, true, "a/b.bin"},
    {"DotAndEmptyPartsVanish", {"./a", "", "b//c.bin"}, true, "a/b/c.bin"},
    {"DotsInsideANameAreANameStill", {"..a", "b..", "c...d"}, true, "..a/b../c...d"},
    {"DotDotPart", {"..", "x.bin"}, true, std::nullopt},
    {"DotDotInsideAPart", {"a/../../x.bin"}, true, std::nullopt},
    {"DotDotThatWouldStayInside", {"a/b/../c.bin"}, true, std::nullopt},
    {"DotDotAfterBackslash", {"a\\..\\x.bin"}, true, std::nullopt},
    {"AbsolutePart", {"/etc/x.bin"}, true, std::nullopt},
    {"AbsoluteLaterPart", {"a", "/etc/x.bin"}, true, std::nullopt},
    {"BackslashAbsolutePart", {"\\x.bin"}, true, std::nullopt},
    {"DriveLetterPart", {"C:\\x.bin"}, true, std::nullopt},
    {"NoParts", {}, true, std::nullopt},
    {"OnlyDots", {".", "./"}, true, std::nullopt},
    {"WholeAbsolutePath", {"/srv/data/x.bin"}, false, "/srv/data/x.bin"},
    {"WholeRelativePath", {"data/./x.bin"}, false, "data/x.bin"},
    {"WholePathWithDotDot", {"/srv/data/../x.bin"}, false, std::nullopt},
    {"WholePathInTwoParts", {"/srv", "x.bin"}, false, std::nullopt},
    {"WholePathEmpty", {""}, false, std::nullopt},
};

class Destination : public ::testing::TestWithParam<DestCase> {};

TEST_P(Destination, StaysBelowItsPrefix) {
    const auto& c = GetParam();
    TempFolder temp;
    auto prefix = PathPrefixes::Add(temp.Path());
    ASSERT_GT(prefix, 0);
    std::string error;
    auto dest = ResolveDestination(c.parts, c.underPrefix ? prefix : -1, error);
    if (c.result) {
        EXPECT_EQ(dest, c.underPrefix ? temp / *c.result : *c.result);
        EXPECT_EQ(error, "");
    } else {
        EXPECT_EQ(dest, "");
        EXPECT_NE(error, "");
    }
    PathPrefixes::Remove(prefix);
}

INSTANTIATE_TEST_SUITE_P(Parts, Destination, ::testing::ValuesIn(kDestCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathPrefixes, AreAbsoluteNeverReusedAndForgottenOnRemove) {
    EXPECT_EQ(PathPrefixes::Add(""), -1);
    auto relative = PathPrefixes::Add("some/./rel/../dir");
    ASSERT_GT(relative, 0);
    EXPECT_EQ(PathPrefixes::Find(relative), (std::filesystem::current_path() / "some/dir").string());

    auto other = PathPrefixes::Add("/srv/pkg/");
    EXPECT_NE(other, relative);
    EXPECT_TRUE(PathPrefixes::Remove(relative));
    EXPECT_FALSE(PathPrefixes::Remove(relative));
    EXPECT_EQ(PathPrefixes::Find(relative), std::nullopt);
    auto again = PathPrefixes::Add("some/dir");
    EXPECT_NE(again, relative);
    EXPECT_NE(again, other);

    std::string error;
    EXPECT_EQ(ResolveDestination({"x.bin"}, relative, error), "");
    EXPECT_NE(error.find(std::to_string(relative)), std::string::npos) << error;
    EXPECT_EQ(ResolveDestination({"x.bin"}, other, error), "/srv/pkg/x.bin");
    PathPrefixes::Remove(other);
    PathPrefixes::Remove(again);
}

TEST(PieceFiles, OnlyPositiveOffsetsOfThisDestinationAreListedInOrder) {
    const std::set<std::string> names = {
        "f.bin_temp_300.temp",
        "f.bin_temp_5.temp",
        "f.bin_temp_0.temp",                   // offset 0 is the head file's, never a piece
        "f.bin_temp_progress.temp",            // the progress record
        "f.bin_temp_12x.temp",                 // not a number
        "f.bin_temp_.temp",                    // no number
        "f.bin_temp_7.tmp",                    // other extension
        "f.bin_temp_999999999999999999.temp",  // 18 digits
        "f.bin_temp_9999999999999999999.temp", // 19 digits: refused rather than overflowing
        "g.bin_temp_8.temp",                   // another destination
        "xf.bin_temp_9.temp",                  // a name that ends like this one
        "f.bin.old_temp_10.temp",              // a name that starts like this one
    };
    EXPECT_EQ(PieceOffsetsAmong(names, "/any/folder/f.bin"), (std::vector<std::int64_t>{5, 300, 999999999999999999}));

    TempFolder temp;
    for (const auto& name : names)
        WriteBytes(temp / name, 1);
    WriteBytes(temp / "f.bin", 1);
    EXPECT_EQ(ListPieceOffsets(temp / "f.bin"), (std::vector<std::int64_t>{5, 300, 999999999999999999}));
    EXPECT_EQ(TempNamesBeside(temp / "f.bin"), names);
}

class HeldBytes : public ::testing::Test {
protected:
    std::string Dest() const { return m_temp / "f.bin"; }
    TempFolder m_temp;
};

TEST_F(HeldBytes, WithoutARecordTheHeadFileHoldsTheFirstBytes) {
    bool hasRecord = true;
    EXPECT_TRUE(Held(Dest(), 300, &hasRecord).empty());
    EXPECT_FALSE(hasRecord);
    WriteBytes(HeadTempPath(Dest()), 120);
    EXPECT_EQ(Held(Dest(), 300), (Spans{{0, 120}}));
    WriteBytes(HeadTempPath(Dest()), 500); // longer than the range: only the range counts
    EXPECT_EQ(Held(Dest(), 300), (Spans{{0, 300}}));
    WriteBytes(HeadTempPath(Dest()), 0);
    EXPECT_TRUE(Held(Dest(), 300).empty());
}

TEST_F(HeldBytes, ARecordIsTrustedOnlyWithinTheRangeAndTheFile) {
    WriteBytes(HeadTempPath(Dest()), 1000);
    ASSERT_TRUE(WriteProgressRecord(
        Dest(), 1000, {{500, 100}, {0, 200}, {150, 100}, {900, 500}, {-5, 10}, {2000, 1}, {40, 20}, {700, 0}}));
    bool hasRecord = false;
    // Sorted; overlaps cut (the union stays); past the end clipped; outside, empty or inside another dropped.
    EXPECT_EQ(Held(Dest(), 1000, &hasRecord), (Spans{{0, 150}, {150, 100}, {500, 100}, {900, 100}}));
    EXPECT_TRUE(hasRecord);

    WriteBytes(HeadTempPath(Dest()), 300); // the file holds less than the record says
    EXPECT_EQ(Held(Dest(), 1000), (Spans{{0, 150}, {150, 100}}));

    // A record written for a range of another size, or one that is not a record, holds nothing.
    EXPECT_TRUE(Held(Dest(), 999, &hasRecord).empty());
    EXPECT_TRUE(hasRecord);
    for (const char* text : {"", "vxhd-progress 2\n1000\n0 10\n", "garbage", "vxhd-progress 1\nnot a size\n"}) {
        WriteFile(ProgressRecordPath(Dest()), text);
        EXPECT_TRUE(Held(Dest(), 1000, &hasRecord).empty()) << text;
        EXPECT_TRUE(hasRecord);
    }
    // A record cut inside its span list keeps the whole spans before the cut.
    WriteFile(ProgressRecordPath(Dest()), "vxhd-progress 1\n1000\n0 100\n200 5");
    EXPECT_EQ(Held(Dest(), 1000), (Spans{{0, 100}, {200, 5}}));
    WriteFile(ProgressRecordPath(Dest()), "vxhd-progress 1\n1000\n0 100\n200");
    EXPECT_EQ(Held(Dest(), 1000), (Spans{{0, 100}}));

    RemoveProgressRecord(Dest());
    EXPECT_FALSE(std::filesystem::exists(ProgressRecordPath(Dest())));
    EXPECT_EQ(Held(Dest(), 1000, &hasRecord), (Spans{{0, 300}}));
    EXPECT_FALSE(hasRecord);
}

// A record names the remote version its bytes are of, and either lists the spans or says that the head file
// holds the first bytes. One of the older layout lists spans of an unknown version.
TEST_F(HeldBytes, ARecordNamesTheRemoteVersionOfItsBytes) {
    WriteBytes(HeadTempPath(Dest()), 600);
    auto read = [&](bool& hasRecord, ProgressRecordInfo& info) {
        Spans out;
        for (const auto& s : HeldSpans(Dest(), 1000, &hasRecord, &info))
            out.emplace_back(s.start, s.held);
        return out;
    };
    bool hasRecord = false;
    ProgressRecordInfo info;
    const RemoteVersion tagged{"\"5f-3e8\"", 5000}, dated{"Wed, 21 Oct 2015 07:28:00 GMT", -1};
    ASSERT_TRUE(WriteProgressRecord(Dest(), 1000, tagged, nullptr));
    EXPECT_EQ(read(hasRecord, info), (Spans{{0, 600}}));
    EXPECT_FALSE(hasRecord);
    EXPECT_TRUE(info.exists);
    EXPECT_FALSE(info.listsSpans);
    EXPECT_EQ(info.remote, tagged);

    const std::vector<HeldSpan> spans{{0, 100}, {500, 50}};
    ASSERT_TRUE(WriteProgressRecord(Dest(), 1000, dated, &spans));
    EXPECT_EQ(read(hasRecord, info), (Spans{{0, 100}, {500, 50}}));
    EXPECT_TRUE(hasRecord);
    EXPECT_EQ(info.remote, dated);

    WriteFile(ProgressRecordPath(Dest()), "vxhd-progress 1\n1000\n0 100\n");
    EXPECT_EQ(read(hasRecord, info), (Spans{{0, 100}}));
    EXPECT_TRUE(hasRecord);
    EXPECT_EQ(info.remote, RemoteVersion{});

    for (const char* damaged : {"vxhd-progress 2\n1000\n-1\n\"x\"\nsideways\n0 100\n", "vxhd-progress 2\n1000\n",
                                "vxhd-progress 2\n1000\nmany\n\"x\"\nspans\n0 100\n"}) {
        WriteFile(ProgressRecordPath(Dest()), damaged);
        EXPECT_TRUE(read(hasRecord, info).empty()) << damaged;
        EXPECT_TRUE(hasRecord);
        EXPECT_EQ(info.remote, RemoteVersion{});
    }
}

// A damaged record may hold any number: spans that no sum could hold are dropped like spans outside the range.
TEST_F(HeldBytes, ARecordWithNumbersAtTheLimitsKeepsOnlyItsSaneSpans) {
    WriteBytes(HeadTempPath(Dest()), 1000);
    WriteFile(ProgressRecordPath(Dest()), "vxhd-progress 1\n1000\n"
                                          "-9223372036854775808 10\n"
                                          "9223372036854775807 1\n"
                                          "600 -9223372036854775808\n"
                                          "0 9223372036854775807\n");
    EXPECT_EQ(Held(Dest(), 1000), (Spans{{0, 1000}}));
    EXPECT_EQ(CalcRealDownloadSize(Dest(), 1000), 0);
    EXPECT_EQ(CalcRealDownloadSize(Dest(), INT64_MAX), INT64_MAX);
}

TEST_F(HeldBytes, RecordWriteFailsWithErrnoAndLeavesNothingHalfWritten) {
    const std::string missing = m_temp / "no/such/folder/f.bin";
    errno = 0;
    EXPECT_FALSE(WriteProgressRecord(missing, 10, {{0, 5}}));
    EXPECT_EQ(errno, ENOENT);

    ASSERT_TRUE(WriteProgressRecord(Dest(), 10, {{0, 5}}));
    ASSERT_TRUE(WriteProgressRecord(Dest(), 10, {{0, 8}})); // replaced whole
    WriteBytes(HeadTempPath(Dest()), 10);
    EXPECT_EQ(Held(Dest(), 10), (Spans{{0, 8}}));
    for (const auto& entry : std::filesystem::directory_iterator(m_temp.Path()))
        EXPECT_TRUE(entry.path().filename() == "f.bin.temp" || entry.path().filename() == "f.bin_temp_progress.temp")
            << entry.path();
}

// The files a run left and the size it was after, and what a new run still fetches.
struct RemainingCase : Vorex::Testing::NamedCase {
    std::int64_t destSize; // -1: none
    std::int64_t headSize; // -1: none
    std::int64_t target;
    std::int64_t remaining;
};

const RemainingCase kRemainingCases[] = {
    {{"NothingYet"}, -1, -1, 1000, 1000},
    {{"DestinationComplete"}, 1000, 400, 1000, 0},
    {{"DestinationOfAnotherSize"}, 10, 400, 1000, 600},
    {{"HeadFileOnly"}, -1, 400, 1000, 600},
    {{"HeadFileLongerThanTheTarget"}, -1, 4000, 1000, 0},
    {{"TargetZero"}, -1, 400, 0, 0},
    {{"TargetNegative"}, -1, 400, -5, 0},
    {{"LargestTarget"}, -1, 400, INT64_MAX, INT64_MAX - 400},
};

class RemainingBytes : public HeldBytes, public ::testing::WithParamInterface<RemainingCase> {};

TEST_P(RemainingBytes, RealDownloadSizeIsWhatANewRunStillFetches) {
    const RemainingCase& c = GetParam();
    if (c.destSize >= 0)
        WriteBytes(Dest(), static_cast<std::size_t>(c.destSize));
    if (c.headSize >= 0)
        WriteBytes(HeadTempPath(Dest()), static_cast<std::size_t>(c.headSize));
    EXPECT_EQ(CalcRealDownloadSize(Dest(), c.target), c.remaining);
}

INSTANTIATE_TEST_SUITE_P(Runs, RemainingBytes, ::testing::ValuesIn(kRemainingCases), Vorex::Testing::CaseName{});

// Older piece files are not kept by a new run, so they do not count.
TEST_F(HeldBytes, TemporaryFilesOfOlderRunsDoNotCount) {
    WriteBytes(PieceTempPath(Dest(), 500), 100);
    EXPECT_EQ(CalcRealDownloadSize(Dest(), 1000), 1000);
}

TEST(FileHelpers, SizeOfRegularFilesOnlyAndParentFoldersMadeOnDemand) {
    TempFolder temp;
    WriteBytes(temp / "f", 7);
    EXPECT_EQ(FileSize(temp / "f"), 7);
    EXPECT_EQ(FileSize(temp.Path()), -1); // a folder
    EXPECT_EQ(FileSize(temp / "missing"), -1);

    EXPECT_TRUE(MakeParentFolders(temp / "a/b/c/file.bin"));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "a/b/c"));
    EXPECT_TRUE(MakeParentFolders("file-in-the-working-folder"));
    errno = 0;
    EXPECT_FALSE(MakeParentFolders(temp / "f/below-a-file/x.bin")); // a file stands where a folder must go
    EXPECT_NE(errno, 0);
}

} // namespace
