// platform/natives/hdiffz/tests/PatchFixtures.h
//
// Patch fixtures shared by the patcher's tests and its fuzz seeds: edits of a file, the hostile patches
// derived from a right one (each with the results the patcher may give for it), and what an apply costs (the
// disk a folder holds, this process's peak resident size).
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

#include "platform/natives/hdiffz/SegmentedPatch.h"
#include "platform/natives/hdiffz/VorexHdiffz.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/NamedCase.h"
#include "tools/content-builder/PatchMaker.h"

namespace Vorex::Testing::Patches {

using Bytes = std::vector<std::uint8_t>;
using Vorex::Tools::ContentBuilder::PatchMaker;

inline Bytes Edited(Bytes bytes, size_t at) {
    bytes[at] ^= 0x5A;
    return bytes;
}

inline Bytes Inserted(Bytes bytes, size_t at, size_t count) {
    const Bytes extra = RandomBytes(count, 99);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
    return bytes;
}

// The old and new file the hostile patches are made for, and another old file.
inline Bytes OldFile() {
    return RandomBytes(64 * 1024, 21);
}
inline Bytes NewFile() {
    return Inserted(OldFile(), 500, 64);
}
inline Bytes OtherOldFile() {
    return RandomBytes(64 * 1024, 22);
}

// A frame header declaring `size` bytes with a checksum, one empty last raw block and a checksum: a frame
// whose size the decoder learns before it allocates anything.
inline Bytes FrameDeclaring(uint64_t size) {
    Bytes frame = {0x28, 0xB5, 0x2F, 0xFD, 0xE4}; // magic; 8-byte content size, single segment, checksum
    for (int i = 0; i < 8; ++i)
        frame.push_back(static_cast<uint8_t>(size >> (8 * i)));
    const Bytes tail = {0x01, 0x00, 0x00, 0xEF, 0xBE, 0xAD, 0xDE};
    frame.insert(frame.end(), tail.begin(), tail.end());
    return frame;
}

// A frame header declaring `size` bytes with a checksum, then `blocks` compressed blocks that each hold `body`,
// the last marked so, and a checksum: a claim spread over many blocks, each of which the frame check counts at
// what its headers say it can produce.
inline Bytes FrameOfBlocks(uint64_t size, size_t blocks, const Bytes& body) {
    Bytes frame = FrameDeclaring(size);
    // erase, not resize: g++ 12 under the address build warns that a resize might grow by a wrapped size.
    frame.erase(frame.end() - 7, frame.end()); // the empty raw block and the checksum
    for (size_t i = 0; i < blocks; ++i) {
        const uint32_t header = (static_cast<uint32_t>(body.size()) << 3) | (2 << 1) | (i + 1 == blocks ? 1 : 0);
        for (int b = 0; b < 3; ++b)
            frame.push_back(static_cast<uint8_t>(header >> (8 * b)));
        frame.insert(frame.end(), body.begin(), body.end());
    }
    const Bytes checksum = {0xEF, 0xBE, 0xAD, 0xDE};
    frame.insert(frame.end(), checksum.begin(), checksum.end());
    return frame;
}

// Compressed block bodies: none at all (the block can produce nothing), and no literals with one sequence
// whose bits do not decode (the headers allow a whole block's worth, the decoder refuses it at once).
inline const Bytes kEmptyBlock = {};
inline const Bytes kUndecodableBlock = {0x00, 0x01, 0x00, 0x00};

// Claims of `size` over as many blocks as a full frame of that size has (one per 128 KiB).
inline Bytes ClaimOverBlocks(uint64_t size, const Bytes& body) {
    return FrameOfBlocks(size, static_cast<size_t>(size >> 17), body);
}

inline Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A segmented patch put together by hand from its records, as SegmentedPatch.h lays them out, so that tests
// and fuzz seeds reach the format on small files (the maker writes it only for long common runs).
struct SegmentRecord {
    Hdiffz::Segmented::SegmentKind kind;
    uint64_t oldOffset, oldLength;
    Bytes frame;
};

inline void PutLe(Bytes& out, uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline Bytes SegmentedPatch(const Bytes& oldBytes, const Bytes& newBytes, const std::vector<SegmentRecord>& records) {
    Bytes out(Hdiffz::Segmented::kMagic, Hdiffz::Segmented::kMagic + 4);
    PutLe(out, records.size(), 4);
    PutLe(out, newBytes.size(), 8);
    PutLe(out, oldBytes.size(), 8);
    PutLe(out, crc32_z(0, newBytes.data(), newBytes.size()), 4);
    PutLe(out, 0, 4);
    for (const auto& r : records) {
        out.push_back(static_cast<uint8_t>(r.kind));
        PutLe(out, r.oldOffset, 8);
        PutLe(out, r.oldLength, 8);
        PutLe(out, r.frame.size(), 8);
        out.insert(out.end(), r.frame.begin(), r.frame.end());
    }
    return out;
}

// `oldBytes` with 64 bytes inserted at 500 (the fixture's pair when given OldFile()) as copy, frame against
// the whole old file, copy.
inline Bytes SegmentedFixturePatch(const Bytes& oldBytes = OldFile()) {
    using Hdiffz::Segmented::SegmentKind;
    const Bytes newBytes = Inserted(oldBytes, 500, 64);
    const Bytes inserted(newBytes.begin() + 500, newBytes.begin() + 564);
    return SegmentedPatch(oldBytes, newBytes,
                          {{SegmentKind::Copy, 0, 500, {}},
                           {SegmentKind::Frame, 0, oldBytes.size(), PatchMaker::MakeDiff(oldBytes, inserted, 3)},
                           {SegmentKind::Copy, 500, oldBytes.size() - 500, {}}});
}

struct BadPatch : Vorex::Testing::NamedCase {
    // From the right patch of the fixture's pair, the patch under test; empty with `missing`: no file.
    std::function<Bytes(const Bytes& right, const Bytes& otherOld, const Bytes& newBytes)> make;
    std::vector<int32_t> results; // any of these
    bool missing = false;
};

inline std::vector<BadPatch> BadPatches() {
    const Bytes skippable = {0x50, 0x2A, 0x4D, 0x18, 0x04, 0x00, 0x00, 0x00, 1, 2, 3, 4};
    return {
        {{"truncated"},
         [](const Bytes& p, auto&, auto&) { return Bytes(p.begin(), p.begin() + p.size() / 2); },
         {HDIFFZ_BAD_FRAME}},
        {{"flipped_byte"},
         [](const Bytes& p, auto&, auto&) { return Edited(p, p.size() / 2); },
         {HDIFFZ_BAD_FRAME, HDIFFZ_DECODE}},
        {{"made_for_another_old_file"},
         // Its frame copies runs of that other file: against this old file the copies are wrong.
         [](auto&, const Bytes& other, auto&) { return PatchMaker::MakeDiff(other, Edited(other, 100), 3); },
         {HDIFFZ_DECODE}},
        {{"not_a_frame"}, [](auto&, auto&, auto&) { return ToBytes("this is no patch at all"); }, {HDIFFZ_BAD_FRAME}},
        {{"empty_file"}, [](auto&, auto&, auto&) { return Bytes{}; }, {HDIFFZ_BAD_FRAME}},
        {{"declares_one_tebibyte"}, [](auto&, auto&, auto&) { return FrameDeclaring(1ULL << 40); }, {HDIFFZ_TOO_LARGE}},
        // Within the largest size, but far more than its one empty block can produce: nothing may be reserved.
        {{"declares_more_than_its_blocks_hold"},
         [](auto&, auto&, auto&) { return FrameDeclaring(HDIFFZ_MAX_FILE_SIZE); },
         {HDIFFZ_BAD_FRAME}},
        {{"two_frames"}, [](const Bytes& p, auto&, auto&) { return Concat(p, p); }, {HDIFFZ_BAD_FRAME}},
        {{"trailing_bytes"},
         [](const Bytes& p, auto&, auto&) { return Concat(p, ToBytes("xyz")); },
         {HDIFFZ_BAD_FRAME}},
        {{"skippable_frame_first"},
         [skippable](const Bytes& p, auto&, auto&) { return Concat(skippable, p); },
         {HDIFFZ_BAD_FRAME}},
        {{"missing_patch_file"}, [](auto&, auto&, auto&) { return Bytes{}; }, {HDIFFZ_DIFF_FILE}, true},
    };
}

// Hostile segmented patches, each from the fixture's right one (the header's fields at their offsets in
// SegmentedPatch.h; the first segment is the copy of the first 500 bytes).
inline Bytes WithField(Bytes patch, size_t at, int width, uint64_t value) {
    for (int i = 0; i < width; ++i)
        patch[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return patch;
}

inline std::vector<BadPatch> SegmentedBadPatches() {
    const auto bad = [](const char* name, std::function<Bytes(const Bytes&)> change, std::vector<int32_t> results) {
        return BadPatch{{name}, [change](auto&, auto&, auto&) { return change(SegmentedFixturePatch()); }, results};
    };
    const uint64_t oldSize = OldFile().size(), newSize = NewFile().size();
    return {
        bad("segmented_truncated", [](const Bytes& p) { return Bytes(p.begin(), p.begin() + p.size() / 2); },
            {HDIFFZ_BAD_FRAME}),
        bad("segmented_header_only", [](const Bytes& p) { return Bytes(p.begin(), p.begin() + 32); },
            {HDIFFZ_BAD_FRAME}),
        bad("segmented_trailing_bytes", [](const Bytes& p) { return Concat(p, ToBytes("xyz")); }, {HDIFFZ_BAD_FRAME}),
        bad("segmented_more_segments_than_written", [](const Bytes& p) { return WithField(p, 4, 4, 4); },
            {HDIFFZ_BAD_FRAME}),
        bad("segmented_count_beyond_the_file", [](const Bytes& p) { return WithField(p, 4, 4, 0xFFFFFFFF); },
            {HDIFFZ_BAD_FRAME}),
        bad("segmented_declares_more_than_its_segments",
            [newSize](const Bytes& p) { return WithField(p, 8, 8, newSize + 1); }, {HDIFFZ_BAD_FRAME}),
        bad("segmented_declares_one_tebibyte", [](const Bytes& p) { return WithField(p, 8, 8, 1ULL << 40); },
            {HDIFFZ_TOO_LARGE}),
        bad("segmented_for_an_old_file_of_another_size",
            [oldSize](const Bytes& p) { return WithField(p, 16, 8, oldSize + 1); }, {HDIFFZ_DECODE}),
        bad("segmented_wrong_checksum", [](const Bytes& p) { return WithField(p, 24, 4, ~uint32_t(p[24])); },
            {HDIFFZ_DECODE}),
        bad("segmented_nonzero_reserved_word", [](const Bytes& p) { return WithField(p, 28, 4, 1); },
            {HDIFFZ_BAD_FRAME}),
        bad("segmented_unknown_kind", [](const Bytes& p) { return WithField(p, 32, 1, 7); }, {HDIFFZ_BAD_FRAME}),
        bad("segmented_copy_past_the_old_file",
            [oldSize](const Bytes& p) { return WithField(p, 33, 8, oldSize - 100); }, {HDIFFZ_BAD_FRAME}),
        bad("segmented_copy_with_a_frame_size", [](const Bytes& p) { return WithField(p, 49, 8, 1); },
            {HDIFFZ_BAD_FRAME}),
        {{"segmented_made_for_another_old_file"},
         [](auto&, const Bytes& other, auto&) { return SegmentedFixturePatch(other); },
         {HDIFFZ_DECODE}},
    };
}

// ---- what an apply costs ----

// The blocks the file system has allocated to the files under `folder`, in 512-byte units.
inline uint64_t AllocatedBlocks(const std::string& folder) {
    uint64_t blocks = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) == 0)
            blocks += static_cast<uint64_t>(st.st_blocks);
    }
    return blocks;
}

// A size field of /proc/self/status ("VmRSS:", "VmHWM:"), in KiB; 0 when absent.
inline uint64_t StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stoull(line.substr(std::strlen(field)));
    return 0;
}

// Sets this process's peak resident size (VmHWM) back to its current one; false where the kernel refuses.
inline bool ResetPeakResident() {
    std::ofstream reset("/proc/self/clear_refs");
    return static_cast<bool>(reset << "5" << std::flush);
}

// What an apply may hold beyond the old file, whatever its patch declares.
inline constexpr uint64_t kApplyMemoryBoundKiB = 64 * 1024;

} // namespace Vorex::Testing::Patches
