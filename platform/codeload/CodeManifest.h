// platform/codeload/CodeManifest.h
//
// CodeManifest — the signed list of the hot-loaded code's files for one resource version: for every file the
// code loading reads (settings, metadata list, metadata files, code modules) its virtual path, its size and the
// SHA-256 of its stored bytes and of its deciphered bytes (the same for a file that is stored plain). The content
// builder writes it, signs its bytes (the signature travels beside it as kSignatureFile) and the client checks both
// before it deciphers anything. A format: the builder and the client share these functions.
//
//   {"version":"2","files":[{"path":"Assets/...","size":123,"storedSha256":"...","plainSha256":"..."}]}
//
// Threads: no shared state.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Platform::CodeLoad {

struct CodeManifestFile {
    std::string path;
    std::uint64_t size = 0;
    std::string storedSha256;
    std::string plainSha256;
};

struct CodeManifest {
    // Virtual paths of the manifest and its signature (raw Ed25519, 64 bytes), and of the public key setting.
    static constexpr const char* kManifestFile = "VorexSetting/CodeManifest.json";
    static constexpr const char* kSignatureFile = "VorexSetting/CodeManifest.json.sig";
    static constexpr const char* kPublicKeyFile = "VorexSetting/BuildinSetting/CodeSigningKey.pem";
    // Parse failures (followed by what was wrong).
    static constexpr const char* kBadManifest = "code manifest is not valid: ";

    std::string version;
    std::vector<CodeManifestFile> files;

    // The entry of `path`, or null.
    const CodeManifestFile* Find(const std::string& path) const;
    // The manifest's stored text (UTF-8 JSON; files in the order held).
    std::string ToJson() const;
    // The manifest in `bytes`; none when they are not one (`error`, when given, says why): not JSON, a member
    // missing or of the wrong kind, a digest that is not 64 lower-case hex digits, an empty or repeated path.
    static std::optional<CodeManifest> Parse(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    // Lower-case hex of the SHA-256 of `data`: the digests' form.
    static std::string Sha256Hex(std::span<const std::uint8_t> data);
    // The same for the first `size` bytes of the open file `fd`, read in pieces from offset 0 (the file position
    // stays); empty when the file holds fewer bytes or a read fails.
    static std::string Sha256HexOfFile(int fd, std::size_t size);
};

} // namespace Platform::CodeLoad
