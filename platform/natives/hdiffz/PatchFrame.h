// platform/natives/hdiffz/PatchFrame.h
//
// The patcher's inner steps, apart from the C entry points so that tests and the fuzz target reach them:
// the frame check, decoding against old bytes in memory, and writing a new file with its space check.
// Threads: any; nothing here keeps state.
#pragma once
#include <cstdint>
#include <span>

namespace Vorex::Hdiffz {

// Fresh zero-filled pages, faulted in at once (cheaper than one fault per page as they are first written),
// on huge pages for buffers of 2 MiB and more where the kernel allows. A reader that fills less than asked
// leaves zeros, never stale bytes.
class AnonymousMemory {
public:
    explicit AnonymousMemory(size_t size);
    AnonymousMemory(const AnonymousMemory&) = delete;
    AnonymousMemory& operator=(const AnonymousMemory&) = delete;
    ~AnonymousMemory();
    bool ok() const { return size_ == 0 || data_ != nullptr; }
    std::span<uint8_t> bytes() const { return {data_, data_ ? size_ : 0}; }

private:
    static constexpr size_t kHugePage = size_t{2} << 20;
    size_t size_;
    uint8_t* data_ = nullptr;
    void* mapped_ = nullptr; // the whole mapping, of which data_ is the aligned part
    size_t mappedSize_ = 0;
};

// HDIFFZ_OK with `newSize` set when `patch` is exactly one frame with content size and checksum, no
// dictionary id, no trailing bytes, and a declared size within `maxSize` that its blocks can produce (a block
// counts for what its headers allow: a raw or RLE block its size, a compressed one its literals when it has no
// sequences, else the largest block; a compressed block that can produce nothing is refused); otherwise
// HDIFFZ_BAD_FRAME or HDIFFZ_TOO_LARGE. Reads nothing beyond `patch`.
int32_t CheckFrame(std::span<const uint8_t> patch, uint64_t maxSize, uint64_t& newSize);

// Decodes a checked frame against `old` into `out`, which holds exactly the declared size. HDIFFZ_OK only
// when the frame decodes to exactly out.size() bytes and its checksum matches; else HDIFFZ_DECODE (or
// HDIFFZ_INTERNAL when the decoder cannot be created).
int32_t DecodeFrame(std::span<const uint8_t> patch, std::span<const uint8_t> old, std::span<uint8_t> out);

// HDIFFZ_OK with `newSize` set when `patch` is a well-formed patch of either format (a bare frame, as
// CheckFrame checks it, or a segmented patch, SegmentedPatch.h) for an old file of `oldSize` bytes;
// HDIFFZ_BAD_FRAME for a malformed one, HDIFFZ_TOO_LARGE above `maxSize`, HDIFFZ_DECODE when a segmented
// patch was made for an old file of another size. Reads nothing beyond `patch`, allocates nothing.
int32_t CheckPatch(std::span<const uint8_t> patch, uint64_t oldSize, uint64_t maxSize, uint64_t& newSize);

// Decodes a checked patch of either format against `old` into `out`, which holds exactly its new size. As
// DecodeFrame; a segmented patch also fails with HDIFFZ_DECODE when its output's CRC-32 does not match.
int32_t DecodePatch(std::span<const uint8_t> patch, std::span<const uint8_t> old, std::span<uint8_t> out);

// Checks `patch`, decodes it against `old` and writes the result to `outPath` (created or truncated, its
// file system's free space checked against the declared size first, nothing reserved). A frame up to 4 MiB is
// decoded into a buffer and written; a larger one block by block into memory faulted in a piece ahead of the
// decoder, each whole piece written to the file as soon as the decoder has passed it and read back from there
// (pages well behind let go); a segmented patch's copies go straight from `old`. The new file is never held
// whole in memory, and the disk it takes grows with what the patch produced, not with what it declares. On
// any failure, a CRC-32 mismatch found after the last segment included, the output is removed. Returns a
// VxHdiffzResult.
int32_t ApplyToFile(std::span<const uint8_t> patch, std::span<const uint8_t> old, const char* outPath);

} // namespace Vorex::Hdiffz
