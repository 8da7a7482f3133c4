/*
 * Computes CRC32 and MD5 over bytes in memory or over a region of an open file. HashRegion reads
 * the region piece by piece and feeds each piece to both hashes, so one pass over the file serves
 * the two. An Md5Stream needs a successful Start before Update or HexDigest, which use its context
 * without checking it.
 */
#include "platform/natives/httpdownloader/Checksums.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <libdeflate.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

namespace VorexHttpDl {

namespace {

// Two digits per byte, high half first: 0x3A gives "3a".
std::string Hex(const unsigned char* data, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

} // namespace

unsigned long Crc32(unsigned long crc, const void* data, std::size_t size) {
    return libdeflate_crc32(static_cast<std::uint32_t>(crc), data, size);
}

unsigned long Crc32Start() {
    return crc32(0L, Z_NULL, 0);
}

unsigned long Crc32Combine(unsigned long crc, unsigned long next, std::int64_t length) {
    return crc32_combine(crc, next, static_cast<z_off_t>(length));
}

bool Md5Stream::Start() {
    // Frees the context of an earlier run, so a stream can be started again.
    Reset();
    m_ctx = EVP_MD_CTX_new();
    if (m_ctx && EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr) == 1)
        return true;
    Reset();
    return false;
}

void Md5Stream::Reset() {
    if (m_ctx)
        EVP_MD_CTX_free(m_ctx);
    m_ctx = nullptr;
    m_done = 0;
}

void Md5Stream::Update(const void* data, std::size_t size) {
    EVP_DigestUpdate(m_ctx, data, size);
    m_done += static_cast<std::int64_t>(size);
}

std::string Md5Stream::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_ctx, digest, &length);
    return Hex(digest, length);
}

bool HashRegion(int fd, std::int64_t offset, std::int64_t length, unsigned long* crc, Md5Stream* md5) {
    std::vector<unsigned char> buffer(1 << 18);
    while (length > 0) {
        // pread leaves the descriptor's own position alone. A region of 300000 bytes is read as at
        // most 262144, then the rest.
        auto n = ::pread(fd, buffer.data(), static_cast<std::size_t>(std::min<std::int64_t>(length, 1 << 18)), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // End of file sets no errno, so one is given here for the caller to report. Pieces
            // read before a failure are already in `crc` and `md5`.
            if (n == 0)
                errno = EIO; // shorter than it should be
            return false;
        }
        if (crc)
            *crc = Crc32(*crc, buffer.data(), static_cast<std::size_t>(n));
        if (md5)
            md5->Update(buffer.data(), static_cast<std::size_t>(n));
        offset += n;
        length -= n;
    }
    return true;
}

} // namespace VorexHttpDl
