/*
 * Turns bytes, strings and files into hexadecimal MD5 text through one wrapper around an OpenSSL
 * digest context, and sends coloured lines to the platform log. A digest runs in a fixed order:
 * Start, Update for the pieces of input, then Finish once. Digest hashes its input in one Update,
 * while EncryptFile feeds 64 KiB pieces, so a large file needs no large buffer. Digest reports
 * failure as an empty optional; the string and file methods turn failure into an exception.
 */
#include "engine/util/MD5Helper.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/log/Log.h"

namespace ElvoraEngine {

namespace {
struct DigestContext {
    // The deleter frees the context on early returns and throws too. Allocation can yield null,
    // which Start checks, so Update and Finish must follow only a successful Start.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
    bool Start() { return ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1; }
    bool Update(const void* data, std::size_t size) { return EVP_DigestUpdate(ctx.get(), data, size) == 1; }
    std::optional<std::string> Finish() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
            return std::nullopt;
        static const char* kHex = "0123456789abcdef";
        std::string text;
        for (unsigned int i = 0; i < length; ++i) {
            // High half first: the byte 0x0a becomes "0a", so a digest of 16 bytes gives 32
            // digits.
            text += kHex[digest[i] >> 4];
            text += kHex[digest[i] & 15];
        }
        return text;
    }
};
} // namespace

std::optional<std::string> MD5Helper::Digest(std::span<const std::uint8_t> data) {
    DigestContext context;
    if (!context.Start() || !context.Update(data.data(), data.size()))
        return std::nullopt;
    return context.Finish();
}

std::string MD5Helper::EncryptString(const std::string& str) {
    auto digest = Digest({reinterpret_cast<const std::uint8_t*>(str.data()), str.size()});
    if (!digest)
        throw std::runtime_error("MD5 digest failed");
    return *digest;
}

std::string MD5Helper::EncryptFile(const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary); // closed by its destructor on every path
    if (!in)
        throw std::runtime_error(std::string(kEncryptFileFail) + "cannot open " + filePath + ": " +
                                 std::strerror(errno));
    DigestContext context;
    if (!context.Start())
        throw std::runtime_error(std::string(kEncryptFileFail) + "digest unavailable");
    std::vector<char> buffer(64 * 1024);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.bad())
            throw std::runtime_error(std::string(kEncryptFileFail) + "read error in " + filePath);
        // The last read usually comes up short and sets the fail bit, yet its bytes still count:
        // 100000 bytes arrive as 65536 and then 34464.
        if (in.gcount() > 0 && !context.Update(buffer.data(), static_cast<std::size_t>(in.gcount())))
            throw std::runtime_error(std::string(kEncryptFileFail) + "digest failed");
    }
    auto digest = context.Finish();
    if (!digest)
        throw std::runtime_error(std::string(kEncryptFileFail) + "digest failed");
    return *digest;
}

void ElvoraLog::PrintLog(const std::string& msg) {
    Platform::Log::Info("<color=yellow>" + msg + "</color>");
}
void ElvoraLog::PrintWarning(const std::string& msg) {
    Platform::Log::Info("<color=yellow>" + msg + "</color>");
}
void ElvoraLog::PrintError(const std::string& msg) {
    Platform::Log::Info("<color=red>" + msg + "</color>");
}

} // namespace ElvoraEngine
