// framework/core/device/CpuInfoUtil.h
//
// CpuInfoUtil — texts that identify the device's processor. Main thread.
#pragma once
#include <string>
#include <vector>

namespace Vorex::Core {

class CpuInfoUtil {
public:
    // Up to four texts, each only when not empty: Build.BOARD, Build.HARDWARE, "ro.product.board=" of
    // system/build.prop, and the "Hardware" line of /proc/cpuinfo. Errors reading the two Build fields reach
    // the caller; the two file readers log theirs and give no text.
    static std::vector<std::string> GetCpuInfo();

    static std::string ReadBoardFromBuildProperties();
    static std::string ReadHardwareFromCpuInfo();
};

} // namespace Vorex::Core
