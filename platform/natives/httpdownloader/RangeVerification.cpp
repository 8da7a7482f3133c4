/*
 * Checks a range's bytes by two routes: reading a file from end to end, or combining the hashes
 * each piece gathered as its bytes came in. HashHeldBytes resets the piece CRC32s and so must run
 * before new bytes are hashed into them; HashesMatch later joins them without reading the file
 * again. On both routes a wrong byte count settles the matter before a checksum is compared.
 */
#include "platform/natives/httpdownloader/RangeVerification.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace VorexHttpDl {

bool VerifyFile(const RangeState& range, const std::string& path, bool& matches) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    Md5Stream md5;
    if (!range.spec.md5.empty())
        md5.Start();
    unsigned long crc = Crc32Start();
    std::vector<unsigned char> buffer(1 << 16);
    std::int64_t total = 0;
    bool ok = true;
    for (;;) {
        auto n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        total += n;
        crc = Crc32(crc, buffer.data(), static_cast<std::size_t>(n));
        if (md5.Active())
            md5.Update(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    matches = ok && total == range.size;
    if (matches && range.spec.hasCrc32)
        matches = static_cast<std::uint32_t>(crc) == range.spec.crc32;
    if (md5.Active()) {
        auto digest = md5.HexDigest();
        if (matches)
            matches = digest == range.spec.md5;
    }
    return ok;
}

bool HashHeldBytes(RangeState& range, const std::string& head) {
    bool anyHeld = false;
    for (auto& p : range.pieces) {
        p->crc = Crc32Start();
        anyHeld = anyHeld || p->held > 0;
    }
    // With nothing held or no hash wanted the file is not opened, so `head` need not exist.
    if (!anyHeld || !(range.HasCrc() || range.md5.Active()))
        return true;
    int fd = ::open(head.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    bool ok = fd >= 0;
    // With the MD5 at 0 and pieces [0, 100) and [100, 200), a full first piece brings it to 100
    // and the second joins in. If the first holds only 60, the MD5 stops at 60 and the second gets
    // its CRC32 alone.
    for (auto& p : range.pieces) {
        if (!ok || p->held == 0)
            continue;
        // The MD5 runs in order: it takes a piece along only where it has reached it.
        bool withMd5 = range.md5.Active() && range.md5.Done() == p->start;
        ok = HashRegion(fd, p->start, p->held, range.HasCrc() ? &p->crc : nullptr, withMd5 ? &range.md5 : nullptr);
    }
    // close may change errno, and the caller is promised the one of the failed open or read.
    int err = errno;
    if (fd >= 0)
        ::close(fd);
    errno = err;
    return ok;
}

bool HashesMatch(RangeState& range) {
    // The pieces say what the file holds: each byte of them was written by this run or found by its plan.
    std::int64_t held = 0;
    for (auto& p : range.pieces)
        held += p->held;
    bool matches = held == range.size && (!range.md5.Active() || range.md5.Done() == range.size);
    if (matches && range.HasCrc()) {
        unsigned long crc = Crc32Start();
        // Combining depends on order and length: the pieces must be in ascending start, each with
        // the byte count its CRC32 covers.
        for (auto& p : range.pieces)
            crc = Crc32Combine(crc, p->crc, p->held);
        matches = static_cast<std::uint32_t>(crc) == range.spec.crc32;
    }
    if (matches && range.md5.Active())
        matches = range.md5.HexDigest() == range.spec.md5;
    return matches;
}

} // namespace VorexHttpDl
