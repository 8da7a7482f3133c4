/*
 * Samples Android's memory statistics on request and writes them as comma-separated text. Sample
 * takes a reading through Java calls, names it and queues it; WriteLogFile empties the queue into
 * a file whose name is fixed at first use. Each reading also carries the change since the one
 * before, so the last sample is kept in the shared state with the queue and the cached Java class.
 * Sampling does nothing until SetEnable(true).
 */
#include "framework/core/device/AndroidMemoryProfiler.h"

#include <charconv>
#include <ctime>
#include <limits>
#include <memory>
#include <span>

#include "platform/android/AndroidJavaClass.h"
#include "platform/android/AndroidJavaObject.h"
#include "platform/engine/Application.h"
#include "platform/io/FileStream.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Core {
namespace {

struct State {
    std::optional<std::string> logFilePath;
    std::optional<MemorySample> lastSample;
    std::deque<MemorySample> queue;
    bool enabled = false;
    std::int32_t apiLevel = 0;
    std::unique_ptr<Platform::AndroidJavaClass> debugClass;
};

// Built on the first call, so it does not depend on the order in which static objects are
// initialised.
State& S() {
    static State state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::FrameworkCore, "AndroidMemoryProfiler",
                                     [] { AndroidMemoryProfiler::ResetForTests(); });

// The whole text must be a number that fits: "1024" gives 1024, while "", "12 kB" and an
// overflowing value give 0.
std::int32_t ParseKilobytes(const std::string& text) {
    std::int32_t value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() ? value : 0;
}

} // namespace

const std::string& AndroidMemoryProfiler::LogFilePath() {
    auto& s = S();
    // The time stamp is taken once, so later writes go to the same file even if they happen much
    // later.
    if (!s.logFilePath) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
        s.logFilePath = Platform::Application::PersistentDataPath() + "/" + kLogFilePrefix + stamp + kLogFileExtension;
    }
    return *s.logFilePath;
}

void AndroidMemoryProfiler::SetEnable(bool value) {
    S().enabled = value;
}

void AndroidMemoryProfiler::Sample(const std::string& name) {
    auto& s = S();
    if (!s.enabled)
        return;
    MemorySample sample = TakeSample();
    sample.name = name;
    s.queue.push_back(std::move(sample));
    // Flushes before the queue can outgrow a 32-bit count; WriteLogFile leaves it empty.
    if (s.queue.size() == static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        WriteLogFile();
}

MemorySample AndroidMemoryProfiler::TakeSample() {
    auto& s = S();
    MemorySample sample;
    // 0 means not read yet; the level is asked from Java once and then kept.
    if (s.apiLevel == 0)
        s.apiLevel = Platform::AndroidJavaClass("android.os.Build$VERSION").GetStatic<std::int32_t>("SDK_INT");
    // getMemoryStat exists from API level 23. Below that the sample keeps its initial values but
    // is still stored and returned.
    if (s.apiLevel > 22) {
        if (!s.debugClass)
            s.debugClass = std::make_unique<Platform::AndroidJavaClass>("android.os.Debug");
        // Released when it leaves scope, also when a call below fails.
        Platform::AndroidJavaObject memoryInfo("android.os.Debug$MemoryInfo");
        s.debugClass->CallStatic<void>("getMemoryInfo", memoryInfo);
        for (std::size_t i = 0; i < kStatNames.size(); ++i) {
            sample.values[i] = ParseKilobytes(memoryInfo.Call<std::string>("getMemoryStat", kStatNames[i]));
            // The first reading has nothing to compare with and keeps its initial deltas. After
            // that, 5000 followed by 5200 gives a delta of 200.
            if (s.lastSample)
                sample.deltas[i] = sample.values[i] - s.lastSample->values[i];
        }
    }
    // Sets the baseline for the next call, also when TakeSample is called directly. The copy has
    // no name, since Sample adds it afterwards.
    s.lastSample = sample;
    return sample;
}

void AndroidMemoryProfiler::WriteLogFile() {
    auto& s = S();
    // Append keeps what earlier calls wrote, so each call adds another header line followed by its
    // own samples.
    Platform::FileStream file(LogFilePath(), Platform::FileMode::Append, Platform::FileAccess::Write);
    auto write = [&file](const std::string& line) {
        file.Write(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    };
    std::string header = kNameColumn;
    for (auto* stat : kStatNames)
        header += std::string(",") + stat + kStatUnitSuffix;
    write(header + "\n");
    while (!s.queue.empty()) {
        // Moved out before pop_front, which destroys the element.
        MemorySample sample = std::move(s.queue.front());
        s.queue.pop_front();
        std::string line = sample.name;
        // A value of 5200 with a delta of 200 becomes ",5200(200)", in the same order as the
        // header's columns.
        for (std::size_t i = 0; i < kStatNames.size(); ++i)
            line += "," + std::to_string(sample.values[i]) + "(" + std::to_string(sample.deltas[i]) + ")";
        write(line + "\n");
    }
    file.Close();
}

std::size_t AndroidMemoryProfiler::QueuedCount() {
    return S().queue.size();
}

void AndroidMemoryProfiler::ResetForTests() {
    // Replacing the whole state also turns sampling off, releases the cached Java class and lets
    // the next use pick a new file name.
    S() = State{};
}

} // namespace Vorex::Core
