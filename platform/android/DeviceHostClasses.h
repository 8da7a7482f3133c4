// platform/android/DeviceHostClasses.h
//
// Built-in host classes for the device facts the framework reads through the Java bridge:
//   "android.os.Build"           static fields BOARD and HARDWARE (settable answers, see below)
//   "android.os.Build$VERSION"   static field SDK_INT = Application::AndroidApiLevel()
//   "android.os.Debug"           static getMemoryInfo(MemoryInfo) fills the object from /proc/self/smaps_rollup
//   "android.os.Debug$MemoryInfo" instance getMemoryStat(name) -> kilobytes as text
//   "java.io.FileReader" (also "java/io/FileReader")     new FileReader(path), read(), close()
//   "java.io.BufferedReader" (also "java/io/BufferedReader") new BufferedReader(reader, size), readLine(), close()
// Build answers come from the Journal keys "android.os.Build.BOARD" and "android.os.Build.HARDWARE".
// File readers resolve a relative path against the device root, the Journal key "java.io.root" (default "/"),
// as a process on the device resolves it from "/".
#pragma once
#include <memory>
#include <string>

#include "platform/android/JavaBridge.h"

namespace Platform {

struct DeviceHostClasses {
    static constexpr const char* kBuildBoardKey = "android.os.Build.BOARD";
    static constexpr const char* kBuildHardwareKey = "android.os.Build.HARDWARE";
    static constexpr const char* kDeviceRootKey = "java.io.root";

    // Registers every class above under its names.
    static void RegisterAll(const std::function<void(const std::string&, std::shared_ptr<HostClass>)>& add);

    // The memory summary stats as kilobytes, from smaps_rollup of this process. Keys as getMemoryStat takes.
    static std::vector<std::pair<std::string, long long>> ReadMemorySummary();
};

} // namespace Platform
