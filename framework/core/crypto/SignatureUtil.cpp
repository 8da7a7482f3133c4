/*
 * Signs and verifies messages with Ed25519 keys given as PEM text, and derives the public PEM from
 * a private one. Each public method first turns its PEM into an OpenSSL key through ReadKey, which
 * refuses keys of other algorithms, and then runs a one-shot EVP operation on a context of its
 * own. Failures never throw from the OpenSSL calls; they surface as an empty optional, false or an
 * empty string. OpenSSL objects are held by smart pointers, so early returns release them.
 */
#include "framework/core/crypto/SignatureUtil.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace Vorex::Core {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct MdFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// The BIO reads the caller's characters in place, so the PEM text must outlive it.
std::unique_ptr<BIO, BioFree> MemoryBio(std::string_view pem) {
    return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
}

// An Ed25519 public key in the one PEM form the tools write: its SubjectPublicKeyInfo is this 12-byte header
// and the 32 key bytes, 60 Base64 characters on one line. Read directly, since OpenSSL's PEM reader tries every
// decoder it has and costs most of a verification; any other text goes to that reader.
constexpr std::string_view kPublicBegin = "-----BEGIN PUBLIC KEY-----\n";
constexpr std::string_view kPublicEnd = "\n-----END PUBLIC KEY-----";
constexpr unsigned char kEd25519Header[] = {0x30, 0x2a, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x03, 0x21, 0x00};
constexpr std::size_t kEd25519Base64 = 60;

// Null means "not in this exact form", not "bad key": ReadKey then hands the text to OpenSSL's
// reader.
KeyPtr ReadEd25519PublicKey(std::string_view pem) {
    if (pem.ends_with('\n'))
        pem.remove_suffix(1);
    // The exact size also keeps the two markers from overlapping and the substr below in range.
    if (!pem.starts_with(kPublicBegin) || !pem.ends_with(kPublicEnd) ||
        pem.size() != kPublicBegin.size() + kEd25519Base64 + kPublicEnd.size())
        return nullptr;
    const std::string_view text = pem.substr(kPublicBegin.size(), kEd25519Base64);
    // 44 bytes encode to 60 characters with exactly one '='. None would mean 45 bytes, two would
    // mean 43.
    if (text.back() != '=' || text[text.size() - 2] == '=')
        return nullptr;
    // EVP_DecodeBlock counts padding as zero bytes, so 60 characters give 45 bytes, one more than
    // the key structure. The check below requires that extra byte to be 0, which also rejects
    // stray bits in the last Base64 digit.
    unsigned char der[kEd25519Base64 / 4 * 3];
    if (EVP_DecodeBlock(der, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())) !=
        static_cast<int>(sizeof der))
        return nullptr;
    if (!std::equal(std::begin(kEd25519Header), std::end(kEd25519Header), der) || der[sizeof der - 1] != 0)
        return nullptr;
    return KeyPtr(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, der + sizeof kEd25519Header, 32));
}

KeyPtr ReadKey(std::string_view pem, bool isPrivate) {
    if (!isPrivate)
        if (KeyPtr key = ReadEd25519PublicKey(pem))
            return key;
    auto bio = MemoryBio(pem);
    if (!bio)
        return nullptr;
    KeyPtr key(isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                         : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // A well-formed key of another algorithm, such as RSA, parses but is refused here.
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

} // namespace

std::optional<SignatureUtil::Bytes> SignatureUtil::SignEd25519(std::span<const std::uint8_t> message,
                                                               std::string_view privateKeyPem) {
    const KeyPtr key = ReadKey(privateKeyPem, true);
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 hashes internally and OpenSSL accepts no
    // separate digest for it.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return std::nullopt;
    Bytes signature(SignatureLength);
    // In and out: the buffer's capacity before the call, the bytes written after it.
    std::size_t length = signature.size();
    if (EVP_DigestSign(ctx.get(), signature.data(), &length, message.data(), message.size()) != 1 ||
        length != SignatureLength)
        return std::nullopt;
    return signature;
}

bool SignatureUtil::VerifyEd25519(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
                                  std::string_view publicKeyPem) {
    if (signature.size() != SignatureLength)
        return false;
    const KeyPtr key = ReadKey(publicKeyPem, false);
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // A mismatch gives 0 and an error may give a negative value, so comparing with 1 turns both
    // into false.
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

std::string SignatureUtil::PublicKeyPem(std::string_view privateKeyPem) {
    const KeyPtr key = ReadKey(privateKeyPem, true);
    std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
    if (!key || !out || PEM_write_bio_PUBKEY(out.get(), key.get()) != 1)
        return {};
    char* data = nullptr;
    // The pointer refers to memory owned by the BIO; the string copies it before the BIO is freed.
    const long length = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

} // namespace Vorex::Core
