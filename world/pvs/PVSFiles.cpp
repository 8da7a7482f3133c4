/*
 * Converts baked visibility files between bytes and plain structs, in both directions. The two
 * base readers pull fields from a PVSByteReader in exactly the order in which the writers put
 * them, so a field added or moved on one side has to change on the other. Bad input leaves a
 * reader as a PVSFormatError raised through the byte reader's Fail, while a bad description leaves
 * the grid writer as std::invalid_argument. BlockIndexFromName and ColumnOf are separate helpers
 * that map a file name to a block and a coordinate to a column.
 */
#include "world/pvs/PVSFiles.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "world/pvs/PrecomputedVisibilityCellRunTime.h"

namespace PVS {

namespace {

// Passed as a limit to Count, this leaves only the negative test effective, because no 32-bit
// count can exceed it.
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

float PositiveSize(PVSByteReader& br, const char* field) {
    const float v = br.F32(field);
    // Written as !(v > 0) so that NaN, which fails every comparison, is refused together with zero
    // and negative sizes; isfinite then refuses infinity.
    if (!(v > 0) || !std::isfinite(v))
        br.Fail(field, "not a positive size");
    return v;
}

// Sizes the vector from n before reading, so n must already have passed Count with 8 bytes per
// record, as it has in both callers.
std::vector<std::int64_t> ReadManifestIds(PVSByteReader& br, std::int32_t n) {
    std::vector<std::int64_t> ids(static_cast<std::size_t>(n));
    br.Words(reinterpret_cast<std::uint64_t*>(ids.data()), ids.size(), "manifest id table");
    return ids;
}

// A server record starts with four extra bytes for the visibility id; apart from that both forms
// match. A client record with 2 words takes 4 + 12 + 4 + 16 = 36 bytes.
void WriteCell(PVSByteWriter& bw, const CellDesc& c, bool server) {
    if (server)
        bw.I32(c.visibilityId);
    bw.F32(c.sizeY);
    bw.F32(c.center.x);
    bw.F32(c.center.y);
    bw.F32(c.center.z);
    bw.I32(static_cast<std::int32_t>(c.words.size()));
    bw.Bytes(c.words.data(), c.words.size() * 8);
}

void WriteIds(PVSByteWriter& bw, const std::vector<std::int64_t>& ids) {
    bw.I32(static_cast<std::int32_t>(ids.size()));
    for (auto id : ids)
        bw.I64(id);
}

} // namespace

std::int32_t ColumnOf(float v, float start, float cellSize) {
    // Floor, not a cast, keeps coordinates left of the start out of column 0: with start 0 and
    // cell size 2, v = -1 gives -0.5 and column -1, where truncation would give 0.
    const double f = std::floor(static_cast<double>((v - start) / cellSize));
    // The negated range test also catches NaN, and it must come before the cast, since converting
    // an out-of-range double to an integer is undefined.
    if (!(f >= std::numeric_limits<std::int32_t>::min() && f <= std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(f);
}

GridBaseInfo ReadGridBaseInfo(PVSByteReader& br) {
    GridBaseInfo g;
    g.xCount = br.Count("XCount", kMaxCount, 0);
    g.zCount = br.Count("ZCount", kMaxCount, 0);
    g.cellSize = PositiveSize(br, "CellSize");
    g.startX = br.F32("StartX");
    g.startZ = br.F32("StartZ");
    g.n = br.Count("N", PVSConfig::kMaxObjectPerWorld, 8);
    g.manifestIds = ReadManifestIds(br, g.n);
    const std::uint64_t columns = std::uint64_t(g.xCount) * std::uint64_t(g.zCount);
    if (columns * 8 > br.Remaining())
        br.Fail("column offset table", std::to_string(g.xCount) + " x " + std::to_string(g.zCount) +
                                           " offsets need more than the " + std::to_string(br.Remaining()) +
                                           " bytes left");
    g.cellReadOffset.resize(static_cast<std::size_t>(columns));
    br.Words(reinterpret_cast<std::uint64_t*>(g.cellReadOffset.data()), g.cellReadOffset.size(), "column offset table");
    g.groupsStart = br.Position();
    // An offset equal to the file size is refused too, because even an empty group occupies one
    // byte, its cell count.
    for (auto off : g.cellReadOffset)
        if (off < static_cast<std::int64_t>(g.groupsStart) || off >= static_cast<std::int64_t>(br.Size()))
            br.Fail("column offset table", "offset " + std::to_string(off) + " outside the cell groups [" +
                                               std::to_string(g.groupsStart) + ", " + std::to_string(br.Size()) + ")");
    return g;
}

StreamingBaseInfo ReadStreamingBaseInfo(PVSByteReader& br) {
    StreamingBaseInfo s;
    s.xCount = br.Count("XCount", kMaxCount, 0);
    s.zCount = br.Count("ZCount", kMaxCount, 0);
    s.xBlockCount = br.Count("XBlockCount", kMaxCount, 0);
    s.zBlockCount = br.Count("ZBlockCount", kMaxCount, 0);
    s.blockCellSize = br.Count("BlockCellSize", kMaxCount, 0);
    s.blockSize = PositiveSize(br, "BlockSize");
    s.cellSize = PositiveSize(br, "CellSize");
    s.startX = br.F32("StartX");
    s.startZ = br.F32("StartZ");
    s.n = br.Count("N", PVSConfig::kMaxObjectPerWorld, 8);
    s.manifestIds = ReadManifestIds(br, s.n);
    // The product is taken in 64 bits, so two large 32-bit counts cannot overflow it. The limit is
    // 262144 columns: 512 x 512 passes, 513 x 512 is refused.
    if (std::int64_t(s.xCount) * s.zCount > StreamingBaseInfo::kMaxColumns)
        br.Fail("XCount", "grid of " + std::to_string(s.xCount) + " x " + std::to_string(s.zCount) + " columns above " +
                              std::to_string(StreamingBaseInfo::kMaxColumns));
    // Has to precede cover, which divides by this value.
    if (s.blockCellSize < 1)
        br.Fail("BlockCellSize", "no columns per block");
    // Division rounded up: 10 columns in blocks of 4 need (10 + 3) / 4 = 3 blocks, and 0 columns
    // need 0.
    const auto cover = [&](std::int32_t cells) {
        return (std::int64_t(cells) + s.blockCellSize - 1) / s.blockCellSize;
    };
    if (s.xBlockCount != cover(s.xCount))
        br.Fail("XBlockCount",
                std::to_string(s.xBlockCount) + " blocks do not cover " + std::to_string(s.xCount) + " columns");
    if (s.zBlockCount != cover(s.zCount))
        br.Fail("ZBlockCount",
                std::to_string(s.zBlockCount) + " blocks do not cover " + std::to_string(s.zCount) + " columns");
    return s;
}

std::optional<std::int32_t> BlockIndexFromName(std::string_view name) {
    // The leftmost match of "_pvs_([0-9]+)", found by hand: <regex> trips g++ 12's uninitialized-use warning in
    // the sanitizer builds, and a name needs nothing more than this scan.
    constexpr std::string_view kTag = "_pvs_";
    // The search resumes one character on, not after the whole tag, because tags can share an
    // underscore: "_pvs_pvs_7" fails at position 0 and matches at position 4, giving 7.
    for (std::size_t at = name.find(kTag); at != std::string_view::npos; at = name.find(kTag, at + 1)) {
        std::size_t i = at + kTag.size();
        if (i >= name.size() || name[i] < '0' || name[i] > '9')
            continue;
        std::int64_t v = 0;
        for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
            v = v * 10 + (name[i] - '0');
            // Testing after each digit keeps v far from 64-bit overflow however long the digit run
            // is. 2147483648 gives no index, and later tags are not tried.
            if (v > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
        }
        return static_cast<std::int32_t>(v);
    }
    return std::nullopt;
}

std::vector<std::uint8_t> WriteGridBaseFile(const GridBaseDesc& d) {
    if (d.columns.size() != std::size_t(d.xCount) * std::size_t(d.zCount))
        throw std::invalid_argument("grid base: one cell group per column");
    std::vector<std::uint8_t> out;
    PVSByteWriter bw(out);
    bw.I32(d.xCount);
    bw.I32(d.zCount);
    bw.F32(d.cellSize);
    bw.F32(d.startX);
    bw.F32(d.startZ);
    WriteIds(bw, d.manifestIds);
    // Group positions are unknown until the groups are written, so zeros hold the table's place
    // and are patched below. With two columns and no manifest ids the table starts at byte 24 and
    // the first group at 40; if that group is empty, the second starts at 41.
    const std::size_t table = bw.Position();
    for (std::size_t i = 0; i < d.columns.size(); ++i)
        bw.I64(0);
    for (std::size_t i = 0; i < d.columns.size(); ++i) {
        // The group's cell count is stored in a single byte.
        if (d.columns[i].size() > 255)
            throw std::invalid_argument("grid base: at most 255 cells per group");
        bw.PatchI64(table + i * 8, static_cast<std::int64_t>(bw.Position()));
        bw.U8(static_cast<std::uint8_t>(d.columns[i].size()));
        for (const auto& c : d.columns[i])
            WriteCell(bw, c, d.server);
    }
    return out;
}

// Writes the description unchecked; ReadStreamingBaseInfo refuses the result if the block counts
// do not match the grid.
std::vector<std::uint8_t> WriteStreamingBaseFile(const StreamingBaseDesc& d) {
    std::vector<std::uint8_t> out;
    PVSByteWriter bw(out);
    bw.I32(d.xCount);
    bw.I32(d.zCount);
    bw.I32(d.xBlockCount);
    bw.I32(d.zBlockCount);
    bw.I32(d.blockCellSize);
    bw.F32(d.blockSize);
    bw.F32(d.cellSize);
    bw.F32(d.startX);
    bw.F32(d.startZ);
    WriteIds(bw, d.manifestIds);
    return out;
}

// Block files hold client records only, so visibility ids are dropped. An empty span gives a
// four-byte file with count 0.
std::vector<std::uint8_t> WriteBlockFile(std::span<const CellDesc> cells) {
    std::vector<std::uint8_t> out;
    PVSByteWriter bw(out);
    bw.I32(static_cast<std::int32_t>(cells.size()));
    for (const auto& c : cells)
        WriteCell(bw, c, false);
    return out;
}

} // namespace PVS
