// framework/core/device/AndroidMemoryProfiler.h
//
// AndroidMemoryProfiler — samples the process's memory summary through the platform's Debug class and
// appends the samples to "MemoryDump_<local time>.csv" in the writable folder. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace Vorex::Core {

struct MemorySample {
    static constexpr std::size_t kStatCount = 7;
    std::string name;
    std::array<std::int32_t, kStatCount> values{}; // kilobytes, one per stat name
    std::array<std::int32_t, kStatCount> deltas{}; // change since the previous sample
};

class AndroidMemoryProfiler {
public:
    static constexpr std::array<const char*, MemorySample::kStatCount> kStatNames = {
        "summary.native-heap", "summary.private-other", "summary.graphics", "summary.system",
        "summary.code",        "summary.total-swap",    "summary.total-pss"};
    // The log file is kLogFilePrefix + local time + kLogFileExtension; its header line is kNameColumn, then per
    // stat "," + stat name + kStatUnitSuffix.
    static constexpr const char* kLogFilePrefix = "MemoryDump_";
    static constexpr const char* kLogFileExtension = ".csv";
    static constexpr const char* kNameColumn = "name";
    static constexpr const char* kStatUnitSuffix = " [KB]";

    static void SetEnable(bool value);
    // When enabled: takes a sample named `name` and queues it.
    static void Sample(const std::string& name);
    // Appends a header line and the queued samples, oldest first, and empties the queue.
    static void WriteLogFile();

    // "{persistent folder}/MemoryDump_{yyyy-MM-dd_HH-mm-ss}.csv", fixed at first use.
    static const std::string& LogFilePath();
    static std::size_t QueuedCount();
    static void ResetForTests();

private:
    static MemorySample TakeSample();
};

} // namespace Vorex::Core
