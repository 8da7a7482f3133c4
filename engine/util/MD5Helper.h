// engine/util/MD5Helper.h
//
// MD5Helper — MD5 digests (RFC 1321, over libcrypto) as 32 lower-case hexadecimal digits. EncryptFile streams the
// file and raises std::runtime_error("MD5Helper EncryptFile() fail, error:" + the failure's text) on any failure;
// the file is closed in every case. Compare is exact, case-sensitive equality.
// ElvoraLog — information lines wrapped in colour tags (yellow for logs and warnings, red for errors).
// Threads: stateless; any thread.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ElvoraEngine {

class MD5Helper {
public:
    static constexpr const char* kEncryptFileFail = "MD5Helper EncryptFile() fail, error:";

    static std::string EncryptString(const std::string& str);
    static std::string EncryptFile(const std::string& filePath);
    static bool Compare(const std::string& sourceMD5, const std::string& targetMD5) { return sourceMD5 == targetMD5; }
    // The digest of `data`, or none when hashing fails.
    static std::optional<std::string> Digest(std::span<const std::uint8_t> data);
};

class ElvoraLog {
public:
    static void PrintLog(const std::string& msg);
    static void PrintWarning(const std::string& msg);
    static void PrintError(const std::string& msg);
};

} // namespace ElvoraEngine
