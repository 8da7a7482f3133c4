/*
 * Turns a change of cell into lists of manifest ids. LastCell::Begin has to run before the scene
 * looks for its new cell, so that the cached bits and flag describe the old one;
 * ComputeVisibilityDiff then compares them with the current bits. CulledManifestIds serves both
 * the step from no cell into one and requests for the full culled list. Put is the way into the
 * output arrays and drops ids that have no manifest entry or no room.
 */
#include "world/pvs/VisibilityDiff.h"

#include <algorithm>

#include "world/pvs/PrecomputedVisibilityUtils.h"

namespace PVS {

namespace {
void Put(std::span<std::int64_t> list, std::int32_t& count, std::span<const std::int64_t> ids, std::int32_t id) {
    if (id >= 0 && static_cast<std::size_t>(id) < ids.size() && static_cast<std::size_t>(count) < list.size())
        list[static_cast<std::size_t>(count++)] = ids[static_cast<std::size_t>(id)];
}
} // namespace

void LastCell::Begin(const std::vector<std::uint64_t>* current, std::int32_t cx, std::int32_t cy, std::int32_t cz,
                     bool held) {
    if (current) {
        // Equal indices mean bits already holds this cell, so the copy is skipped while the viewer
        // stays put.
        if (!Is(cx, cy, cz)) {
            std::copy_n(current->begin(), std::min(current->size(), bits.size()), bits.begin());
            x = cx;
            y = cy;
            z = cz;
        }
        flag = 1;
    } else if (held) {
        flag = 1;
    } else {
        x = y = z = -1;
        flag = 0;
    }
}

void LastCell::Hold(const std::vector<std::uint64_t>& current) {
    // Leaves flag alone; a following Begin without a current cell but with held set raises it.
    std::copy_n(current.begin(), std::min(current.size(), bits.size()), bits.begin());
    x = y = z = -2; // never the indices of a cell found later
}

void CulledManifestIds(const std::vector<std::uint64_t>* bits, std::span<const std::int64_t> manifestIds,
                       std::span<std::int32_t> scratch, std::span<std::int64_t> out, std::int32_t& count) {
    count = 0;
    if (!bits || bits->empty())
        return;
    std::int32_t n = 0;
    PrecomputedVisibilityUtils::CalculateInvisible(*bits, scratch, static_cast<std::int32_t>(scratch.size()), n);
    for (std::int32_t i = 0; i < n; ++i)
        Put(out, count, manifestIds, scratch[static_cast<std::size_t>(i)]);
}

void ComputeVisibilityDiff(std::span<const std::uint64_t> lastBits, bool hadCell,
                           const std::vector<std::uint64_t>* current, bool sameCell,
                           std::span<const std::int64_t> manifestIds, DiffScratch scratch, DiffOutput out) {
    out.showCount = 0;
    out.hideCount = 0;
    if (hadCell && current) {
        if (sameCell)
            return;
        std::int32_t n = 0;
        // For last 0b011 and current 0b110 the differing ids are 0 and 2: id 0 is now clear and
        // goes to hide, id 2 is now set and goes to show.
        PrecomputedVisibilityUtils::CalculateBitArrayDiff(lastBits, *current, scratch.changed, scratch.visible, n);
        for (std::int32_t i = 0; i < n; ++i) {
            const auto id = scratch.changed[static_cast<std::size_t>(i)];
            if (scratch.visible[static_cast<std::size_t>(i)])
                Put(out.show, out.showCount, manifestIds, id);
            else
                Put(out.hide, out.hideCount, manifestIds, id);
        }
    } else if (hadCell) {
        std::int32_t n = 0;
        // CalculateInvisible throws on an empty array, which is what a scene with no objects
        // caches.
        if (lastBits.empty())
            return;
        PrecomputedVisibilityUtils::CalculateInvisible(lastBits, scratch.changed,
                                                       static_cast<std::int32_t>(scratch.changed.size()), n);
        for (std::int32_t i = 0; i < n; ++i)
            Put(out.show, out.showCount, manifestIds, scratch.changed[static_cast<std::size_t>(i)]);
    } else if (current) {
        CulledManifestIds(current, manifestIds, scratch.changed, out.hide, out.hideCount);
    }
}

} // namespace PVS
