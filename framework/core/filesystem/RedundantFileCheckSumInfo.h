// framework/core/filesystem/RedundantFileCheckSumInfo.h
//
// RedundantFileCheckSumInfo — one loaded checksum record (schema RedundantFileCheckSumInfo.fbs): relative path
// -> MD5, and the paths that belong to subpackages. Three copies exist: the built-in package's record, the
// writable package's record, and the pending record that an unfinished patch leaves beside it ("_Temp").
// - FromFB runs the FlatBuffers verifier over the whole buffer before any field is read; a buffer that fails
//   raises VorexException.
// - The loaders log any failure (unreadable file, refused buffer) at error level and return none.
// - Paths are stored with "\" turned into "/"; a later element with the same path replaces the earlier.
// The paths are data from a file: code that deletes or opens what they name resolves them with VirtualPath.
// Threads: loaded fresh per call; a loaded record is read-only and may be shared.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Vorex::Core::FileSystem {

class RedundantFileCheckSumInfo {
public:
    static constexpr const char* RedundantFileCheckSumInfoFBName = "RedundantFileCheckSumInfoFB";
    // "VorexSetting/RedundantFileCheckSumInfoFB".
    static constexpr const char* RedundantFileCheckSumInfoFB_RelativePath = "VorexSetting/RedundantFileCheckSumInfoFB";
    static constexpr const char* TempRedundantFileCheckSumInfoFB_RelativePath =
        "VorexSetting/RedundantFileCheckSumInfoFB_Temp";
    // {0} buffer size.
    static constexpr const char* kCorruptRecord = "Checksum record is corrupt or truncated: its {0} bytes fail "
                                                  "verification.";

    // Writable-package paths of the record and the pending record (after OuterPackage::Init).
    static std::string RedundantFileCheckSumInfoFB_OuterPackageFullPath();
    static std::string TempRedundantFileCheckSumInfoFB_OuterPackageFullPath();

    // Verifies and reads a buffer (no size prefix, no identifier). Raises VorexException when it fails.
    static RedundantFileCheckSumInfo FromFB(std::span<const std::uint8_t> bytes);
    // The built-in package's record (never the writable copy); none when absent or unreadable.
    static std::optional<RedundantFileCheckSumInfo> LoadInnerInfosFromFB();
    static std::optional<RedundantFileCheckSumInfo> LoadOuterInfosFromFB();
    static std::optional<RedundantFileCheckSumInfo> LoadTempInfosFromFB();

    // "\" to "/", then a lookup.
    bool TryGetCheckSum(std::string_view relativePath, std::string& checkSum) const;
    const std::unordered_map<std::string, std::string>& InfoDic() const { return m_infoDic; }
    const std::unordered_set<std::string>& SubPackageFiles() const { return m_subPackageFiles; }

private:
    std::unordered_map<std::string, std::string> m_infoDic;
    std::unordered_set<std::string> m_subPackageFiles;
};

} // namespace Vorex::Core::FileSystem
