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

// The output file: removed on destruction unless kept.
class Output {
public:
    explicit Output(const char* path) : path_(path) {
        fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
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

    // HDIFFZ_DISK_FULL when the file system cannot hold `size` more bytes; space is reserved where the
    // file system can, so a later write does not run out half-way.
    int32_t Reserve(uint64_t size) {
        struct statvfs fs {};
        if (::fstatvfs(fd_, &fs) == 0 && static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < size)
            return HDIFFZ_DISK_FULL;
        if (size == 0)
            return HDIFFZ_OK;
        const int r = ::posix_fallocate(fd_, 0, static_cast<off_t>(size));
        if (r == 0 || r == EOPNOTSUPP || r == EINVAL)
            return HDIFFZ_OK;
        return WriteFailure(r);
    }

    int32_t Write(std::span<const uint8_t> bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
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

// The most bytes the frame's blocks can produce, read from the block headers themselves (the library's own bound
// trusts the declared content size): a raw or RLE block gives exactly its stated size, a compressed block at
// most the largest block. None for a reserved block type or headers that run past the frame.
constexpr size_t kBlockHeaderSize = 3;

std::optional<uint64_t> BlocksBound(std::span<const uint8_t> frame, size_t at) {
    uint64_t bound = 0;
    while (at + kBlockHeaderSize <= frame.size()) {
        const uint32_t header = frame[at] | (frame[at + 1] << 8) | (uint32_t(frame[at + 2]) << 16);
        at += kBlockHeaderSize;
        const bool last = header & 1;
        const uint32_t type = (header >> 1) & 3, size = header >> 3;
        switch (type) {
        case 0: // raw
            bound += size;
            at += size;
            break;
        case 1: // RLE: one byte, repeated
            bound += size;
            at += 1;
            break;
        case 2: // compressed
            bound += ZSTD_BLOCKSIZE_MAX;
            at += size;
            break;
        default:
            return std::nullopt;
        }
        if (last)
            return at <= frame.size() ? std::optional<uint64_t>(bound) : std::nullopt;
    }
    return std::nullopt;
}

// ---- the segmented format (SegmentedPatch.h) ----

namespace Seg = Segmented;

uint64_t Le(std::span<const uint8_t> bytes, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t{bytes[at + i]} << (8 * i);
    return value;
}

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

// Walks a parsed segmented patch in order, handing each segment's new bytes to `emit` and checking the
// CRC-32 of all of them at the end. A copy's bytes are the old run itself; a frame decodes into the span that
// `place` gives for its new length (empty when there is no memory for it).
template <class Place, class Emit>
int32_t Assemble(const SegmentedPatch& parsed, std::span<const uint8_t> old, Place&& place, Emit&& emit) {
    uint32_t crc = 0;
    const auto pass = [&](std::span<const uint8_t> bytes) {
        crc = static_cast<uint32_t>(libdeflate_crc32(crc, bytes.data(), bytes.size()));
        return emit(bytes);
    };
    for (const Segment& segment : parsed.segments) {
        if (segment.kind == Seg::SegmentKind::Copy) {
            for (uint64_t done = 0; done < segment.oldLength;) {
                const size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyPiece, segment.oldLength - done));
                if (const int32_t r = pass(old.subspan(static_cast<size_t>(segment.oldOffset + done), n));
                    r != HDIFFZ_OK)
                    return r;
                done += n;
            }
            continue;
        }
        const size_t n = static_cast<size_t>(segment.newLength);
        const std::span<uint8_t> to = place(n);
        const auto from = old.subspan(static_cast<size_t>(segment.oldOffset), static_cast<size_t>(segment.oldLength));
        if (to.size() != n)
            return HDIFFZ_INTERNAL;
        if (const int32_t r = DecodeFrame(segment.frame, from, to); r != HDIFFZ_OK)
            return r;
        if (const int32_t r = pass(to); r != HDIFFZ_OK)
            return r;
    }
    // The frames check themselves; the copies are only as right as the old file, which this catches.
    return crc == parsed.crc ? HDIFFZ_OK : HDIFFZ_DECODE;
}

struct DCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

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
    std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx(ZSTD_createDCtx());
    if (!dctx)
        return HDIFFZ_INTERNAL;
    // Large old files need a window beyond the decoder's default limit.
    if (ZSTD_isError(ZSTD_DCtx_setParameter(dctx.get(), ZSTD_d_windowLogMax, ZSTD_WINDOWLOG_MAX)))
        return HDIFFZ_INTERNAL;
    if (!old.empty() && ZSTD_isError(ZSTD_DCtx_refPrefix(dctx.get(), old.data(), old.size())))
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
    size_t at = 0;
    return Assemble(
        parsed, old, [&](size_t n) { return out.subspan(at, n); },
        [&](std::span<const uint8_t> bytes) {
            if (bytes.data() != out.data() + at)
                std::memcpy(out.data() + at, bytes.data(), bytes.size());
            at += bytes.size();
            return HDIFFZ_OK;
        });
}

int32_t ApplyToFile(std::span<const uint8_t> patch, std::span<const uint8_t> old, const char* outPath) {
    uint64_t newSize = 0;
    if (const int32_t r = CheckPatch(patch, old.size(), HDIFFZ_MAX_FILE_SIZE, newSize); r != HDIFFZ_OK)
        return r;
    Output output(outPath);
    if (!output.created())
        return WriteFailure(output.error());
    if (const int32_t r = output.Reserve(newSize); r != HDIFFZ_OK)
        return r;
    if (IsSegmented(patch)) {
        // Written segment by segment: a copy goes from the old bytes straight to the file, a frame through a
        // buffer of its own size, so the new file is never held whole in memory.
        SegmentedPatch parsed;
        if (const int32_t r = ParseSegmented(patch, HDIFFZ_MAX_FILE_SIZE, parsed); r != HDIFFZ_OK)
            return r;
        std::optional<AnonymousMemory> frameBytes;
        const auto place = [&](size_t n) -> std::span<uint8_t> {
            if (!frameBytes || frameBytes->bytes().size() < n)
                frameBytes.emplace(n);
            return frameBytes->ok() ? frameBytes->bytes().first(n) : std::span<uint8_t>{};
        };
        if (const int32_t r = Assemble(parsed, old, place, [&](std::span<const uint8_t> b) { return output.Write(b); });
            r != HDIFFZ_OK)
            return r;
        return output.Keep();
    }
    AnonymousMemory bytes(static_cast<size_t>(newSize));
    if (!bytes.ok())
        return HDIFFZ_INTERNAL;
    const std::span<uint8_t> out = bytes.bytes();
    if (const int32_t r = DecodeFrame(patch, old, out); r != HDIFFZ_OK)
        return r;
    if (const int32_t r = output.Write(out); r != HDIFFZ_OK)
        return r;
    return output.Keep();
}

} // namespace Vorex::Hdiffz
