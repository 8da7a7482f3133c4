// framework/core/crypto/SignatureUtil.h
//
// Ed25519 signatures and SHA-256 digests over OpenSSL's EVP interface, beside EncryptUtil. The content builder
// signs what it packages with a private key read from a file it is given; the client checks with the public key
// it ships. Keys are PEM texts (as `openssl genpkey -algorithm ed25519` writes them); a signature is the raw 64
// bytes, so `openssl pkeyutl -verify -pubin -rawin` checks the same files. A format function: the build-side
// tools link it too.
// Threads: no shared state; every call makes its own contexts.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vorex::Core {

class SignatureUtil {
public:
    static constexpr std::size_t SignatureLength = 64;

    using Bytes = std::vector<std::uint8_t>;

    // The signature of `message` with the PEM private key `privateKeyPem`; null when the key is not an Ed25519
    // private key or signing fails.
    static std::optional<Bytes> SignEd25519(std::span<const std::uint8_t> message, std::string_view privateKeyPem);
    // True only when `signature` is a valid Ed25519 signature of `message` by the PEM public key `publicKeyPem`.
    // A key that is not an Ed25519 public key, or a signature of another length, gives false.
    static bool VerifyEd25519(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
                              std::string_view publicKeyPem);
    // The PEM public key of a PEM private key; empty when it is not an Ed25519 private key.
    static std::string PublicKeyPem(std::string_view privateKeyPem);
};

} // namespace Vorex::Core
