// platform/natives/hdiffz/VorexHdiffz.cpp
#include "platform/natives/hdiffz/VorexHdiffz.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/natives/hdiffz/PatchFrame.h"

namespace {

using Vorex::Hdiffz::ApplyToFile;
using Vorex::Hdiffz::CheckPatch;

bool Given(const char* path) {
    return path != nullptr && *path != '\0';
}

// A whole file mapped read-only (an empty file maps to an empty span).
class MappedFile {
public:
    explicit MappedFile(const char* path) {
        fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
            return;
        id_ = {st.st_dev, st.st_ino};
        size_ = static_cast<size_t>(st.st_size);
        if (size_ > 0) {
            void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, 0);
            if (p == MAP_FAILED)
                return;
            data_ = static_cast<const uint8_t*>(p);
        }
        ok_ = true;
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (data_ != nullptr)
            ::munmap(const_cast<uint8_t*>(data_), size_);
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool ok() const { return ok_; }
    std::span<const uint8_t> bytes() const { return {data_, ok_ ? size_ : 0}; }
    // Whether `path` names this very file (so writing there would destroy it).
    bool IsAt(const char* path) const {
        struct stat st {};
        return ok_ && ::stat(path, &st) == 0 && st.st_dev == id_.first && st.st_ino == id_.second;
    }

private:
    int fd_ = -1;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::pair<dev_t, ino_t> id_{};
    bool ok_ = false;
};

// Runs `body`, turning anything thrown into a result: no exception crosses the C interface. A failure
// leaves nothing at the output path, not even a stale file of an earlier attempt that a caller could take
// for this one's; refused arguments touch nothing, as the output path may then name the old file.
template <class Body> int32_t Guarded(const char* outPath, Body&& body) noexcept {
    int32_t result = HDIFFZ_INTERNAL;
    try {
        result = body();
    } catch (...) {
    }
    if (result != HDIFFZ_OK && result != HDIFFZ_BAD_ARGUMENT && Given(outPath))
        ::unlink(outPath);
    return result;
}

// Maps the patch, checks the output path names neither it nor `old` (when given), then applies.
template <class Apply>
int32_t WithPatch(const char* diffPath, const char* outPath, const MappedFile* old, Apply&& apply) {
    MappedFile patch(diffPath);
    if (!patch.ok())
        return HDIFFZ_DIFF_FILE;
    if (patch.IsAt(outPath) || (old != nullptr && old->IsAt(outPath)))
        return HDIFFZ_BAD_ARGUMENT;
    return apply(patch.bytes());
}

// Few, large reads: each callback may cost a seek and a system call, so the old file is asked for in
// slices as large as a caller's plain size type still holds comfortably.
constexpr int64_t ReadSlice = int64_t{64} << 20;

} // namespace

extern "C" int32_t patch_entry_with_name(const char* oldPath, const char* diffPath, const char* outPath) {
    return Guarded(outPath, [&]() -> int32_t {
        if (!Given(oldPath) || !Given(diffPath) || !Given(outPath))
            return HDIFFZ_BAD_ARGUMENT;
        MappedFile old(oldPath);
        if (!old.ok())
            return HDIFFZ_OLD_FILE;
        if (old.bytes().size() > static_cast<uint64_t>(HDIFFZ_MAX_FILE_SIZE))
            return HDIFFZ_TOO_LARGE;
        return WithPatch(diffPath, outPath, &old,
                         [&](std::span<const uint8_t> patch) { return ApplyToFile(patch, old.bytes(), outPath); });
    });
}

extern "C" int32_t patch_entry_with_stream(const char* oldName, int64_t oldSize, const char* diffPath,
                                           const char* outPath, VxHdiffzReadFn read) {
    return Guarded(outPath, [&]() -> int32_t {
        if (oldName == nullptr || oldSize < 0 || !Given(diffPath) || !Given(outPath) || read == nullptr)
            return HDIFFZ_BAD_ARGUMENT;
        if (oldSize > HDIFFZ_MAX_FILE_SIZE)
            return HDIFFZ_TOO_LARGE;
        return WithPatch(diffPath, outPath, nullptr, [&](std::span<const uint8_t> patch) -> int32_t {
            // The patch is checked before the old file is read: a bad patch costs no read.
            uint64_t newSize = 0;
            if (const int32_t r = CheckPatch(patch, static_cast<uint64_t>(oldSize), HDIFFZ_MAX_FILE_SIZE, newSize);
                r != HDIFFZ_OK)
                return r;
            Vorex::Hdiffz::AnonymousMemory old(static_cast<size_t>(oldSize));
            if (!old.ok())
                return HDIFFZ_INTERNAL;
            uint8_t* bytes = old.bytes().data();
            for (int64_t at = 0; at < oldSize; at += ReadSlice) {
                const int64_t n = std::min(ReadSlice, oldSize - at);
                read(oldName, at, bytes + at, bytes + at + n);
            }
            return ApplyToFile(patch, old.bytes(), outPath);
        });
    });
}
