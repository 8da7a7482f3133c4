// platform/natives/hdiffz/SegmentedPatch.h
//
// The layout of the patcher's second patch format, shared by the maker that writes it and the patcher that
// reads it. The first format is one bare compressed frame (see VorexHdiffz.h); it stays the one written when
// the new file has no long run in common with the old one, and the patcher reads both.
//
// A segmented patch cuts the new file into consecutive segments, each either a copy of a run of the old file
// or a compressed frame made against a window of the old file. A long unchanged run then costs one record
// instead of a frame block per 128 KiB. All numbers are little-endian:
//
//   header   magic "VXDS" (4), segment count u32, new size u64, old size u64, CRC-32 of the new file u32,
//            zero u32                                                                      (32 bytes)
//   segment  kind u8, old offset u64, old length u64, frame size u64, then the frame's bytes (25 + frame size)
//            copy  (kind 0): the new bytes are old[offset, offset + length); frame size 0
//            frame (kind 1): one frame with content size and checksum, made with old[offset, offset + length)
//                            as its reference prefix; it decodes to the segment's new bytes
//
// The segments' new lengths add up to the new size, every old range lies inside the old file, and nothing
// follows the last segment. The old size and the CRC-32 catch another old file.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Vorex::Hdiffz::Segmented {

inline constexpr std::uint8_t kMagic[4] = {'V', 'X', 'D', 'S'};
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kSegmentHeaderSize = 25;

enum class SegmentKind : std::uint8_t { Copy = 0, Frame = 1 };

} // namespace Vorex::Hdiffz::Segmented
