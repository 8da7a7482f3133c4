// The binary-diff patcher, called the way the hot-fix binds it: its two C entry points, by name, against
// patches made by the project's maker and by the compressor's own command.
#include "platform/natives/hdiffz/VorexHdiffz.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>

#include "platform/nativeload/NativeEntry.h"
#include "platform/natives/hdiffz/PatchFrame.h"
#include "platform/natives/hdiffz/tests/PatchFixtures.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/PatchMaker.h"

using Bytes = std::vector<std::uint8_t>;
using Vorex::Testing::CompressibleBytes;
using Vorex::Testing::PrivateMount;
using Vorex::Testing::RandomBytes;
using Vorex::Testing::ReadFileBytes;
using Vorex::Testing::TempFolder;
using Vorex::Testing::ToBytes;
using Vorex::Testing::WriteFile;
using Vorex::Tools::ContentBuilder::PatchMaker;
namespace fs = std::filesystem;
using namespace Vorex::Testing::Patches;

namespace {

// The old file that the stream entry's callback serves, and every range it was asked for.
struct StreamSource {
    std::mutex lock;
    Bytes bytes;
    std::string name;
    std::vector<std::pair<int64_t, int64_t>> ranges; // offset, length
};
// The callback is a plain function pointer with no argument for the caller's own data, so the
// bytes it serves and the record of its calls have to sit in a global. ApplyByStream refills it
// before each run.
StreamSource g_source;

// Records the request before copying, so a test can compare the ranges with the old file's size
// afterwards. The copy does no range check of its own: it relies on ApplyByStream passing the size
// of these same bytes as the old size, which keeps offset plus length within them.
void ServeOld(const char* fileName, int64_t offset, uint8_t* begin, uint8_t* end) {
    std::lock_guard guard(g_source.lock);
    g_source.name = fileName;
    g_source.ranges.emplace_back(offset, end - begin);
    std::copy_n(g_source.bytes.begin() + offset, end - begin, begin);
}

// The two entry pointers are initialised from `*library`, and members are initialised in the order
// they are declared, so `library` has to stay first. Their types come from the header's
// declarations, so a changed signature there changes the calls here with it.
struct Entries {
    std::shared_ptr<Platform::NativeLibrary> library = Platform::NativeLibrary::Load("hdiffz");
    decltype(&::patch_entry_with_name) byName = VOREX_NATIVE_ENTRY(*library, patch_entry_with_name);
    decltype(&::patch_entry_with_stream) byStream = VOREX_NATIVE_ENTRY(*library, patch_entry_with_stream);
};

// Zero means the shell ran the command and it exited with 0. A command that is not installed gives
// a nonzero result as well, so it shows up as a failed check, not as a skipped one.
int RunQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

struct FilePair : Vorex::Testing::NamedCase {
    Bytes oldBytes;
    Bytes newBytes;
    // The compressor's command refuses to make a patch for an empty new file.
    bool commandMakes = true;
};

std::vector<FilePair> Pairs() {
    // Shared by five of the pairs, so that the edit, the insertion and the cut differ from the old
    // file in just one respect. The cut of the last pair keeps 31000 - 1000 = 30000 bytes from the
    // middle, so neither end of the old file lines up with the new one.
    const Bytes base = RandomBytes(256 * 1024, 3);
    return {
        {{"empty_old"}, {}, CompressibleBytes(20 * 1024)},
        {{"empty_new"}, base, {}, false},
        {{"identical"}, base, base},
        {{"one_byte_edit"}, base, Edited(base, 1000)},
        {{"insertion_shifts_everything"}, base, Inserted(base, 10, 37)},
        {{"random_data"}, RandomBytes(50 * 1024, 11), RandomBytes(50 * 1024, 12)},
        {{"old_larger_than_new"}, base, Bytes(base.begin() + 1000, base.begin() + 31000)},
    };
}

class HdiffzTest : public ::testing::Test {
protected:
    // Applies `patch` to `oldBytes` through both entry points; each output must equal `expected`.
    void ExpectBothApply(const Bytes& oldBytes, const fs::path& patch, const Bytes& expected) {
        // Only the entry by name reads this file; the stream entry gets the same bytes through
        // g_source. The two outputs have different names, so the second run cannot pass on what
        // the first one wrote.
        WriteFile(m_dir / "old", oldBytes);
        EXPECT_EQ(m_entries.byName(Path("old"), patch.c_str(), Path("out.name")), HDIFFZ_OK);
        EXPECT_EQ(ReadFileBytes(m_dir / "out.name"), expected);
        EXPECT_EQ(ApplyByStream(oldBytes, patch, "out.stream"), HDIFFZ_OK);
        EXPECT_EQ(ReadFileBytes(m_dir / "out.stream"), expected);
    }

    // Clearing the ranges here means that afterwards they describe this one run. The name handed
    // over is a label that reaches the callback unchanged; no file of that name has to exist,
    // because the library leaves all reading to the callback.
    int32_t ApplyByStream(const Bytes& oldBytes, const fs::path& patch, const char* out) {
        {
            // The inner scope lets go of the mutex before the entry is called. ServeOld runs on
            // this same thread and takes the same mutex, which is not recursive, so holding it
            // across the call would hang the test.
            std::lock_guard guard(g_source.lock);
            g_source.bytes = oldBytes;
            g_source.ranges.clear();
        }
        return m_entries.byStream("Lua/main.lua", static_cast<int64_t>(oldBytes.size()), patch.c_str(), Path(out),
                                  ServeOld);
    }

    // Gives a C string that lives as long as the fixture. One call to an entry often holds three
    // of these pointers at once, so a later Path must not disturb an earlier one.
    const char* Path(const std::string& name) {
        m_paths.push_back((m_dir / name));
        return m_paths.back().c_str();
    }

    TempFolder m_dir;
    Entries m_entries;
    // A deque, because push_back leaves its existing elements where they are. A vector would move
    // its strings when it grows, and a short string keeps its characters inside the object, so
    // pointers from earlier Path calls would dangle.
    std::deque<std::string> m_paths;
};

class PairTest : public HdiffzTest, public ::testing::WithParamInterface<FilePair> {};

INSTANTIATE_TEST_SUITE_P(Pairs, PairTest, ::testing::ValuesIn(Pairs()), Vorex::Testing::CaseName{});

} // namespace

// The compressor's command knows nothing of the segmented format, so this also requires MakeDiff
// to choose a bare frame for each of these pairs, the identical one of 256 KiB included.
TEST_P(PairTest, TheProjectsPatchesApplyHereAndInTheCommand) {
    const FilePair& pair = GetParam();
    WriteFile(m_dir / "new", pair.newBytes);
    WriteFile(m_dir / "patch", PatchMaker::MakeDiff(pair.oldBytes, pair.newBytes));
    ExpectBothApply(pair.oldBytes, m_dir / "patch", pair.newBytes);

    // ExpectBothApply has written "old" by now, and the command needs it as its reference, so this
    // part has to come after that call.
    const std::string old = (m_dir / "old"), patch = (m_dir / "patch");
    EXPECT_EQ(RunQuietly("zstd -q -t --patch-from=" + old + " " + patch), 0);
    // Asserted, unlike the trial run before it, because the comparison that follows needs the file
    // this command writes.
    ASSERT_EQ(RunQuietly("zstd -q -d -f --patch-from=" + old + " " + patch + " -o " + (m_dir / "cmd.out")), 0);
    EXPECT_EQ(ReadFileBytes(m_dir / "cmd.out"), pair.newBytes);
}

TEST_P(PairTest, TheCommandsPatchesApplyByBothEntries) {
    const FilePair& pair = GetParam();
    if (!pair.commandMakes)
        GTEST_SKIP() << "the command makes no patch for an empty new file";
    WriteFile(m_dir / "old", pair.oldBytes);
    WriteFile(m_dir / "new", pair.newBytes);
    // Low and high effort, each with and without long-distance matching, lead the command to find
    // different matches and lay out its blocks differently. The patcher has to accept whatever
    // results.
    for (const char* flags : {"-3", "-19", "-3 --long", "-19 --long"}) {
        SCOPED_TRACE(flags);
        const fs::path patch = m_dir / "cmd.patch";
        // Each round writes to the same patch path; without -f the command would not replace the
        // patch of the round before.
        ASSERT_EQ(RunQuietly(std::string("zstd -q -f ") + flags + " --patch-from=" + (m_dir / "old") + " " +
                             (m_dir / "new") + " -o " + patch.string()),
                  0);
        ExpectBothApply(pair.oldBytes, patch, pair.newBytes);
    }
}

TEST_F(HdiffzTest, TheStreamEntryReadsTheOldFileOnceInFewLargeRanges) {
    const Bytes oldBytes = RandomBytes(3 * 1024 * 1024 + 123, 5);
    const Bytes newBytes = Inserted(oldBytes, 2 * 1024 * 1024, 100);
    WriteFile(m_dir / "patch", PatchMaker::MakeDiff(oldBytes, newBytes, 3));
    ASSERT_EQ(ApplyByStream(oldBytes, m_dir / "patch", "out"), HDIFFZ_OK);
    EXPECT_EQ(ReadFileBytes(m_dir / "out"), newBytes);

    std::lock_guard guard(g_source.lock);
    EXPECT_EQ(g_source.name, "Lua/main.lua");
    // Each callback may cost the caller a seek and a system call: a file of a few MiB is one call.
    ASSERT_EQ(g_source.ranges.size(), 1u);
    // 3 MiB + 123 is 3145851 bytes, below the 64 MiB slice, so the read loop runs once and asks
    // for (0, 3145851). A file of 65 MiB would be asked for twice, the second time from offset 64
    // MiB for the last 1 MiB.
    EXPECT_EQ(g_source.ranges[0], std::make_pair(int64_t{0}, static_cast<int64_t>(oldBytes.size())));
}

TEST_F(HdiffzTest, ALongInsertionCostsLittleMoreThanItsBytesAndAppliesByBothEntries) {
    // Unchanged runs of MiBs before, between and after the changes: copies, not frame blocks per 128 KiB.
    const Bytes oldBytes = RandomBytes(4 * 1024 * 1024, 31);
    // The edit's position counts in the new file, after the insertion: the new file is 4 MiB +
    // 4096 bytes long, so an edit at 4 MiB falls 4096 bytes before its end.
    const Bytes newBytes = Edited(Inserted(oldBytes, 1536 * 1024, 4096), 4 * 1024 * 1024);
    const Bytes patch = PatchMaker::MakeDiff(oldBytes, newBytes, 3);
    WriteFile(m_dir / "patch", patch);
    // Makes sure the maker chose the segmented format; otherwise the size bound and the CheckPatch
    // call further down would be testing a bare frame.
    EXPECT_TRUE(std::equal(patch.begin(), patch.begin() + 4, Vorex::Hdiffz::Segmented::kMagic));
    // The inserted run accounts for the 4096. Cut into five segments (copy, frame, copy, frame,
    // copy), the layout itself would take 32 + 5 * 25 = 157 bytes, which leaves 355 of the 512 for
    // what the frames add.
    EXPECT_LT(patch.size(), 4096u + 512u);
    ExpectBothApply(oldBytes, m_dir / "patch", newBytes);
    EXPECT_EQ(g_source.ranges.size(), 1u);

    uint64_t size = 0;
    // Unlike CheckFrame, this needs the old file's size, since a segmented patch records the size
    // it was made for and is refused for another.
    EXPECT_EQ(Vorex::Hdiffz::CheckPatch(patch, oldBytes.size(), HDIFFZ_MAX_FILE_SIZE, size), HDIFFZ_OK);
    EXPECT_EQ(size, newBytes.size());
}

// The cuts come from the fixture and not from MakeDiff, so the reader is held to the documented
// layout and not merely to what the maker happens to write.
TEST_F(HdiffzTest, AHandMadeSegmentedPatchAppliesByBothEntries) {
    const Bytes patch = SegmentedFixturePatch();
    WriteFile(m_dir / "patch", patch);
    ExpectBothApply(OldFile(), m_dir / "patch", NewFile());
}

TEST_F(HdiffzTest, ALargeFrameSegmentAfterAnOddLengthCopyAppliesByBothEntries) {
    // A frame above the buffered size, decoded in pieces, starting mid-page in the new file: its first piece
    // shares a page with the copy before it.
    using Vorex::Hdiffz::Segmented::SegmentKind;
    const Bytes oldBytes = OldFile();
    // 5 MiB + 77 is 5242957 bytes before the old file is even added, so the frame is above the 4
    // MiB that are decoded into a buffer, whatever OldFile returns. Ending with the old bytes
    // gives the frame something to match in its reference window.
    const Bytes inserted = Concat(RandomBytes(5 * 1024 * 1024 + 77, 51), oldBytes);
    const Bytes head(oldBytes.begin(), oldBytes.begin() + 1001);
    const Bytes newBytes = Concat(Concat(head, inserted), Bytes(oldBytes.begin() + 1001, oldBytes.end()));
    // The segments' new lengths have to add up to the new size: 1001, then 5242957 plus the old
    // size, then the old size less 1001. The frame starts at new offset 1001, inside the first
    // page.
    const Bytes patch =
        SegmentedPatch(oldBytes, newBytes,
                       {{SegmentKind::Copy, 0, 1001, {}},
                        {SegmentKind::Frame, 0, oldBytes.size(), PatchMaker::MakeFrame(oldBytes, inserted, 1)},
                        {SegmentKind::Copy, 1001, oldBytes.size() - 1001, {}}});
    WriteFile(m_dir / "patch", patch);
    ExpectBothApply(oldBytes, m_dir / "patch", newBytes);
}

namespace {

class BadPatchTest : public HdiffzTest, public ::testing::WithParamInterface<BadPatch> {};

INSTANTIATE_TEST_SUITE_P(BadInput, BadPatchTest, ::testing::ValuesIn(BadPatches()), Vorex::Testing::CaseName{});
INSTANTIATE_TEST_SUITE_P(SegmentedBadInput, BadPatchTest, ::testing::ValuesIn(SegmentedBadPatches()),
                         Vorex::Testing::CaseName{});

} // namespace

// `make` gets a good patch, another old file and the new bytes, and returns the patch to try. For
// a case marked missing that patch is never written, so both entries meet a path with no file.
TEST_P(BadPatchTest, IsAnErrorThatLeavesNoOutputAndTheOldFileAsItWas) {
    const BadPatch& bad = GetParam();
    const Bytes oldBytes = OldFile();
    const Bytes newBytes = NewFile();
    const Bytes patch = bad.make(PatchMaker::MakeDiff(oldBytes, newBytes, 3), OtherOldFile(), newBytes);
    if (!bad.missing)
        WriteFile(m_dir / "patch", patch);
    WriteFile(m_dir / "old", oldBytes);
    // A stale output from an earlier attempt must not survive as if it were this one's.
    for (const char* out : {"out.name", "out.stream"})
        WriteFile(m_dir / out, "stale");

    const int32_t byName = m_entries.byName(Path("old"), Path("patch"), Path("out.name"));
    const int32_t byStream = ApplyByStream(oldBytes, m_dir / "patch", "out.stream");
    // Each entry must return one of the results the case lists, but the two need not agree with
    // each other.
    for (const int32_t result : {byName, byStream}) {
        EXPECT_NE(std::find(bad.results.begin(), bad.results.end(), result), bad.results.end()) << result;
    }
    // Guarded removes the output for each error except HDIFFZ_BAD_ARGUMENT, so a case that ended
    // in that result would still find its stale file here.
    EXPECT_FALSE(fs::exists(m_dir / "out.name"));
    EXPECT_FALSE(fs::exists(m_dir / "out.stream"));
    EXPECT_EQ(ReadFileBytes(m_dir / "old"), oldBytes);
}

TEST_F(HdiffzTest, FramesWithoutChecksumOrContentSizeAreRefused) {
    WriteFile(m_dir / "old", RandomBytes(4096, 1));
    WriteFile(m_dir / "new", RandomBytes(4096, 2));
    const std::string from = " --patch-from=" + (m_dir / "old") + " ";
    // The command writes both fields unless told otherwise. Each of these frames lacks just one of
    // them, so one refusal cannot hide behind the other.
    ASSERT_EQ(RunQuietly("zstd -q -f --no-check" + from + (m_dir / "new") + " -o " + (m_dir / "nocheck")), 0);
    ASSERT_EQ(RunQuietly("zstd -q -f --no-content-size" + from + (m_dir / "new") + " -o " + (m_dir / "nosize")), 0);
    for (const char* patch : {"nocheck", "nosize"}) {
        SCOPED_TRACE(patch);
        EXPECT_EQ(m_entries.byName(Path("old"), Path(patch), Path("out")), HDIFFZ_BAD_FRAME);
        EXPECT_FALSE(fs::exists(m_dir / "out"));
    }
}

TEST_F(HdiffzTest, ArgumentsThatCannotWorkAreRefusedWithoutTouchingAFile) {
    const Bytes oldBytes = RandomBytes(8192, 4);
    WriteFile(m_dir / "old", oldBytes);
    const Bytes patch = PatchMaker::MakeDiff(oldBytes, Edited(oldBytes, 7), 3);
    WriteFile(m_dir / "patch", patch);
    const char* old = Path("old");
    const char* diff = Path("patch");

    EXPECT_EQ(m_entries.byName(nullptr, diff, Path("out")), HDIFFZ_BAD_ARGUMENT);
    EXPECT_EQ(m_entries.byName(old, "", Path("out")), HDIFFZ_BAD_ARGUMENT);
    EXPECT_EQ(m_entries.byName(old, diff, nullptr), HDIFFZ_BAD_ARGUMENT);
    // A path that is given but cannot be opened counts as a failed old file, not as a bad
    // argument.
    EXPECT_EQ(m_entries.byName(Path("missing"), diff, Path("out")), HDIFFZ_OLD_FILE);
    // Writing over the old file or the patch would destroy what the patch is made of.
    EXPECT_EQ(m_entries.byName(old, diff, old), HDIFFZ_BAD_ARGUMENT);
    // The match is made on device and inode, not on the text of the path, so another spelling or a
    // hard link to the same file is refused too.
    EXPECT_EQ(m_entries.byName(old, diff, diff), HDIFFZ_BAD_ARGUMENT);
    // ServeOld is not reached in any of these stream calls: each is refused before the read loop,
    // so g_source needs no contents here.
    EXPECT_EQ(m_entries.byStream("old", 8192, diff, diff, ServeOld), HDIFFZ_BAD_ARGUMENT);
    EXPECT_EQ(m_entries.byStream("old", -1, diff, Path("out"), ServeOld), HDIFFZ_BAD_ARGUMENT);
    EXPECT_EQ(m_entries.byStream("old", 8192, diff, Path("out"), nullptr), HDIFFZ_BAD_ARGUMENT);
    // One byte above the limit is the first size refused. It is checked before the patch is
    // opened, and nothing of that size has to exist.
    EXPECT_EQ(m_entries.byStream("old", HDIFFZ_MAX_FILE_SIZE + 1, diff, Path("out"), ServeOld), HDIFFZ_TOO_LARGE);

    // Two of the calls named these files as their output. They survive because Guarded skips its
    // unlink for HDIFFZ_BAD_ARGUMENT; without that exception the refusal itself would delete them.
    EXPECT_EQ(ReadFileBytes(m_dir / "old"), oldBytes);
    EXPECT_EQ(ReadFileBytes(m_dir / "patch"), patch);
    EXPECT_FALSE(fs::exists(m_dir / "out"));
}

TEST_F(HdiffzTest, AFullDiskGivesTwentyFourAndLeavesNoOutput) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    auto mount = PrivateMount::MountTmpfs((m_dir / "small"), "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    // Old and new are each larger than the whole file system: the output cannot fit.
    const Bytes oldBytes = RandomBytes(2 * 1024 * 1024, 8);
    const Bytes newBytes = Edited(oldBytes, 12345);
    WriteFile(m_dir / "patch", PatchMaker::MakeDiff(oldBytes, newBytes, 3));
    WriteFile(m_dir / "old", oldBytes);
    // Just the output goes to the small mount. The old file and the patch stay in the outer
    // folder, so the lack of room can come from nothing but the new file.
    EXPECT_EQ(m_entries.byName(Path("old"), Path("patch"), Path("small/out")), HDIFFZ_DISK_FULL);
    EXPECT_EQ(ApplyByStream(oldBytes, m_dir / "patch", "small/out"), HDIFFZ_DISK_FULL);
    EXPECT_FALSE(fs::exists(m_dir / "small/out"));

    // Free space that the file system reports but a write cannot use still ends in 24, not a partial file:
    // fill the file system to leave less than the output needs.
    const Bytes small = RandomBytes(300 * 1024, 9);
    WriteFile(m_dir / "patch2", PatchMaker::MakeDiff(small, Edited(small, 1), 3));
    WriteFile(m_dir / "old2", small);
    // The output of 300 KiB would fit an empty file system of 1 MiB. The filler leaves at most
    // 1024 - 800 = 224 KiB, too little for it.
    WriteFile(m_dir / "small/filler", RandomBytes(800 * 1024, 10));
    EXPECT_EQ(m_entries.byName(Path("old2"), Path("patch2"), Path("small/out2")), HDIFFZ_DISK_FULL);
    EXPECT_FALSE(fs::exists(m_dir / "small/out2"));
}

TEST(HdiffzFrameTest, TheFrameCheckNeedsOneCompleteCheckedFrame) {
    const Bytes oldBytes = RandomBytes(1000, 1);
    const Bytes frame = PatchMaker::MakeDiff(oldBytes, Edited(oldBytes, 3), 3);
    uint64_t size = 0;
    EXPECT_EQ(Vorex::Hdiffz::CheckFrame(frame, HDIFFZ_MAX_FILE_SIZE, size), HDIFFZ_OK);
    EXPECT_EQ(size, 1000u);
    EXPECT_EQ(Vorex::Hdiffz::CheckFrame(frame, 999, size), HDIFFZ_TOO_LARGE);
    // Starts with an empty patch and stops one byte short of the whole frame. The frame ends in a
    // checksum of 4 bytes, so the last four cuts keep all blocks intact and lose nothing but part
    // or all of the checksum.
    for (size_t cut = 0; cut < frame.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(Vorex::Hdiffz::CheckFrame(std::span(frame).first(cut), HDIFFZ_MAX_FILE_SIZE, size), HDIFFZ_BAD_FRAME);
    }
}

namespace {

// How far this process's peak resident size rose above where it stood while `run` ran (KiB); none where the
// kernel cannot reset the peak.
std::optional<uint64_t> PeakGrowthKiB(const std::function<void()>& run) {
    if (!ResetPeakResident())
        return std::nullopt;
    // Taken after the reset, so that memory used by earlier tests counts neither as growth nor as
    // a peak.
    const uint64_t before = StatusKiB("VmRSS:");
    run();
    const uint64_t peak = StatusKiB("VmHWM:");
    // The values are unsigned: if the peak came out below the starting point, the subtraction
    // would wrap round to an enormous growth.
    return peak > before ? peak - before : 0;
}

struct Claim : Vorex::Testing::NamedCase {
    // The new size the patch declares. The largest claim, 4 GiB, equals the default
    // HDIFFZ_MAX_FILE_SIZE and is not above it, so it is not turned away as too large and still
    // gets as far as the check of its blocks.
    uint64_t size;
    Bytes body;
    std::vector<int32_t> results; // any of these
};

class ClaimTest : public HdiffzTest, public ::testing::WithParamInterface<Claim> {};

INSTANTIATE_TEST_SUITE_P(
    Claims, ClaimTest,
    ::testing::Values(
        Claim{{"one_gibibyte_in_empty_blocks"}, 1ULL << 30, kEmptyBlock, {HDIFFZ_BAD_FRAME}},
        Claim{{"four_gibibytes_in_empty_blocks"}, 4ULL << 30, kEmptyBlock, {HDIFFZ_BAD_FRAME}},
        // The headers hold what the claim needs: only decoding finds out (or the free space check).
        Claim{{"one_gibibyte_in_undecodable_blocks"}, 1ULL << 30, kUndecodableBlock, {HDIFFZ_DECODE, HDIFFZ_DISK_FULL}},
        Claim{{"four_gibibytes_in_undecodable_blocks"},
              4ULL << 30,
              kUndecodableBlock,
              {HDIFFZ_DECODE, HDIFFZ_DISK_FULL}}),
    Vorex::Testing::CaseName{});

} // namespace

TEST_P(ClaimTest, IsRefusedWithoutTheMemoryOrDiskItClaims) {
    const Claim& claim = GetParam();
    const Bytes patch = ClaimOverBlocks(claim.size, claim.body);
    // A block yields at most 128 KiB, so a claim of 4 GiB that its headers can cover takes 32768
    // blocks. The bound leaves each of them less than 8 bytes, block header included: a tiny patch
    // with a huge claim.
    EXPECT_LT(patch.size(), 256u * 1024);
    WriteFile(m_dir / "patch", patch);
    WriteFile(m_dir / "old", OldFile());
    // Counted once the patch and the old file are in place, so that a later rise could come only
    // from what the two runs leave behind.
    const uint64_t blocks = AllocatedBlocks(m_dir.Path());

    const auto growth = PeakGrowthKiB([&] {
        const int32_t byName = m_entries.byName(Path("old"), Path("patch"), Path("out.name"));
        // Both runs share one measurement, so the bound has to hold for the higher of their peaks,
        // and the copy of the old file that goes into g_source counts towards it.
        const int32_t byStream = ApplyByStream(OldFile(), m_dir / "patch", "out.stream");
        for (const int32_t result : {byName, byStream})
            EXPECT_NE(std::find(claim.results.begin(), claim.results.end(), result), claim.results.end()) << result;
    });
    EXPECT_FALSE(fs::exists(m_dir / "out.name"));
    EXPECT_FALSE(fs::exists(m_dir / "out.stream"));
    EXPECT_LE(AllocatedBlocks(m_dir.Path()), blocks);
    if (growth) {
        EXPECT_LT(*growth, kApplyMemoryBoundKiB);
    }
}

TEST_F(HdiffzTest, ALargeNewFileIsDecodedIntoTheFileInBoundedMemory) {
    // 192 MiB made of a 16 MiB run repeated: the frame's matches reach back past what the decoder keeps mapped,
    // so its pages come back from the file.
    const Bytes oldBytes = RandomBytes(64 * 1024, 41);
    const Bytes run = RandomBytes(16 * 1024 * 1024, 42);
    Bytes newBytes;
    for (int i = 0; i < 12; ++i)
        newBytes.insert(newBytes.end(), run.begin(), run.end());
    // MakeFrame, not MakeDiff, so that the whole new file is one frame and takes the path that
    // decodes in pieces.
    const Bytes patch = PatchMaker::MakeFrame(oldBytes, newBytes, 1);
    // The limit is 16 + 2 = 18 MiB: room for the run once, with the other eleven copies expressed
    // as matches. A larger patch would mean the maker had not found those matches, and the decoder
    // would not have to reach back 16 MiB.
    EXPECT_LT(patch.size(), run.size() + run.size() / 8);
    WriteFile(m_dir / "patch", patch);
    WriteFile(m_dir / "old", oldBytes);

    // Compares one run of 16 MiB at a time instead of loading all 192 MiB. A short file fails in
    // read, and the final peek catches one that is too long. It is called outside the measured
    // part, so its buffer does not count.
    const auto sameAsNew = [&](const fs::path& out) {
        std::ifstream in(out, std::ios::binary);
        Bytes piece(run.size());
        for (int i = 0; i < 12; ++i)
            if (!in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size())) ||
                piece != run)
                return false;
        return in.peek() == std::char_traits<char>::eof();
    };
    for (const char* entry : {"name", "stream"}) {
        SCOPED_TRACE(entry);
        const std::string out = std::string("out.") + entry;
        // No entry returns -1, so a value left over from here cannot pass for a result.
        int32_t result = -1;
        const auto growth = PeakGrowthKiB([&] {
            result = entry == std::string("name") ? m_entries.byName(Path("old"), Path("patch"), Path(out))
                                                  : ApplyByStream(oldBytes, m_dir / "patch", out.c_str());
        });
        ASSERT_EQ(result, HDIFFZ_OK);
        if (growth) {
            EXPECT_LT(*growth, kApplyMemoryBoundKiB);
        }
        EXPECT_TRUE(sameAsNew(m_dir / out));
        // Frees the 192 MiB on disk before the other entry writes its own output.
        fs::remove(m_dir / out);
    }
}

TEST(HdiffzFrameTest, ACompressedBlockCountsForWhatItsHeadersCanProduce) {
    // Raw literals of 10 bytes and no sequences: exactly 10 bytes.
    const Bytes literalsOnly = {0x50, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x00};
    uint64_t size = 0;
    // The claim equals what the block yields. The first byte carries the literal count, 0x50 >> 3
    // = 10, the ten literals follow, and the closing 0x00 says there are no sequences.
    EXPECT_EQ(Vorex::Hdiffz::CheckFrame(FrameOfBlocks(10, 1, literalsOnly), HDIFFZ_MAX_FILE_SIZE, size), HDIFFZ_OK);
    EXPECT_EQ(size, 10u);
    // One byte more than the literals give is refused from the headers alone.
    EXPECT_EQ(Vorex::Hdiffz::CheckFrame(FrameOfBlocks(11, 1, literalsOnly), HDIFFZ_MAX_FILE_SIZE, size),
              HDIFFZ_BAD_FRAME);
    // With a sequence, a block may give a whole block's worth; with nothing at all, or headers past its end, none.
    EXPECT_EQ(Vorex::Hdiffz::CheckFrame(FrameOfBlocks(128 * 1024, 1, kUndecodableBlock), HDIFFZ_MAX_FILE_SIZE, size),
              HDIFFZ_OK);
    // Even a claim of a single byte is too much for a block that yields nothing.
    EXPECT_EQ(Vorex::Hdiffz::CheckFrame(FrameOfBlocks(1, 1, kEmptyBlock), HDIFFZ_MAX_FILE_SIZE, size),
              HDIFFZ_BAD_FRAME);
    // No literals and no sequences: the headers are complete, but the block has nothing to give.
    EXPECT_EQ(Vorex::Hdiffz::CheckFrame(FrameOfBlocks(1, 1, {0x00, 0x00}), HDIFFZ_MAX_FILE_SIZE, size),
              HDIFFZ_BAD_FRAME);
    // The header announces 10 literals and just two bytes follow, so the check has to stop at the
    // block's end instead of trusting the count.
    EXPECT_EQ(Vorex::Hdiffz::CheckFrame(FrameOfBlocks(1, 1, {0x50, 0, 1}), HDIFFZ_MAX_FILE_SIZE, size),
              HDIFFZ_BAD_FRAME);
}
