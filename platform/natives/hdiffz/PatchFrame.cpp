// platform/natives/hdiffz/PatchFrame.cpp
#define ZSTD_STATIC_LINKING_ONLY // the frame header query
#include "platform/natives/hdiffz/PatchFrame.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zstd.h>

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

struct DCtxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

} // namespace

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
    const unsigned long long bound = ZSTD_decompressBound(patch.data(), patch.size());
    if (bound == ZSTD_CONTENTSIZE_ERROR || header.frameContentSize > bound)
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

int32_t ApplyToFile(std::span<const uint8_t> patch, std::span<const uint8_t> old, const char* outPath) {
    uint64_t newSize = 0;
    if (const int32_t r = CheckFrame(patch, HDIFFZ_MAX_FILE_SIZE, newSize); r != HDIFFZ_OK)
        return r;
    Output output(outPath);
    if (!output.created())
        return WriteFailure(output.error());
    if (const int32_t r = output.Reserve(newSize); r != HDIFFZ_OK)
        return r;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[newSize ? newSize : 1]);
    if (!bytes)
        return HDIFFZ_INTERNAL;
    const std::span<uint8_t> out(bytes.get(), static_cast<size_t>(newSize));
    if (const int32_t r = DecodeFrame(patch, old, out); r != HDIFFZ_OK)
        return r;
    if (const int32_t r = output.Write(out); r != HDIFFZ_OK)
        return r;
    return output.Keep();
}

} // namespace Vorex::Hdiffz
