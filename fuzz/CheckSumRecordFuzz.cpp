// Feeds checksum records ("VorexSetting/RedundantFileCheckSumInfoFB") to RedundantFileCheckSumInfo::FromFB, which
// verifies them before reading. Invariants: a buffer is refused with VorexException or loads; every path of a
// loaded record is stored with "/" only, looks up to its own checksum, and every subpackage path is a listed path.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"
#include "fuzz/support/FuzzSupport.h"

using Vorex::Core::FileSystem::RedundantFileCheckSumInfo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    RedundantFileCheckSumInfo info;
    try {
        info = RedundantFileCheckSumInfo::FromFB(bytes);
    } catch (const Vorex::VorexException&) {
        return 0;
    }
    for (const auto& [path, checkSum] : info.InfoDic()) {
        Vorex::Fuzz::Check(path.find('\\') == std::string::npos, "a stored path keeps a \"\\\"");
        std::string found;
        Vorex::Fuzz::Check(info.TryGetCheckSum(path, found) && found == checkSum, "a listed path does not look up");
    }
    for (const auto& path : info.SubPackageFiles())
        Vorex::Fuzz::Check(info.InfoDic().count(path) == 1, "a subpackage path is not a listed path");
    return 0;
}
