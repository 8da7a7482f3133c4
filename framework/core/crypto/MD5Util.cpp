/*
 * Streams bytes through one running OpenSSL MD5 context and renders the 16 result bytes as text.
 * The two file calls open the path for reading and run the same read loop as the stream call, then
 * finalize once that loop sees the end; the buffer call makes a single update instead. The entry
 * point decides the text form: dashed upper case for the file-info call, plain lower case for the
 * others. GetMD5FromFile rewraps what goes wrong, while the other calls let exceptions through as
 * raised.
 */
#include "framework/core/crypto/MD5Util.h"

#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/io/FileStream.h"
#include "platform/io/FileSystem.h"
#include "platform/io/Stream.h"
#include "platform/log/Log.h"
#include "platform/text/FormatText.h"

namespace Vorex {

namespace {

// Bounds the memory of a digest at 64 KiB however long the input is.
constexpr std::size_t ReadChunkSize = 64 * 1024;
constexpr const char* DigestFailure = "MD5 digest failed";

using Digest = std::array<std::uint8_t, 16>;

// One running MD5 over OpenSSL's EVP interface; the context is freed on every path.
class Md5 {
public:
    // If the init step throws, the destructor does not run, but the already built member still
    // frees the context.
    Md5() : m_ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
        if (!m_ctx || EVP_DigestInit_ex(m_ctx.get(), EVP_md5(), nullptr) != 1)
            throw std::runtime_error(DigestFailure);
    }
    // An empty range is skipped, so a null data pointer from an empty span never reaches OpenSSL
    // and the digest is that of no bytes.
    void Update(const std::uint8_t* data, std::size_t size) {
        if (size != 0 && EVP_DigestUpdate(m_ctx.get(), data, size) != 1)
            throw std::runtime_error(DigestFailure);
    }
    // Ends the computation: call it once, after the last Update.
    Digest Final() {
        Digest digest{};
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(m_ctx.get(), digest.data(), &size) != 1 || size != digest.size())
            throw std::runtime_error(DigestFailure);
        return digest;
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_ctx;
};

struct FileDigest {
    Digest digest;
    std::int64_t size;
};

// A read may fill just part of the chunk, so only the first n bytes are hashed. The total counts
// from the stream's current position, not from its start.
std::int64_t DigestStream(Platform::Stream& stream, Md5& md5) {
    std::vector<std::uint8_t> chunk(ReadChunkSize);
    std::int64_t total = 0;
    for (;;) {
        std::int32_t n = stream.Read(chunk);
        if (n <= 0)
            return total;
        md5.Update(chunk.data(), static_cast<std::size_t>(n));
        total += n;
    }
}

FileDigest DigestFile(const std::string& filePath) {
    // Read access only: a digest must work on files this process may not write.
    Platform::FileStream file(filePath, Platform::FileMode::Open, Platform::FileAccess::Read);
    Md5 md5;
    std::int64_t size = DigestStream(file, md5);
    return {md5.Final(), size};
}

std::string LowerHex(const Digest& digest) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (std::uint8_t b : digest) {
        text += Digits[b >> 4];
        text += Digits[b & 0x0F];
    }
    return text;
}

std::string UpperDashedHex(const Digest& digest) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    // 16 bytes give 32 digits plus 15 dashes between them, 47 characters.
    text.reserve(47);
    for (std::size_t i = 0; i < digest.size(); ++i) {
        if (i != 0)
            text += '-';
        text += Digits[digest[i] >> 4];
        text += Digits[digest[i] & 0x0F];
    }
    return text;
}

std::string FormatCost(const std::string& path, double seconds) {
    std::ostringstream out;
    out << seconds;
    return Platform::FormatText(MD5Util::CostLogFormat, {path, out.str()});
}

} // namespace

std::string MD5Util::GetMD5FromFile(const std::string& filePath) {
    try {
        return LowerHex(DigestFile(filePath).digest);
    } catch (const std::exception& e) {
        // Only the message survives; callers cannot tell a missing file from a read error by type.
        throw std::runtime_error(std::string(FileErrorPrefix) + e.what());
    }
}

MD5FileInfo MD5Util::GetMD5FileInfoFromFile(const std::string& filePath) {
    const auto start = std::chrono::steady_clock::now();
    // Logs without returning: the exception for a missing file comes from the open inside
    // DigestFile.
    if (!Platform::FileSystem::Exists(filePath))
        Platform::Log::Error(std::string(MissingPathLog) + "\"" + filePath + "\"");
    FileDigest result = DigestFile(filePath);
    MD5FileInfo info;
    info.Name = std::filesystem::path(filePath).filename().string();
    info.MD5 = UpperDashedHex(result.digest);
    info.Size = result.size;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    Platform::Log::Info(FormatCost(filePath, elapsed.count()));
    return info;
}

std::string MD5Util::GetMD5FromStream(Platform::Stream& stream) {
    Md5 md5;
    DigestStream(stream, md5);
    return LowerHex(md5.Final());
}

std::string MD5Util::GetMD5FromBytes(std::span<const std::uint8_t> data) {
    Md5 md5;
    md5.Update(data.data(), data.size());
    return LowerHex(md5.Final());
}

} // namespace Vorex
