// tools/content-builder/CheckSumRecordWriter.h
//
// Writes a build's checksum record ("VorexSetting/RedundantFileCheckSumInfoFB"): for each file its
// package-relative path and the MD5 of its bytes, in the given order, with the file system's own schema.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Vorex::Tools::ContentBuilder {

struct CheckSumEntry {
    std::string relativePath;
    std::vector<std::uint8_t> bytes;
    bool isSubPackage = false;
};

class CheckSumRecordWriter {
public:
    static constexpr const char* kRecordPath = "VorexSetting/RedundantFileCheckSumInfoFB";

    // The record's FlatBuffers bytes.
    static std::vector<std::uint8_t> Write(const std::vector<CheckSumEntry>& entries);
};

} // namespace Vorex::Tools::ContentBuilder
