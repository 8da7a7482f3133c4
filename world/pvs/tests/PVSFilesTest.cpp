// Cell records and whole files: the writer's layouts read back field for field, and every hostile or truncated
// file is refused with a "[PVS]" error naming its file and field, never read past its bytes.
#include "world/pvs/PVSFiles.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/testing/CountingNew.h"
#include "platform/testing/SourceTree.h"
#include "world/pvs/PVSMD5.h"
#include "world/pvs/PrecomputedVisibilityCellRunTime.h"
#include "world/pvs/tests/PvsFixtures.h"

using namespace PVS;

namespace {

// Builds one bare cell record by writing a block file with a single cell and cutting off its
// leading four-byte record count. The record is 16 bytes of floats, the four-byte word count W and
// then W words, so w = 1 gives 28 bytes.
std::vector<std::uint8_t> Record(std::int32_t w, std::uint64_t fill, float cx = 1) {
    CellDesc c{{cx, 2, 3}, 4, std::vector<std::uint64_t>(static_cast<std::size_t>(w), fill)};
    auto bytes = WriteBlockFile(std::span(&c, 1));
    return {bytes.begin() + 4, bytes.end()};
}

TEST(PrecomputedVisibilityCellRunTime, ReadsTheRecordAndClearsWordsBeyondW) {
    auto bytes = Record(1, 0xF0);
    PrecomputedVisibilityCellRunTime cell;
    // 128 bits need two words while the record carries one, so the second word shows whether Read
    // clears what the file does not supply.
    cell.InitVisibilityData(128);
    cell.SetVisibilityData(std::vector<std::uint64_t>{~0ull, ~0ull}); // a pooled cell's old bits
    PVSByteReader br(bytes, "cell.bytes");
    cell.Read(br, 8);
    EXPECT_EQ(br.Remaining(), 0u);
    EXPECT_EQ((*cell.VisibilityData()), (std::vector<std::uint64_t>{0xF0, 0}));
    // The horizontal size comes from the cell size passed to Read, the height from the record
    // itself.
    EXPECT_FLOAT_EQ(cell.Bounds().size.x, 8);
    EXPECT_FLOAT_EQ(cell.Bounds().size.y, 4);
    EXPECT_FLOAT_EQ(cell.Bounds().center.z, 3);

    // W = 0 reads as all culled, fresh or reused.
    auto empty = Record(0, 0);
    PVSByteReader br0(empty, "cell.bytes");
    // The same cell is read again on purpose: 0xF0 had bit 4 set, so id 4 turning culled below
    // proves that the earlier word was cleared.
    cell.Read(br0, 8);
    EXPECT_EQ((*cell.VisibilityData()), (std::vector<std::uint64_t>{0, 0}));
    EXPECT_FALSE(cell.IsVisible(4));

    // A cell that never got a bit array culls nothing, in contrast to one whose array is all zero.
    PrecomputedVisibilityCellRunTime bare;
    EXPECT_TRUE(bare.IsVisible(4));
}

TEST(PrecomputedVisibilityCellRunTime, CellWithoutArrayStillConsumesItsWords) {
    // Two records back to back, 20 + 16 = 36 and 20 + 8 = 28 bytes. The first goes to a cell
    // without an array; if that read did not step over both words, the second would start at the
    // wrong offset.
    auto bytes = Record(2, 1);
    const auto second = Record(1, 0x5);
    bytes.insert(bytes.end(), second.begin(), second.end());
    Platform::LogCapture log;
    PVSByteReader br(bytes, "cell.bytes");
    PrecomputedVisibilityCellRunTime bare, next;
    next.InitVisibilityData(64);
    bare.Read(br, 1);
    next.Read(br, 1);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "[PVS] read cell error, m_VisibilityData not intialized !!!"));
    EXPECT_EQ((*next.VisibilityData())[0], 0x5u); // the second record was read from its own offset
    EXPECT_EQ(br.Remaining(), 0u);
}

TEST(PrecomputedVisibilityCellRunTime, ServerRecordRoundTrips) {
    PrecomputedVisibilityCellRunTimeServer a;
    a.m_VisibilityId = 42;
    a.SetBounds({1, 2, 3}, {8, 5, 8});
    a.SetVisibilityData(std::vector<std::uint64_t>{0x1234});
    std::vector<std::uint8_t> bytes;
    PVSByteWriter bw(bytes);
    a.Write(bw);
    // A server record has 24 fixed bytes, four more than a plain one, followed here by a single
    // eight-byte word.
    ASSERT_EQ(bytes.size(), 24u + 8);
    PrecomputedVisibilityCellRunTimeServer b;
    b.InitVisibilityData(64);
    PVSByteReader br(bytes, "server.bytes");
    b.Read(br, 8);
    EXPECT_EQ(b.m_VisibilityId, 42);
    EXPECT_EQ((*b.VisibilityData())[0], 0x1234u);
}

TEST(PVSFiles, GridBaseFileReadsBackWithItsOffsets) {
    const auto desc = Fixtures::SmallGrid();
    const auto bytes = WriteGridBaseFile(desc);
    PVSByteReader br(bytes, "grid.bytes");
    const auto g = ReadGridBaseInfo(br);
    EXPECT_EQ(g.xCount, desc.xCount);
    EXPECT_EQ(g.zCount, desc.zCount);
    EXPECT_EQ(g.n, static_cast<std::int32_t>(desc.manifestIds.size()));
    EXPECT_EQ(g.manifestIds, desc.manifestIds);
    // 24 header bytes, then eight bytes for each manifest id and eight for each column offset; the
    // first group follows directly.
    EXPECT_EQ(g.groupsStart, 24 + 8 * desc.manifestIds.size() + 8 * desc.columns.size());
    EXPECT_EQ(g.cellReadOffset[0], static_cast<std::int64_t>(g.groupsStart));
    // Each offset points at its own group: the cell count byte and then its first record.
    for (std::size_t i = 0; i < desc.columns.size(); ++i) {
        br.Seek(static_cast<std::uint64_t>(g.cellReadOffset[i]), "group");
        EXPECT_EQ(br.U8("C"), desc.columns[i].size());
    }
}

TEST(PVSFiles, BlockIndexIsTheDigitsAfterPvs) {
    EXPECT_EQ(BlockIndexFromName("world_pvs_12"), 12);
    EXPECT_EQ(BlockIndexFromName("a_pvs_7_pvs_9.x"), 7);
    EXPECT_EQ(BlockIndexFromName("a_pvs_x_pvs_9"), 9); // the first "_pvs_" with digits after it
    EXPECT_EQ(BlockIndexFromName("pvs_12"), std::nullopt);
    EXPECT_EQ(BlockIndexFromName("w_pvs_"), std::nullopt);
    // The digits are there but their value does not fit in 32 bits, so the result is no index
    // rather than a wrapped one.
    EXPECT_EQ(BlockIndexFromName("w_pvs_99999999999"), std::nullopt);
}

enum class Reader { Grid, Streaming, Block };

// One row of the table: name becomes the test's suffix, reader picks the decoding path, and field
// is the name the error text must contain.
struct BadFile {
    const char* name;
    Reader reader;
    std::vector<std::uint8_t> bytes;
    const char* field;
};

// Decodes a file through to its cells, since a wrong W or offset may lie behind a header that is
// well formed. The caller sees whatever exception the readers throw.
void ReadAll(Reader r, std::span<const std::uint8_t> bytes) {
    PVSByteReader br(bytes, "bad.bytes");
    switch (r) {
    case Reader::Grid: {
        const auto g = ReadGridBaseInfo(br);
        PrecomputedVisibilityCellRunTime cell;
        // The array is sized from the file's own N, which fixes how many words a record may carry.
        cell.InitVisibilityData(g.n);
        for (auto off : g.cellReadOffset) {
            // Groups are reached through the offset table instead of one after another, so that a
            // damaged offset is really followed.
            br.Seek(static_cast<std::uint64_t>(off), "column offset table");
            for (int c = br.U8("cell group count"); c > 0; --c)
                cell.Read(br, g.cellSize);
        }
        break;
    }
    case Reader::Streaming:
        ReadStreamingBaseInfo(br);
        break;
    case Reader::Block: {
        PrecomputedVisibilityCellRunTime cell;
        cell.InitVisibilityData(64);
        // 20 bytes is the smallest record, one with W = 0, which lets the count be weighed against
        // the bytes left before a cell is read.
        for (int t = br.Count("T", 1 << 20, 20); t > 0; --t)
            cell.Read(br, 1);
        break;
    }
    }
}

std::vector<BadFile> BadFiles() {
    std::vector<BadFile> rows;
    auto grid = WriteGridBaseFile(Fixtures::SmallGrid());
    auto streaming = WriteStreamingBaseFile(Fixtures::SmallStreaming());
    // Takes the file by value, so each row damages its own copy and the intact one stays usable;
    // calls can also be nested to change two fields.
    auto put32 = [](std::vector<std::uint8_t> b, std::size_t at, std::int32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    auto put64 = [](std::vector<std::uint8_t> b, std::size_t at, std::int64_t v) {
        std::memcpy(b.data() + at, &v, 8);
        return b;
    };
    const std::size_t n = Fixtures::SmallGrid().manifestIds.size();
    // Start of the column offset table: the header, then n manifest ids of eight bytes.
    const std::size_t table = 24 + 8 * n;
    rows.push_back({"GridNegativeXCount", Reader::Grid, put32(grid, 0, -1), "XCount"});
    rows.push_back({"GridHugeZCount", Reader::Grid, put32(grid, 4, 1 << 30), "column offset table"});
    rows.push_back({"GridZeroCellSize", Reader::Grid, put32(grid, 8, 0), "CellSize"});
    rows.push_back({"GridNAboveLimit", Reader::Grid, put32(grid, 20, 65537), "N"});
    rows.push_back({"GridNegativeN", Reader::Grid, put32(grid, 20, -3), "N"});
    // 60000 ids would take 480000 bytes, far more than this small file holds.
    rows.push_back({"GridNBeyondFile", Reader::Grid, put32(grid, 20, 60000), "N"});
    rows.push_back({"GridOffsetPastEnd", Reader::Grid, put64(grid, table, 1 << 20), "column offset table"});
    // Offset 4 lies inside the file but before the first group, so a check against the file's end
    // alone would let it through.
    rows.push_back({"GridOffsetIntoHeader", Reader::Grid, put64(grid, table, 4), "column offset table"});
    rows.push_back({"GridNegativeOffset", Reader::Grid, put64(grid, table, -8), "column offset table"});
    // The first cell's W (group byte, then 16 bytes of floats).
    const std::size_t firstW = table + 8 * 4 + 1 + 16;
    // Three separate ways for W to be wrong: more words than the cell's array has, a negative
    // count, and 1000 words, which would need 8000 bytes.
    rows.push_back({"GridWBeyondBitArray", Reader::Grid, put32(grid, firstW, 2), "cell word count W"});
    rows.push_back({"GridWNegative", Reader::Grid, put32(grid, firstW, -1), "cell word count W"});
    rows.push_back({"GridWBeyondFile", Reader::Grid, put32(grid, firstW, 1000), "cell word count W"});
    rows.push_back({"StreamingNAboveLimit", Reader::Streaming, put32(streaming, 36, 70000), "N"});
    rows.push_back({"StreamingBlocksDoNotCover", Reader::Streaming, put32(streaming, 8, 9), "XBlockCount"});
    rows.push_back({"StreamingNoBlockCells", Reader::Streaming, put32(streaming, 16, 0), "BlockCellSize"});
    // 2^20 by 2^20 is 2^40 cells, beyond 32 bits, so a product taken in 32-bit arithmetic could
    // not be relied on to reveal the size.
    rows.push_back({"StreamingHugeGrid", Reader::Streaming, put32(put32(streaming, 0, 1 << 20), 4, 1 << 20), "XCount"});
    auto block = Fixtures::BlockBytes(3, 1);
    rows.push_back({"BlockMoreRecordsThanBytes", Reader::Block, put32(block, 0, 5), "T"});
    rows.push_back({"BlockNegativeCount", Reader::Block, put32(block, 0, -5), "T"});
    rows.push_back({"BlockHugeCount", Reader::Block, put32(block, 0, 0x7fffffff), "T"});
    return rows;
}

class PVSBadFiles : public ::testing::TestWithParam<BadFile> {};

// Counts are checked against the bytes left before anything is sized by them: what a refused file makes the
// readers allocate stays within the file's own size (plus the error text).
TEST_P(PVSBadFiles, AreRefusedNamingFileAndField) {
    namespace Counting = Vorex::Testing::CountingNew;
    // The counter is a running total, so only its growth across the call matters.
    const std::size_t before = Counting::bytes.load();
    std::string error;
    Counting::counting = true;
    try {
        ReadAll(GetParam().reader, GetParam().bytes);
    } catch (const PVSFormatError& e) {
        // Counting stops before the message is copied, so the test's own string is not charged to
        // the readers.
        Counting::counting = false;
        error = e.what();
    }
    Counting::counting = false;
    const std::size_t allocated = Counting::bytes.load() - before;
    // error stays empty when ReadAll returns normally, which means the damaged file was taken as
    // good.
    ASSERT_FALSE(error.empty()) << "accepted";
    EXPECT_NE(error.find("[PVS] bad file bad.bytes, field " + std::string(GetParam().field)), std::string::npos)
        << error;
    EXPECT_LE(allocated, GetParam().bytes.size() + 1024)
        << "bytes allocated for a " << GetParam().bytes.size() << "-byte file";
}

// GoogleTest accepts only letters, digits and underscores in these suffixes and needs them to be
// unique, so a new row must have a name of that form.
INSTANTIATE_TEST_SUITE_P(Table, PVSBadFiles, ::testing::ValuesIn(BadFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every proper prefix of each file ends at some field boundary or inside a field: all are refused.
TEST(PVSFiles, EveryTruncationIsRefused) {
    const std::pair<Reader, std::vector<std::uint8_t>> files[] = {
        {Reader::Grid, WriteGridBaseFile(Fixtures::SmallGrid())},
        {Reader::Streaming, WriteStreamingBaseFile(Fixtures::SmallStreaming())},
        {Reader::Block, Fixtures::BlockBytes(3, 1)}};
    for (const auto& [reader, bytes] : files) {
        // The whole file must pass first; otherwise the refusals below could have a cause other
        // than the cut.
        EXPECT_NO_THROW(ReadAll(reader, bytes));
        // Starts at length 0, so an empty input is covered too.
        for (std::size_t len = 0; len < bytes.size(); ++len) {
            // A copy of exactly len bytes, so a read past it is a sanitizer fault.
            std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(len));
            EXPECT_THROW(ReadAll(reader, cut), PVSFormatError) << "length " << len;
        }
    }
}

} // namespace

namespace {

// A file that cannot be opened yields an empty vector, which then fails the comparisons in the
// test below.
std::vector<std::uint8_t> Fixture(const std::string& name) {
    std::ifstream f(Vorex::Testing::SourceFile("world/pvs/tests/fixtures/" + name), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The checked-in files come from the independent writer; the C++ writer's copy of the same description is equal.
TEST(PVSFiles, IndependentWritersFixturesReadBack) {
    EXPECT_EQ(Fixture("grid_pvs_data.bytes"), WriteGridBaseFile(Fixtures::SmallGrid()));
    EXPECT_EQ(Fixture("world_pvs_base.bytes"), WriteStreamingBaseFile(Fixtures::SmallStreaming()));

    const auto server = Fixture("grid_pvs_server_data.bytes");
    PVSByteReader br(server, "grid_pvs_server_data.bytes");
    const auto g = ReadGridBaseInfo(br);
    // The second id packs block 1 and visibility id 8, that is 2^32 + 8, so it checks that ids are
    // read at full 64-bit width.
    EXPECT_EQ(g.manifestIds, (std::vector<std::int64_t>{7, (std::int64_t{1} << 32) | 8}));
    EXPECT_FLOAT_EQ(g.startX, -5);
    // Works without a Seek because ReadGridBaseInfo leaves the reader at the first group;
    // PrecomputedVisibilitySceneStatic::Load depends on the same position.
    ASSERT_EQ(br.U8("C"), 1);
    PrecomputedVisibilityCellRunTimeServer cell;
    cell.InitVisibilityData(g.n);
    cell.Read(br, g.cellSize);
    EXPECT_EQ(cell.m_VisibilityId, 42);
    // 5 is 0b101: id 0 is visible and id 1 culled, while bit 2 lies in the padding past the two
    // objects.
    EXPECT_EQ((*cell.VisibilityData())[0], 5u);
    EXPECT_FLOAT_EQ(cell.Bounds().size.y, 4);

    const auto block = Fixture("world_pvs_0.bytes");
    PVSByteReader bb(block, "world_pvs_0.bytes");
    ASSERT_EQ(bb.Count("T", 100, 20), 2);
    PrecomputedVisibilityCellRunTime a, b;
    // 100 bits take two words, and id 99 is bit 35 of the second, so the checks below reach past
    // the first word.
    a.InitVisibilityData(100);
    b.InitVisibilityData(100);
    a.Read(bb, 10);
    b.Read(bb, 10);
    EXPECT_FALSE(a.IsVisible(0));
    EXPECT_TRUE(a.IsVisible(99));
    EXPECT_FALSE(b.IsVisible(99)); // W = 0: all culled
    EXPECT_FLOAT_EQ(b.Bounds().center.y, 5.5f);
    EXPECT_EQ(PVSMD5::ReadMD5(Fixture("pvs_md5.bytes")), "abc");
}

} // namespace

namespace {

std::vector<std::uint8_t> Regression(const std::string& path) {
    std::ifstream f(Vorex::Testing::SourceFile("fuzz/regressions/" + path), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Inputs the fuzz targets found: empty tables (no storage to copy into) and an overlong length prefix.
TEST(PVSFiles, FuzzFindingsReadWithoutFault) {
    for (const auto& [reader, file] : {std::pair{Reader::Grid, "fuzz_pvs_grid_base/empty-table-copy"},
                                       std::pair{Reader::Streaming, "fuzz_pvs_streaming_base/empty-table-copy"}}) {
        const auto bytes = Regression(file);
        // Guards against a missing input file, which would read as empty and let the loop pass
        // without testing anything.
        ASSERT_FALSE(bytes.empty()) << file;
        // Both outcomes are fine, a normal return or a PVSFormatError; another type of exception
        // escapes and fails the test.
        try {
            ReadAll(reader, bytes);
        } catch (const PVSFormatError&) {
        }
    }
    // A file with no objects is valid: it has to read back with n = 0 and not be refused.
    const auto empty = WriteStreamingBaseFile(Fixtures::SmallStreaming(0));
    PVSByteReader br(empty, "empty.bytes");
    EXPECT_EQ(ReadStreamingBaseInfo(br).n, 0);
    const auto md5 = Regression("fuzz_pvs_md5_record/overlong-length-prefix");
    // The overlong prefix does not make ReadMD5 throw; it still returns 40 characters.
    EXPECT_EQ(PVSMD5::ReadMD5(md5).size(), 40u);
}

} // namespace
