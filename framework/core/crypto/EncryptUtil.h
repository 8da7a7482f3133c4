// framework/core/crypto/EncryptUtil.h
//
// AES-256 with PKCS#7 padding over OpenSSL's EVP interface, in two families. Keys and vectors always
// come from the caller; nothing is built in.
//
// - Key-only family, ECB mode, no vector. Stored version data and settings texts are in this format,
//   so it stays ECB. Failures of the cipher step give null (std::nullopt), an empty text or 0.
// - Key-and-vector family, CBC mode. The report records use it. Every failure is raised.
//
//   std::string sealed = EncryptUtil::AesEncrypt(text, key);            // Base64 of AES-256-ECB
//   std::string plain = EncryptUtil::AesDecrypt(sealed, key);           // "" when the key is wrong
//   std::string record = EncryptUtil::AesEncrypt(json, key, vector);    // Base64 of AES-256-CBC
//
// Text keys: padded with blanks to 32 characters (UTF-16 units, as stored texts count them),
// encoded as UTF-8, first 32 bytes taken; a longer text is cut to its first 32 bytes. Vectors: the
// same with 16. Byte keys: their first 32 bytes; a shorter byte key raises std::invalid_argument.
// Base64 is the standard alphabet with "=" padding; invalid Base64 input raises std::invalid_argument.
//
// Threads: no shared state; every call makes its own cipher context, so calls may run at once.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vorex::Core {

class EncryptUtil {
public:
    static constexpr int KeyLength = 32;    // key bytes (AES-256)
    static constexpr int VectorLength = 16; // vector bytes (one AES block)

    using Bytes = std::vector<std::uint8_t>;

    // ---- Key-only family (AES-256-ECB, PKCS#7) ----

    // Base64 of the ciphertext of `data`'s UTF-8 bytes; empty when the cipher step fails.
    static std::string AesEncrypt(std::string_view data, std::string_view key);
    static std::optional<Bytes> AesEncrypt(std::span<const std::uint8_t> data, std::string_view key);
    // Null when the cipher step fails.
    static std::optional<Bytes> AesEncrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key);

    // Base64-decodes `data` (invalid Base64 raises) and decrypts it; empty when decryption fails.
    static std::string AesDecrypt(std::string_view data, std::string_view key);
    static std::optional<Bytes> AesDecrypt(std::span<const std::uint8_t> data, std::string_view key);
    // Exactly the plain bytes; null on a wrong key, damaged data, a length that is not a positive
    // multiple of 16 or bad padding.
    static std::optional<Bytes> AesDecrypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key);

    // Decrypts the ciphertext from `offset` to the end of `data`, writes at most `length` plain
    // bytes to the start of `decryptedBuffer` and returns how many it wrote. 0 when decryption
    // fails, and when `offset` or `length` do not fit `data` and `decryptedBuffer`.
    // NOTE: plain bytes beyond `length` are dropped; size the buffer with GetEncryptedLength.
    static std::int32_t AesDecrypt(std::span<const std::uint8_t> data, std::span<std::uint8_t> decryptedBuffer,
                                   std::int32_t offset, std::int32_t length, std::string_view key);
    static std::int32_t AesDecrypt(std::span<const std::uint8_t> data, std::span<std::uint8_t> decryptedBuffer,
                                   std::int32_t offset, std::int32_t length, std::span<const std::uint8_t> key);

    // Decrypts `data` as the Bytes form does, without holding the plain bytes whole: they go to `sink` in order, in
    // pieces through one small buffer that is wiped after. False on the same failures or when `sink` returns false;
    // pieces handed on before a failure (the last block is checked at the end) are the sink's to discard.
    using PlainSink = std::function<bool(std::span<const std::uint8_t>)>;
    static bool AesDecryptPieces(std::span<const std::uint8_t> data, std::string_view key, const PlainSink& sink);

    // ---- Key-and-vector family (AES-256-CBC, PKCS#7) ----

    // Base64 of the ciphertext of `data`'s UTF-8 bytes. Raises CryptographicException on failure.
    static std::string AesEncrypt(std::string_view data, std::string_view key, std::string_view vector);
    // The plain text (the decrypted bytes as they are). Raises std::invalid_argument for invalid
    // Base64 and CryptographicException for every decryption failure.
    static std::string AesDecrypt(std::string_view data, std::string_view key, std::string_view vector);

    // ---- Other ----

    // Ciphertext length for `srcLength` plain bytes: srcLength / 16 * 16 + 16.
    static std::int32_t GetEncryptedLength(std::int32_t srcLength) { return srcLength / 16 * 16 + 16; }

    // Diagnostic dump of up to ceil(`maxLength` / 2) bytes from `offset` (10 for the default 20), each as
    // two upper-case hex digits and a "-" ("01-02-"); stops at the end of `data`. Empty for a `maxLength`
    // below 1 or an offset outside `data`.
    static std::string ChangeByteToString(std::span<const std::uint8_t> data, std::int32_t offset = 0,
                                          std::int32_t maxLength = 20);

    // Key or vector bytes from a text, by the rule above (`size` is KeyLength or VectorLength).
    static Bytes DeriveKeyBytes(std::string_view text, std::size_t size);
};

} // namespace Vorex::Core
