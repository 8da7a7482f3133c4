// framework/core/device/DiskUtils.h
//
// DiskUtils — free, total and used storage space, answered by the Java class "com.marnu.diskutils.DiskUtils"
// (whole megabytes as a Java int), and the disk-full test of an I/O failure. Keeps no state; each query makes
// and releases its own class handle, also when the call fails (the failure then reaches the caller).
#pragma once
#include <cstdint>
#include <exception>

namespace Vorex::Framework {

class DiskUtils {
public:
    static constexpr const char* kJavaClass = "com.marnu.diskutils.DiskUtils";
    static constexpr std::int32_t HR_ERROR_HANDLE_DISK_FULL = static_cast<std::int32_t>(0x80070027);
    static constexpr std::int32_t HR_ERROR_DISK_FULL = static_cast<std::int32_t>(0x80070070);

    // Free space in whole megabytes.
    static std::int32_t CheckAvailableSpace(bool isExternalStorage = true);
    // Free space in bytes: the megabyte count widened with its sign times 1,048,576.
    static std::int64_t CheckAvailableSpaceBytes(bool isExternalStorage = true);
    static std::int32_t CheckTotalSpace(bool isExternalStorage = true);
    static std::int32_t CheckBusySpace(bool isExternalStorage = true);
    // True when the failure's numeric error code is one of the two disk-full codes.
    static bool IsHardDiskFull(const std::exception& e);
};

} // namespace Vorex::Framework
