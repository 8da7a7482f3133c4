/*
 * Turns a list of files, each with a size and two SHA-256 digests, into JSON text and back, and
 * computes such digests from memory or from an open file. Parsing is all or nothing: the first
 * entry that breaks a rule ends it with a reason and no manifest. Both hashing routes share one
 * hex encoder, whose lowercase output is the form the parser accepts, so computed and listed
 * digests can be compared as plain strings.
 */
#include "platform/codeload/CodeManifest.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include <set>
#include <string_view>

#include "platform/json/JsonDepth.h"

namespace Platform::CodeLoad {
namespace {

// Uppercase hex is refused too, since a string comparison against HexOf output would never match
// it.
bool IsDigest(const std::string& text) {
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Lets Parse report and leave in one statement; a null error pointer just drops the reason.
std::optional<CodeManifest> Fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

// The result points into files, so changing that vector can leave it dangling. Null means the path
// is not listed; the match is exact and case-sensitive.
const CodeManifestFile* CodeManifest::Find(const std::string& path) const {
    for (const auto& file : files)
        if (file.path == path)
            return &file;
    return nullptr;
}

std::string CodeManifest::ToJson() const {
    // ordered_json keeps insertion order, so equal manifests give identical text; plain json would
    // sort the keys.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& file : files)
        list.push_back({{"path", file.path},
                        {"size", file.size},
                        {"storedSha256", file.storedSha256},
                        {"plainSha256", file.plainSha256}});
    nlohmann::ordered_json doc;
    doc["version"] = version;
    doc["files"] = std::move(list);
    return doc.dump();
}

std::optional<CodeManifest> CodeManifest::Parse(std::span<const std::uint8_t> bytes, std::string* error) {
    // Runs on the raw bytes, so text nested too deeply is refused before a tree is built from it.
    if (auto tooDeep =
            Platform::JsonDepthError(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return Fail(error, *tooDeep);
    // With exceptions turned off, bad syntax comes back as a discarded value, tested next.
    const auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return Fail(error, "not a JSON object");
    const auto version = doc.find("version");
    const auto files = doc.find("files");
    if (version == doc.end() || !version->is_string())
        return Fail(error, "no version text");
    if (files == doc.end() || !files->is_array())
        return Fail(error, "no file list");
    CodeManifest manifest;
    manifest.version = version->get<std::string>();
    std::set<std::string> seen;
    for (const auto& entry : *files) {
        if (!entry.is_object())
            return Fail(error, "a file entry is not an object");
        const auto path = entry.find("path");
        const auto size = entry.find("size");
        const auto stored = entry.find("storedSha256");
        const auto plain = entry.find("plainSha256");
        if (path == entry.end() || !path->is_string() || path->get<std::string>().empty())
            return Fail(error, "a file entry has no path");
        // Parsed integers count as unsigned only when non-negative, so 0 passes while -1 and 1.0
        // are refused.
        if (size == entry.end() || !size->is_number_unsigned())
            return Fail(error, "a file entry has no size");
        if (stored == entry.end() || !stored->is_string() || !IsDigest(stored->get<std::string>()) ||
            plain == entry.end() || !plain->is_string() || !IsDigest(plain->get<std::string>()))
            return Fail(error, "a file entry has a bad digest");
        CodeManifestFile file{path->get<std::string>(), size->get<std::uint64_t>(), stored->get<std::string>(),
                              plain->get<std::string>()};
        // Unique paths mean Find has just one possible match in a parsed manifest.
        if (!seen.insert(file.path).second)
            return Fail(error, "a path is listed twice: " + file.path);
        manifest.files.push_back(std::move(file));
    }
    return manifest;
}

namespace {

std::string HexOf(const unsigned char* digest, unsigned int length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0xAF gives 10, 'a', then 15, 'f'. A 32-byte digest thus becomes 64
        // characters.
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 15]);
    }
    return text;
}

} // namespace

std::string CodeManifest::Sha256Hex(std::span<const std::uint8_t> data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    return HexOf(digest, length);
}

// Hashes exactly the first size bytes and returns an empty string on failure. The caller keeps
// ownership of fd, and pread leaves its file offset alone.
std::string CodeManifest::Sha256HexOfFile(int fd, std::size_t size) {
    // Read through a small buffer: a mapping of the whole file costs a fault per page and its unmapping more.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    std::array<std::uint8_t, 64 * 1024> buffer;
    std::size_t done = 0;
    while (done < size) {
        // A size of 100000 takes at least two reads, of 65536 and then 34464 bytes; short reads
        // simply add rounds.
        const ssize_t n = ::pread(fd, buffer.data(), std::min(buffer.size(), size - done), static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero here means the file ended before size bytes, which counts as failure, not as a
        // shorter digest.
        if (n <= 0 || EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(n)) != 1)
            return {};
        done += static_cast<std::size_t>(n);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    return HexOf(digest, length);
}

} // namespace Platform::CodeLoad
