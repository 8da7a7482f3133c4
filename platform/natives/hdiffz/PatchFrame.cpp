// platform/natives/hdiffz/PatchFrame.cpp
#define ZSTD_STATIC_LINKING_ONLY // the frame header query
#include "platform/natives/hdiffz/PatchFrame.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libdeflate.h>
#include <memory>
#include <optional>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>
#include <zstd.h>

#include "platform/natives/hdiffz/SegmentedPatch.h"
#include "platform/natives/hdiffz/VorexHdiffz.h"

namespace Vorex::Hdiffz {

namespace {

bool IsSpaceError(int error) {
    return error == ENOSPC || error == EDQUOT;
}

int32_t WriteFailure(int error) {
    return IsSpaceError(error) ? HDIFFZ_DISK_FULL : HDIFFZ_WRITE;
}

// The output file: removed on destruction unless kept. It grows only as bytes are produced and written, never
// reserved for the whole declared size at once, so a patch that claims more than it produces costs the disk of
// what it produced.
class Output {
public:
    explicit Output(const char* path) : path_(path) {
        // Read and write: a large frame's decoder reads back what was written through a mapping of the file.
        fd_ = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        opened_ = fd_ >= 0;
        error_ = opened_ ? 0 : errno;
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        if (fd_ >= 0)
            ::close(fd_);
        if (opened_ && !kept_)
            ::unlink(path_);
    }

    bool created() const { return opened_; }
    int error() const { return error_; }
    int fd() const { return fd_; }

    // HDIFFZ_DISK_FULL when the file system reports less free space than `size`; reserves nothing.
    int32_t Fits(uint64_t size) const {
        struct statvfs fs {};
        if (::fstatvfs(fd_, &fs) == 0 && static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < size)
            return HDIFFZ_DISK_FULL;
        return HDIFFZ_OK;
    }

    int32_t WriteAt(uint64_t at, std::span<const uint8_t> bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return WriteFailure(errno);
            }
            done += static_cast<size_t>(n);
        }
        return HDIFFZ_OK;
    }

    int32_t Keep() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            return WriteFailure(errno);
        kept_ = true;
        return HDIFFZ_OK;
    }

private:
    const char* path_;
    int fd_ = -1;
    int error_ = 0;
    bool opened_ = false;
    bool kept_ = false;
};

// A frame's blocks, read from their own headers (the library's bound trusts the declared content size): where
// each lies in the frame and the most bytes it can produce.
constexpr size_t kBlockHeaderSize = 3;

struct Block {
    size_t begin, end; // its header's first byte, one past its content
    uint64_t most;
};

uint64_t Le(std::span<const uint8_t> bytes, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t{bytes[at + i]} << (8 * i);
    return value;
}

// The most a compressed block can produce, from its section headers: its literals alone when it has no
// sequences, else the largest block. None when the headers do not fit in the block, or when it can produce
// nothing (no encoder writes such a block; a run of them is only a claim of size).
std::optional<uint64_t> CompressedMost(std::span<const uint8_t> block) {
    if (block.empty())
        return std::nullopt;
    const unsigned type = block[0] & 3, format = (block[0] >> 2) & 3;
    size_t headerSize = 0, contentSize = 0;
    uint64_t literals = 0;
    if (type < 2) { // raw or RLE literals: a 5, 12 or 20-bit size
        headerSize = format == 1 ? 2 : format == 3 ? 3 : 1;
        if (block.size() < headerSize)
            return std::nullopt;
        literals = headerSize == 1 ? block[0] >> 3 : Le(block, 0, headerSize) >> 4;
        contentSize = type == 0 ? static_cast<size_t>(literals) : 1;
    } else { // Huffman-coded literals: regenerated and compressed sizes of 10, 14 or 18 bits each
        headerSize = format < 2 ? 3 : format == 2 ? 4 : 5;
        const unsigned bits = format < 2 ? 10 : format == 2 ? 14 : 18;
        if (block.size() < headerSize)
            return std::nullopt;
        const uint64_t fields = Le(block, 0, headerSize) >> 4, mask = (uint64_t{1} << bits) - 1;
        literals = fields & mask;
        contentSize = static_cast<size_t>((fields >> bits) & mask);
    }
    const size_t sequencesAt = headerSize + contentSize;
    if (sequencesAt >= block.size())
        return std::nullopt; // no room for the sequences header
    const uint64_t most =
        block[sequencesAt] == 0 ? std::min<uint64_t>(literals, ZSTD_BLOCKSIZE_MAX) : ZSTD_BLOCKSIZE_MAX;
    return most == 0 ? std::nullopt : std::optional<uint64_t>(most);
}

// Hands every block from `at` (just past the frame header) to `visit`; the offset just past the last one, or none
// for a reserved block type, a block above the largest size, a compressed block that cannot produce bytes, or
// headers that run past the frame.
template <class Visit> std::optional<size_t> WalkBlocks(std::span<const uint8_t> frame, size_t at, Visit&& visit) {
    while (at + kBlockHeaderSize <= frame.size()) {
        const uint32_t header = static_cast<uint32_t>(Le(frame, at, kBlockHeaderSize));
        const bool last = header & 1;
        const uint32_t type = (header >> 1) & 3, size = header >> 3;
        Block block{at, at + kBlockHeaderSize, size};
        switch (type) {
        case 0: // raw
            block.end += size;
            break;
        case 1: // RLE: one byte, repeated
            block.end += 1;
            break;
        case 2: { // compressed
            block.end += size;
            if (block.end > frame.size())
                return std::nullopt;
            const std::optional<uint64_t> most = CompressedMost(frame.subspan(at + kBlockHeaderSize, size));
            if (!most)
                return std::nullopt;
            block.most = *most;
            break;
        }
        default:
            return std::nullopt;
        }
        if (block.end > frame.size() || size > ZSTD_BLOCKSIZE_MAX)
            return std::nullopt;
        visit(block);
        at = block.end;
        if (last)
            return at;
    }
    return std::nullopt;
}

std::optional<uint64_t> BlocksBound(std::span<const uint8_t> frame, size_t at) {
    uint64_t bound = 0;
    if (!WalkBlocks(frame, at, [&](const Block& block) { bound += block.most; }))
        return std::nullopt;
    return bound;
}

struct DCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// A decoder for frames made against `prefix`; null when it cannot be made.
std::unique_ptr<ZSTD_DCtx, DCtxFree> MakeDecoder(std::span<const uint8_t> prefix, bool stableOutput) {
    std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx(ZSTD_createDCtx());
    // Large old files need a window beyond the decoder's default limit. A stable output buffer is the window
    // itself: the decoder then keeps no window buffer of its own, whose size would be the frame's claim.
    if (!dctx || ZSTD_isError(ZSTD_DCtx_setParameter(dctx.get(), ZSTD_d_windowLogMax, ZSTD_WINDOWLOG_MAX)) ||
        (stableOutput && ZSTD_isError(ZSTD_DCtx_setParameter(dctx.get(), ZSTD_d_stableOutBuffer, 1))) ||
        (!prefix.empty() && ZSTD_isError(ZSTD_DCtx_refPrefix(dctx.get(), prefix.data(), prefix.size()))))
        return nullptr;
    return dctx;
}

// How a large frame is decoded into the output file: into fresh anonymous memory (on huge pages where the kernel
// has them), faulted in a piece at a time just ahead of the decoder; each whole piece behind it is written to
// the file at once and its memory replaced by a read-only mapping of what was written, which is what a later
// match reads back. Pages of that mapping more than kKeptBehind behind the decoder are let go every kDropStep.
// What the decoder may write past its position within one block is below kAhead.
constexpr uint64_t kPiece = uint64_t{2} << 20;
constexpr uint64_t kKeptBehind = uint64_t{8} << 20;
constexpr uint64_t kDropStep = uint64_t{4} << 20;
constexpr uint64_t kAhead = 2 * uint64_t{ZSTD_BLOCKSIZE_MAX};
// Frames up to this size are decoded into a buffer instead (ApplyToFile).
constexpr uint64_t kSmallFrame = uint64_t{4} << 20;

// The output file's bytes [at, at + size) as the decoder writes and reads them. Offsets below are from the
// start of the first page (`lead` bytes before `at`, which the file already holds).
class DecodeWindow {
public:
    DecodeWindow(Output& output, uint64_t at, uint64_t size) : output_(output) {
        const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
        lead_ = at % page;
        fileAt_ = at - lead_;
        length_ = lead_ + size;
        flushed_ = lead_;
        // Address space for the whole frame, committed only where touched; aligned for huge pages.
        mappedSize_ = static_cast<size_t>(length_ + kPiece);
        void* p =
            ::mmap(nullptr, mappedSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return;
        mapped_ = p;
        base_ = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + kPiece - 1) & ~uintptr_t(kPiece - 1));
        (void)::madvise(base_, static_cast<size_t>(length_), MADV_HUGEPAGE); // refused where huge pages are off
    }
    DecodeWindow(const DecodeWindow&) = delete;
    DecodeWindow& operator=(const DecodeWindow&) = delete;
    ~DecodeWindow() {
        if (mapped_ != nullptr)
            ::munmap(mapped_, mappedSize_);
    }

    bool ok() const { return mapped_ != nullptr; }
    uint8_t* data() const { return base_ + lead_; }

    // Before the decoder writes from `pos` (of the frame's output) on.
    void Ahead(uint64_t pos) {
        const uint64_t need = std::min(length_, lead_ + pos + kAhead);
        if (need <= ready_)
            return;
        const uint64_t upTo = std::min(length_, std::max(need, ready_ + kPiece));
        // Faults the piece in at once (cheaper than a fault per page); only advice, refused by older kernels.
        (void)::madvise(base_ + ready_, static_cast<size_t>(upTo - ready_), MADV_POPULATE_WRITE);
        ready_ = upTo;
    }

    // After the decoder has produced the frame's output up to `pos`: writes every whole piece below it.
    int32_t Produced(uint64_t pos) {
        const uint64_t end = lead_ + pos;
        while (end - flushed_ >= kPiece || (end == length_ && flushed_ < end)) {
            const uint64_t pieceEnd = std::min(end, (flushed_ / kPiece + 1) * kPiece);
            if (const int32_t r = Flush(pieceEnd); r != HDIFFZ_OK)
                return r;
        }
        if (flushed_ > kKeptBehind && flushed_ - kKeptBehind >= dropped_ + kDropStep) {
            dropped_ = (flushed_ - kKeptBehind) / kPiece * kPiece;
            (void)::madvise(base_, static_cast<size_t>(dropped_), MADV_DONTNEED); // read again from the file
        }
        return HDIFFZ_OK;
    }

private:
    int32_t Flush(uint64_t to) {
        if (const int32_t r =
                output_.WriteAt(fileAt_ + flushed_, {base_ + flushed_, static_cast<size_t>(to - flushed_)});
            r != HDIFFZ_OK)
            return r;
        // A whole piece now lives in the file: its memory goes, its bytes stay readable from there.
        const uint64_t pieceAt = flushed_ / kPiece * kPiece;
        flushed_ = to;
        if (to % kPiece != 0)
            return HDIFFZ_OK;
        void* p = ::mmap(base_ + pieceAt, static_cast<size_t>(kPiece), PROT_READ, MAP_SHARED | MAP_FIXED, output_.fd(),
                         static_cast<off_t>(fileAt_ + pieceAt));
        return p == MAP_FAILED ? HDIFFZ_INTERNAL : HDIFFZ_OK;
    }

    Output& output_;
    uint64_t lead_ = 0, fileAt_ = 0, length_ = 0;
    uint64_t ready_ = 0, flushed_ = 0, dropped_ = 0;
    void* mapped_ = nullptr;
    size_t mappedSize_ = 0;
    uint8_t* base_ = nullptr;
};

// Decodes a checked frame against `prefix` into the output file's bytes [at, at + size), block by block; each
// block's new bytes go to `produced` while they are still in cache. The memory this takes does not grow with
// the declared size, and the file grows only with what was produced.
template <class Produced>
int32_t DecodeInto(Output& output, uint64_t at, uint64_t size, std::span<const uint8_t> frame,
                   std::span<const uint8_t> prefix, Produced&& produced) {
    ZSTD_frameHeader header{};
    if (ZSTD_getFrameHeader(&header, frame.data(), frame.size()) != 0)
        return HDIFFZ_BAD_FRAME;
    const std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx = MakeDecoder(prefix, true);
    if (!dctx)
        return HDIFFZ_INTERNAL;
    DecodeWindow window(output, at, size);
    if (!window.ok())
        return HDIFFZ_INTERNAL;
    ZSTD_outBuffer out{window.data(), static_cast<size_t>(size), 0};
    const auto feed = [&](size_t from, size_t to) {
        ZSTD_inBuffer in{frame.data() + from, to - from, 0};
        const size_t r = ZSTD_decompressStream(dctx.get(), &out, &in);
        return ZSTD_isError(r) || in.pos != in.size ? HDIFFZ_DECODE : HDIFFZ_OK;
    };
    int32_t result = feed(0, header.headerSize);
    const std::optional<size_t> end = WalkBlocks(frame, header.headerSize, [&](const Block& block) {
        if (result != HDIFFZ_OK)
            return;
        window.Ahead(out.pos);
        const size_t before = out.pos;
        if ((result = feed(block.begin, block.end)) != HDIFFZ_OK)
            return;
        produced(std::span<const uint8_t>(window.data() + before, out.pos - before));
        result = window.Produced(out.pos);
    });
    if (result != HDIFFZ_OK)
        return result;
    if (!end)
        return HDIFFZ_BAD_FRAME;
    // The checksum: the decoder checks it, and that the frame gave exactly its declared size.
    if (feed(*end, frame.size()) != HDIFFZ_OK || out.pos != out.size)
        return HDIFFZ_DECODE;
    return HDIFFZ_OK;
}

// ---- the segmented format (SegmentedPatch.h) ----

namespace Seg = Segmented;

bool IsSegmented(std::span<const uint8_t> patch) {
    return patch.size() >= sizeof(Seg::kMagic) && std::memcmp(patch.data(), Seg::kMagic, sizeof(Seg::kMagic)) == 0;
}

struct Segment {
    Seg::SegmentKind kind;
    uint64_t oldOffset, oldLength, newLength;
    std::span<const uint8_t> frame;
};

struct SegmentedPatch {
    uint64_t newSize = 0, oldSize = 0;
    uint32_t crc = 0;
    std::vector<Segment> segments;
};

// Walks the header and every segment record; each frame is checked as a bare patch would be. The counts
// are bounded by the patch's own length before anything is reserved for them.
int32_t ParseSegmented(std::span<const uint8_t> patch, uint64_t maxSize, SegmentedPatch& parsed) {
    if (patch.size() < Seg::kHeaderSize)
        return HDIFFZ_BAD_FRAME;
    const uint64_t count = Le(patch, 4, 4);
    parsed.newSize = Le(patch, 8, 8);
    parsed.oldSize = Le(patch, 16, 8);
    parsed.crc = static_cast<uint32_t>(Le(patch, 24, 4));
    if (Le(patch, 28, 4) != 0 || count > (patch.size() - Seg::kHeaderSize) / Seg::kSegmentHeaderSize)
        return HDIFFZ_BAD_FRAME;
    if (parsed.newSize > maxSize || parsed.oldSize > maxSize)
        return HDIFFZ_TOO_LARGE;
    parsed.segments.reserve(count);
    size_t at = Seg::kHeaderSize;
    uint64_t produced = 0;
    for (uint64_t i = 0; i < count; ++i) {
        if (patch.size() - at < Seg::kSegmentHeaderSize)
            return HDIFFZ_BAD_FRAME;
        Segment segment{static_cast<Seg::SegmentKind>(patch[at]), Le(patch, at + 1, 8), Le(patch, at + 9, 8), 0, {}};
        const uint64_t frameSize = Le(patch, at + 17, 8);
        at += Seg::kSegmentHeaderSize;
        if (segment.oldOffset > parsed.oldSize || segment.oldLength > parsed.oldSize - segment.oldOffset)
            return HDIFFZ_BAD_FRAME;
        switch (segment.kind) {
        case Seg::SegmentKind::Copy:
            if (frameSize != 0)
                return HDIFFZ_BAD_FRAME;
            segment.newLength = segment.oldLength;
            break;
        case Seg::SegmentKind::Frame: {
            if (frameSize > patch.size() - at)
                return HDIFFZ_BAD_FRAME;
            segment.frame = patch.subspan(at, static_cast<size_t>(frameSize));
            at += static_cast<size_t>(frameSize);
            if (const int32_t r = CheckFrame(segment.frame, maxSize, segment.newLength); r != HDIFFZ_OK)
                return r;
            break;
        }
        default:
            return HDIFFZ_BAD_FRAME;
        }
        if (segment.newLength > parsed.newSize - produced)
            return HDIFFZ_BAD_FRAME;
        produced += segment.newLength;
        parsed.segments.push_back(segment);
    }
    if (produced != parsed.newSize || at != patch.size())
        return HDIFFZ_BAD_FRAME;
    return HDIFFZ_OK;
}

// Copies are handed on in pieces of this size: each is checksummed and written while it is still in cache.
constexpr size_t kCopyPiece = size_t{4} << 20;

// Walks a parsed segmented patch in order, checking the CRC-32 of all its new bytes at the end: `copy(at, bytes)`
// takes each piece of a copied old run, whose new offset is `at`; `frame(segment, at, from, sum)` decodes a frame
// segment against its old window `from` and hands each run of bytes it produced to `sum`.
template <class Copy, class Frame>
int32_t Assemble(const SegmentedPatch& parsed, std::span<const uint8_t> old, Copy&& copy, Frame&& frame) {
    uint32_t crc = 0;
    const auto sum = [&](std::span<const uint8_t> bytes) {
        crc = static_cast<uint32_t>(libdeflate_crc32(crc, bytes.data(), bytes.size()));
    };
    uint64_t at = 0;
    for (const Segment& segment : parsed.segments) {
        if (segment.kind == Seg::SegmentKind::Copy) {
            for (uint64_t done = 0; done < segment.oldLength;) {
                const size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyPiece, segment.oldLength - done));
                const auto bytes = old.subspan(static_cast<size_t>(segment.oldOffset + done), n);
                sum(bytes);
                if (const int32_t r = copy(at + done, bytes); r != HDIFFZ_OK)
                    return r;
                done += n;
            }
        } else {
            const auto from =
                old.subspan(static_cast<size_t>(segment.oldOffset), static_cast<size_t>(segment.oldLength));
            if (const int32_t r = frame(segment, at, from, sum); r != HDIFFZ_OK)
                return r;
        }
        at += segment.newLength;
    }
    // The frames check themselves; the copies are only as right as the old file, which this catches.
    return crc == parsed.crc ? HDIFFZ_OK : HDIFFZ_DECODE;
}

} // namespace

AnonymousMemory::AnonymousMemory(size_t size) : size_(size) {
    if (size_ == 0)
        return;
    // A large buffer goes on huge pages where the kernel has them: one fault and one page-table entry per
    // 2 MiB instead of per 4 KiB, which is most of the cost of a big patch's buffers. The mapping is one
    // huge page longer so that its aligned part holds the whole buffer.
    if (size_ >= kHugePage) {
        mappedSize_ = size_ + kHugePage;
        void* p = ::mmap(nullptr, mappedSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            mapped_ = p;
            const auto aligned = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
            data_ = reinterpret_cast<uint8_t*>(aligned);
            (void)::madvise(data_, size_, MADV_HUGEPAGE); // refused where huge pages are off: small pages then
            if (::madvise(data_, size_, MADV_POPULATE_WRITE) == 0)
                return;
            // A kernel without populating advice: map again the plain way.
            ::munmap(mapped_, mappedSize_);
            mapped_ = nullptr;
            data_ = nullptr;
        }
    }
    void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED)
        return;
    mapped_ = p;
    mappedSize_ = size_;
    data_ = static_cast<uint8_t*>(p);
}

AnonymousMemory::~AnonymousMemory() {
    if (mapped_ != nullptr)
        ::munmap(mapped_, mappedSize_);
}

int32_t CheckFrame(std::span<const uint8_t> patch, uint64_t maxSize, uint64_t& newSize) {
    ZSTD_frameHeader header{};
    if (ZSTD_getFrameHeader(&header, patch.data(), patch.size()) != 0)
        return HDIFFZ_BAD_FRAME; // an error, or too few bytes for a header
    if (header.frameType != ZSTD_frame || header.frameContentSize == ZSTD_CONTENTSIZE_UNKNOWN || !header.checksumFlag ||
        header.dictID != 0)
        return HDIFFZ_BAD_FRAME;
    const size_t frameSize = ZSTD_findFrameCompressedSize(patch.data(), patch.size());
    if (ZSTD_isError(frameSize) || frameSize != patch.size())
        return HDIFFZ_BAD_FRAME; // truncated, or more than one frame, or trailing bytes
    if (header.frameContentSize > maxSize)
        return HDIFFZ_TOO_LARGE;
    // A size its blocks cannot produce is a lie; refusing it here keeps a tiny hostile patch from
    // reserving disk space and memory for gigabytes.
    const std::optional<uint64_t> bound = BlocksBound(patch, header.headerSize);
    if (!bound || header.frameContentSize > *bound)
        return HDIFFZ_BAD_FRAME;
    newSize = header.frameContentSize;
    return HDIFFZ_OK;
}

int32_t DecodeFrame(std::span<const uint8_t> patch, std::span<const uint8_t> old, std::span<uint8_t> out) {
    const std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx = MakeDecoder(old, false);
    if (!dctx)
        return HDIFFZ_INTERNAL;
    // An empty output span may have a null pointer; the decoder needs a valid one.
    uint8_t none = 0;
    uint8_t* dst = out.empty() ? &none : out.data();
    const size_t n = ZSTD_decompressDCtx(dctx.get(), dst, out.size(), patch.data(), patch.size());
    if (ZSTD_isError(n) || n != out.size())
        return HDIFFZ_DECODE;
    return HDIFFZ_OK;
}

int32_t CheckPatch(std::span<const uint8_t> patch, uint64_t oldSize, uint64_t maxSize, uint64_t& newSize) {
    if (!IsSegmented(patch))
        return CheckFrame(patch, maxSize, newSize);
    SegmentedPatch parsed;
    if (const int32_t r = ParseSegmented(patch, maxSize, parsed); r != HDIFFZ_OK)
        return r;
    if (parsed.oldSize != oldSize)
        return HDIFFZ_DECODE; // made for another old file
    newSize = parsed.newSize;
    return HDIFFZ_OK;
}

int32_t DecodePatch(std::span<const uint8_t> patch, std::span<const uint8_t> old, std::span<uint8_t> out) {
    if (!IsSegmented(patch))
        return DecodeFrame(patch, old, out);
    SegmentedPatch parsed;
    if (const int32_t r = ParseSegmented(patch, HDIFFZ_MAX_FILE_SIZE, parsed); r != HDIFFZ_OK)
        return r;
    if (parsed.oldSize != old.size() || parsed.newSize != out.size())
        return HDIFFZ_DECODE;
    return Assemble(
        parsed, old,
        [&](uint64_t at, std::span<const uint8_t> bytes) {
            std::memcpy(out.data() + at, bytes.data(), bytes.size());
            return HDIFFZ_OK;
        },
        [&](const Segment& segment, uint64_t at, std::span<const uint8_t> from, auto&& sum) {
            const auto to = out.subspan(static_cast<size_t>(at), static_cast<size_t>(segment.newLength));
            const int32_t r = DecodeFrame(segment.frame, from, to);
            if (r == HDIFFZ_OK)
                sum(to);
            return r;
        });
}

int32_t ApplyToFile(std::span<const uint8_t> patch, std::span<const uint8_t> old, const char* outPath) {
    uint64_t newSize = 0;
    if (const int32_t r = CheckPatch(patch, old.size(), HDIFFZ_MAX_FILE_SIZE, newSize); r != HDIFFZ_OK)
        return r;
    Output output(outPath);
    if (!output.created())
        return WriteFailure(output.error());
    if (const int32_t r = output.Fits(newSize); r != HDIFFZ_OK)
        return r;
    // A small frame is decoded whole into one buffer, reused from frame to frame, and written: cheaper than a
    // mapping for each of a segmented patch's many small frames, and its size is bounded all the same.
    std::optional<AnonymousMemory> buffer;
    const auto writeFrame = [&](std::span<const uint8_t> frame, uint64_t at, uint64_t size,
                                std::span<const uint8_t> from, auto&& sum) -> int32_t {
        if (size > kSmallFrame)
            return DecodeInto(output, at, size, frame, from, sum);
        if (!buffer || buffer->bytes().size() < size)
            buffer.emplace(static_cast<size_t>(size));
        if (!buffer->ok())
            return HDIFFZ_INTERNAL;
        const std::span<uint8_t> to = buffer->bytes().first(static_cast<size_t>(size));
        if (const int32_t r = DecodeFrame(frame, from, to); r != HDIFFZ_OK)
            return r;
        sum(to);
        return output.WriteAt(at, to);
    };
    if (!IsSegmented(patch)) {
        if (const int32_t r = writeFrame(patch, 0, newSize, old, [](std::span<const uint8_t>) {}); r != HDIFFZ_OK)
            return r;
        return output.Keep();
    }
    // Written segment by segment: a copy goes from the old bytes straight to the file.
    SegmentedPatch parsed;
    if (const int32_t r = ParseSegmented(patch, HDIFFZ_MAX_FILE_SIZE, parsed); r != HDIFFZ_OK)
        return r;
    if (const int32_t r = Assemble(
            parsed, old, [&](uint64_t at, std::span<const uint8_t> bytes) { return output.WriteAt(at, bytes); },
            [&](const Segment& segment, uint64_t at, std::span<const uint8_t> from, auto&& sum) {
                return writeFrame(segment.frame, at, segment.newLength, from, sum);
            });
        r != HDIFFZ_OK)
        return r;
    return output.Keep();
}

} // namespace Vorex::Hdiffz
