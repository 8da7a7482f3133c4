// platform/natives/httpdownloader/Checksums.h
//
// The hashes a range's bytes are checked with: CRC32 as zlib computes it (at libdeflate's speed), an MD5 that
// runs over a range's bytes in order, and the reading of a file's region into either.
// Threads: no shared state; one Md5Stream is used by one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct evp_md_ctx_st; // OpenSSL's EVP_MD_CTX, kept out of this header

namespace VorexHttpDl {

// CRC32 as zlib's crc32 computes it, at several times its speed (the transfer hashes every byte as it arrives).
unsigned long Crc32(unsigned long crc, const void* data, std::size_t size);
// The CRC32 of no bytes: where every CRC32 starts.
unsigned long Crc32Start();
// The CRC32 of bytes whose first ones have `crc` and whose next `length` bytes have `next`.
unsigned long Crc32Combine(unsigned long crc, unsigned long next, std::int64_t length);

// An MD5 over bytes [0, Done()) of a range, fed in order.
class Md5Stream {
public:
    Md5Stream() = default;
    ~Md5Stream() { Reset(); }
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;

    // Starts over from no bytes; false when OpenSSL cannot start one (the stream is then inactive).
    bool Start();
    // Lets the hash go: inactive, nothing done.
    void Reset();
    bool Active() const { return m_ctx != nullptr; }
    // Bytes hashed so far: where the next byte must come from.
    std::int64_t Done() const { return m_done; }
    // Hashes the `size` bytes that follow Done().
    void Update(const void* data, std::size_t size);
    // The lower-case hex digest of the bytes hashed; the stream takes no more bytes after it.
    std::string HexDigest();

private:
    evp_md_ctx_st* m_ctx = nullptr;
    std::int64_t m_done = 0;
};

// Adds bytes [offset, offset + length) of `fd` to `crc` and/or `md5` (either may be null); false with errno set
// when they cannot be read in full.
bool HashRegion(int fd, std::int64_t offset, std::int64_t length, unsigned long* crc, Md5Stream* md5);

} // namespace VorexHttpDl
