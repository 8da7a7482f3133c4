// world/pvs/PVSMD5.h
//
// PVSMD5 — the fingerprint record of a bake: one string in length-prefixed form (its UTF-8 byte length as a 7-bit
// group varint, least significant group first, then the bytes). SaveMD5 replaces the file; ReadMD5 gives the
// empty string for a record it cannot read (truncated, a length beyond the bytes, a varint over five bytes).
// Both log their failures with the fixed texts below and never throw.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace PVS {

class PVSMD5 {
public:
    static constexpr const char* kSaveFailed = "save pvs md5 failed !";
    static constexpr const char* kReadFailed = "read pvs md5 failed ! :";

    std::string md5;

    static std::vector<std::uint8_t> Encode(const std::string& md5);
    static void SaveMD5(const std::string& md5, const std::string& path);
    static std::string ReadMD5(std::span<const std::uint8_t> buffer);
};

} // namespace PVS
