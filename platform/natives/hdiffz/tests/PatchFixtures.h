// platform/natives/hdiffz/tests/PatchFixtures.h
//
// Patch fixtures shared by the patcher's tests and its fuzz seeds: edits of a file, and the hostile patches
// derived from a right one (each with the results the patcher may give for it).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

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

inline Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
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

} // namespace Vorex::Testing::Patches
