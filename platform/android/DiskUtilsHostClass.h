// platform/android/DiskUtilsHostClass.h
//
// The built-in host class "com.marnu.diskutils.DiskUtils": static int availableSpace(boolean),
// totalSpace(boolean), busySpace(boolean), in whole megabytes (MiB, rounded down, saturated to the
// int32 maximum). `true` asks about external storage, answered from statvfs of the writable folder
// (Application::PersistentDataPath()); `false` about internal storage, answered from the temporary
// folder (Application::TemporaryCachePath(), or the writable folder when none is set).
// available = blocks free to apps; total = all blocks; busy = total - free blocks.
// A folder that cannot be queried raises "java.lang.IllegalArgumentException: Invalid path: ...",
// as the platform's StatFs does.
#pragma once
#include <cstdint>
#include <string>

#include "platform/android/JavaBridge.h"

namespace Platform {

class DiskUtilsHostClass : public HostClass {
public:
    static constexpr const char* kClassName = "com.marnu.diskutils.DiskUtils";

    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) override;

    // Bytes to whole MiB, saturated to [0, int32 max].
    static std::int32_t ToMegabytes(std::uint64_t bytes);
};

} // namespace Platform
