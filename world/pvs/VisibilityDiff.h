// world/pvs/VisibilityDiff.h
//
// The show/hide protocol every scene kind shares: from the cell the viewer had (its bits cached) and the cell it
// has now, the manifest ids to show and to hide, each only when its visibility id is below the manifest table's
// length. Entering a cell hides what it culls, leaving shows what the last one culled, a change reports the bits
// that differ. Outputs are caller arrays of at least N entries; nothing is allocated.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace PVS {

struct DiffScratch {
    std::span<std::int32_t> changed; // N entries
    std::span<bool> visible;         // N entries
};

struct DiffOutput {
    std::span<std::int64_t> show;
    std::int32_t& showCount;
    std::span<std::int64_t> hide;
    std::int32_t& hideCount;
};

// lastBits: the cached bits of the last cell, or empty when the viewer had none at the start of the update.
// current: the current cell's bits, or null when it has none. sameCell: the last and current cells are one.
void ComputeVisibilityDiff(std::span<const std::uint64_t> lastBits, bool hadCell,
                           const std::vector<std::uint64_t>* current, bool sameCell,
                           std::span<const std::int64_t> manifestIds, DiffScratch scratch, DiffOutput out);

// The last cell of a scene: its grid indices and its bits, cached at the start of each update. Begin takes the
// current cell's bits when its indices differ from the cached ones (every scene kind steps so); without a current
// cell the cache is forgotten, unless `held` says the bits of a cell taken away are kept for one more diff.
struct LastCell {
    std::int32_t x = -1, y = -1, z = -1;
    std::int32_t flag = 0; // 1: there was a cell at the start of the update
    std::vector<std::uint64_t> bits;

    void Begin(const std::vector<std::uint64_t>* current, std::int32_t cx, std::int32_t cy, std::int32_t cz,
               bool held = false);
    // Keeps `current` as the bits of a cell that is going away; the next diff runs against them.
    void Hold(const std::vector<std::uint64_t>& current);
    bool Is(std::int32_t cx, std::int32_t cy, std::int32_t cz) const { return x == cx && y == cy && z == cz; }
    std::span<const std::uint64_t> Bits() const {
        return flag ? std::span<const std::uint64_t>(bits) : std::span<const std::uint64_t>{};
    }
};

// Manifest ids culled by `bits`, ascending, into out (count reset first).
void CulledManifestIds(const std::vector<std::uint64_t>* bits, std::span<const std::int64_t> manifestIds,
                       std::span<std::int32_t> scratch, std::span<std::int64_t> out, std::int32_t& count);

} // namespace PVS
