#include "framework/core/crypto/EncryptUtil.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

#include "framework/core/crypto/CryptographicException.h"
#include "platform/text/Utf.h"

namespace Vorex::Core {

namespace {

constexpr const char* InvalidBase64Message = "The input is not a valid Base-64 string";
constexpr const char* ShortKeyMessage = "The key must hold at least 32 bytes";
constexpr const char* EncryptFailedMessage = "AES encryption failed";
constexpr const char* DecryptFailedMessage = "AES decryption failed";

// OpenSSL's update calls take an int length; longer inputs go through in pieces of this size.
constexpr std::size_t MaxUpdateSize = 1u << 30;

// Key and vector copies are wiped when they go out of scope.
struct SecretBytes {
    EncryptUtil::Bytes bytes;
    explicit SecretBytes(EncryptUtil::Bytes b) : bytes(std::move(b)) {}
    ~SecretBytes() {
        if (!bytes.empty())
            OPENSSL_cleanse(bytes.data(), bytes.size());
    }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
};

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string AsText(const EncryptUtil::Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::string ToBase64(std::span<const std::uint8_t> data) {
    if (data.empty())
        return {};
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    std::size_t written = 0;
    for (std::size_t pos = 0; pos < data.size();) {
        // Pieces are a multiple of 3 bytes, so no padding appears inside the text.
        std::size_t piece = std::min<std::size_t>(data.size() - pos, MaxUpdateSize / 4 * 3);
        written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                            data.data() + pos, static_cast<int>(piece)));
        pos += piece;
    }
    out.resize(written);
    return out;
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Standard alphabet with "=" padding. White space is skipped, as stored texts may wrap lines;
// anything else that is not Base64 raises std::invalid_argument.
EncryptUtil::Bytes FromBase64(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        compact += c;
    }
    if (compact.size() % 4 != 0)
        throw std::invalid_argument(InvalidBase64Message);
    std::size_t padding = 0;
    while (padding < 2 && padding < compact.size() && compact[compact.size() - 1 - padding] == '=')
        ++padding;
    for (std::size_t i = 0; i < compact.size() - padding; ++i)
        if (!IsBase64Char(compact[i]))
            throw std::invalid_argument(InvalidBase64Message);
    // Every 4 characters decode to 3 bytes, padding characters counted as zero bytes (dropped at the end); the
    // pieces are a multiple of 4 characters, so each one's bytes start at its offset / 4 * 3.
    EncryptUtil::Bytes out(compact.size() / 4 * 3);
    for (std::size_t pos = 0; pos < compact.size(); pos += MaxUpdateSize) {
        const std::size_t piece = std::min<std::size_t>(compact.size() - pos, MaxUpdateSize);
        if (EVP_DecodeBlock(out.data() + pos / 4 * 3, reinterpret_cast<const unsigned char*>(compact.data() + pos),
                            static_cast<int>(piece)) < 0)
            throw std::invalid_argument(InvalidBase64Message);
    }
    out.resize(out.size() - padding);
    return out;
}

// Feeds `data` through the initialised `ctx` in pieces of at most `piece` bytes, then its final block. `room()`
// is where a piece's output goes (room for the piece and one block), and `took(n)` is told how much was written.
// False as soon as OpenSSL or `took` refuses.
template <class Room, class Took>
bool CipherInPieces(EVP_CIPHER_CTX* ctx, std::span<const std::uint8_t> data, std::size_t piece, Room room, Took took) {
    for (std::size_t pos = 0; pos < data.size();) {
        const std::size_t n = std::min(data.size() - pos, piece);
        int written = 0;
        if (EVP_CipherUpdate(ctx, room(), &written, data.data() + pos, static_cast<int>(n)) != 1 || !took(written))
            return false;
        pos += n;
    }
    int written = 0;
    return EVP_CipherFinal_ex(ctx, room(), &written) == 1 && took(written);
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A context set up for `cipher`; null, with the error queue cleared, when OpenSSL refuses.
CipherContext StartCipher(const EVP_CIPHER* cipher, bool encrypt, std::span<const std::uint8_t> key,
                          const std::uint8_t* vector) {
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (ctx && EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), vector, encrypt ? 1 : 0) == 1)
        return ctx;
    ERR_clear_error();
    return {nullptr, &EVP_CIPHER_CTX_free};
}

// Runs `data` through AES with PKCS#7 padding. Null when OpenSSL refuses any step; the context is
// freed and the error queue cleared on every path, and a refused run's bytes are wiped.
std::optional<EncryptUtil::Bytes> RunCipher(const EVP_CIPHER* cipher, bool encrypt, std::span<const std::uint8_t> key,
                                            const std::uint8_t* vector, std::span<const std::uint8_t> data) {
    const CipherContext ctx = StartCipher(cipher, encrypt, key, vector);
    if (!ctx)
        return std::nullopt;
    EncryptUtil::Bytes out(data.size() + 16);
    std::size_t written = 0;
    if (!CipherInPieces(
            ctx.get(), data, MaxUpdateSize, [&] { return out.data() + written; },
            [&](int n) {
                written += static_cast<std::size_t>(n);
                return true;
            })) {
        OPENSSL_cleanse(out.data(), out.size());
        ERR_clear_error();
        return std::nullopt;
    }
    out.resize(written);
    return out;
}

// Runs `data` through AES decryption piece by piece, each piece's plain bytes through one small buffer handed to
// `sink` in order; the buffer is wiped after. False when OpenSSL refuses a step or `sink` does.
bool DecryptPieces(const EVP_CIPHER* cipher, std::span<const std::uint8_t> key, std::span<const std::uint8_t> data,
                   const EncryptUtil::PlainSink& sink) {
    constexpr std::size_t kPiece = 64 * 1024;
    const CipherContext ctx = StartCipher(cipher, false, key, nullptr);
    if (!ctx)
        return false;
    SecretBytes buffer(EncryptUtil::Bytes(kPiece + 16));
    const bool ok = CipherInPieces(
        ctx.get(), data, kPiece, [&] { return buffer.bytes.data(); },
        [&](int n) { return n == 0 || sink(std::span(buffer.bytes).first(static_cast<std::size_t>(n))); });
    if (!ok)
        ERR_clear_error();
    return ok;
}

std::span<const std::uint8_t> CheckedByteKey(std::span<const std::uint8_t> key) {
    if (key.size() < static_cast<std::size_t>(EncryptUtil::KeyLength))
        throw std::invalid_argument(ShortKeyMessage);
    return key.first(EncryptUtil::KeyLength);
}

// Number of UTF-16 units of a UTF-8 text: one per code point, two for those above U+FFFF.
std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (unsigned char c : text) {
        if (Platform::Utf::IsUtf8Continuation(c))
            continue;
        units += (c >= 0xF0) ? 2 : 1;
    }
    return units;
}

} // namespace

EncryptUtil::Bytes EncryptUtil::DeriveKeyBytes(std::string_view text, std::size_t size) {
    std::size_t units = Utf16Length(text);
    Bytes bytes(text.begin(), text.end());
    if (units < size)
        bytes.insert(bytes.end(), size - units, static_cast<std::uint8_t>(' '));
    // Each UTF-16 unit takes at least one UTF-8 byte, so a padded text always has `size` bytes.
    bytes.resize(size);
    return bytes;
}

// ---- Key-only family ----

std::string EncryptUtil::AesEncrypt(std::string_view data, std::string_view key) {
    std::optional<Bytes> sealed = AesEncrypt(AsBytes(data), key);
    return sealed ? ToBase64(*sealed) : std::string();
}

std::optional<EncryptUtil::Bytes> EncryptUtil::AesEncrypt(std::span<const std::uint8_t> data, std::string_view key) {
    SecretBytes keyBytes(DeriveKeyBytes(key, KeyLength));
    return AesEncrypt(data, std::span<const std::uint8_t>(keyBytes.bytes));
}

std::optional<EncryptUtil::Bytes> EncryptUtil::AesEncrypt(std::span<const std::uint8_t> data,
                                                          std::span<const std::uint8_t> key) {
    return RunCipher(EVP_aes_256_ecb(), true, CheckedByteKey(key), nullptr, data);
}

std::string EncryptUtil::AesDecrypt(std::string_view data, std::string_view key) {
    Bytes sealed = FromBase64(data);
    std::optional<Bytes> plain = AesDecrypt(std::span<const std::uint8_t>(sealed), key);
    return plain ? AsText(*plain) : std::string();
}

std::optional<EncryptUtil::Bytes> EncryptUtil::AesDecrypt(std::span<const std::uint8_t> data, std::string_view key) {
    SecretBytes keyBytes(DeriveKeyBytes(key, KeyLength));
    return AesDecrypt(data, std::span<const std::uint8_t>(keyBytes.bytes));
}

std::optional<EncryptUtil::Bytes> EncryptUtil::AesDecrypt(std::span<const std::uint8_t> data,
                                                          std::span<const std::uint8_t> key) {
    return RunCipher(EVP_aes_256_ecb(), false, CheckedByteKey(key), nullptr, data);
}

std::int32_t EncryptUtil::AesDecrypt(std::span<const std::uint8_t> data, std::span<std::uint8_t> decryptedBuffer,
                                     std::int32_t offset, std::int32_t length, std::string_view key) {
    SecretBytes keyBytes(DeriveKeyBytes(key, KeyLength));
    return AesDecrypt(data, decryptedBuffer, offset, length, std::span<const std::uint8_t>(keyBytes.bytes));
}

std::int32_t EncryptUtil::AesDecrypt(std::span<const std::uint8_t> data, std::span<std::uint8_t> decryptedBuffer,
                                     std::int32_t offset, std::int32_t length, std::span<const std::uint8_t> key) {
    std::span<const std::uint8_t> keyBytes = CheckedByteKey(key);
    // A range outside either array is a failure of the cipher step, not a write past the buffer.
    if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) > data.size() ||
        static_cast<std::size_t>(length) > decryptedBuffer.size())
        return 0;
    std::optional<Bytes> plain = RunCipher(EVP_aes_256_ecb(), false, keyBytes, nullptr, data.subspan(offset));
    if (!plain)
        return 0;
    std::size_t count = std::min(plain->size(), static_cast<std::size_t>(length));
    std::copy_n(plain->begin(), count, decryptedBuffer.begin());
    OPENSSL_cleanse(plain->data(), plain->size());
    return static_cast<std::int32_t>(count);
}

bool EncryptUtil::AesDecryptPieces(std::span<const std::uint8_t> data, std::string_view key, const PlainSink& sink) {
    SecretBytes keyBytes(DeriveKeyBytes(key, KeyLength));
    return DecryptPieces(EVP_aes_256_ecb(), keyBytes.bytes, data, sink);
}

// ---- Key-and-vector family ----

std::string EncryptUtil::AesEncrypt(std::string_view data, std::string_view key, std::string_view vector) {
    SecretBytes keyBytes(DeriveKeyBytes(key, KeyLength));
    SecretBytes vectorBytes(DeriveKeyBytes(vector, VectorLength));
    std::optional<Bytes> sealed =
        RunCipher(EVP_aes_256_cbc(), true, keyBytes.bytes, vectorBytes.bytes.data(), AsBytes(data));
    if (!sealed)
        throw CryptographicException(EncryptFailedMessage);
    return ToBase64(*sealed);
}

std::string EncryptUtil::AesDecrypt(std::string_view data, std::string_view key, std::string_view vector) {
    Bytes sealed = FromBase64(data);
    SecretBytes keyBytes(DeriveKeyBytes(key, KeyLength));
    SecretBytes vectorBytes(DeriveKeyBytes(vector, VectorLength));
    std::optional<Bytes> plain = RunCipher(EVP_aes_256_cbc(), false, keyBytes.bytes, vectorBytes.bytes.data(), sealed);
    if (!plain)
        throw CryptographicException(DecryptFailedMessage);
    return AsText(*plain);
}

// ---- Other ----

std::string EncryptUtil::ChangeByteToString(std::span<const std::uint8_t> data, std::int32_t offset,
                                            std::int32_t maxLength) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    if (maxLength < 1 || offset < 0 || static_cast<std::size_t>(offset) >= data.size())
        return text;
    // The dump walks i while i < maxLength - i: the first half of maxLength, rounded up, is shown.
    const std::size_t shown = (static_cast<std::size_t>(maxLength) + 1) / 2;
    std::size_t count = std::min(shown, data.size() - static_cast<std::size_t>(offset));
    text.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t b = data[static_cast<std::size_t>(offset) + i];
        text += Digits[b >> 4];
        text += Digits[b & 0x0F];
        text += '-';
    }
    return text;
}

} // namespace Vorex::Core
