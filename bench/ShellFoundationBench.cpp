// The shell's local data store and log facade against the plain work beneath them, in one run:
// - LData.Get of an integer from the store's cache (hit) and from the stored preferences (miss: first read of a
//   key), against PlayerPrefs::GetString of the same stored texts. The peer reads the text only: it skips the expiry
//   check, Base64 and the Kavo decoding that the store does on every Get, so the ratio is what those cost;
// - LData.Save of an integer and of a 1 KiB string (Kavo encoding, DEFLATE for the string, Base64, the cache and the
//   stored preference), against PlayerPrefs::SetString of the texts the store writes, made beforehand;
// - Log.Info with four values into a sink that drops the line, against snprintf of the same line (colour tags,
//   the server-zone clock time read and formatted, the four values) into a buffer.
// Neither side touches the disk (the stored preferences save at quit). Every output is checked. Prints the ratios
// (ours / peer; above 1 means ours is slower), each taken inside a round, with their spread.
//   ShellFoundationBench
#include <benchmark/benchmark.h>

#include "bench/PairedRuns.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "client/shell/data/LData.h"
#include "client/shell/foundation/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/storage/PlayerPrefs.h"

namespace {

using Platform::PlayerPrefs;
using Vorex::Shell::ASerializer;
using Vorex::Shell::LData;
using Vorex::Shell::Log;

constexpr int kBatch = 1000;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "ShellFoundationBench: %s gave a wrong result\n", what);
        std::exit(1);
    }
}

std::vector<std::string> Keys(const char* prefix) {
    std::vector<std::string> keys;
    for (int i = 0; i < kBatch; ++i)
        keys.push_back(prefix + std::to_string(i));
    return keys;
}

// A fresh process with kBatch integers stored under "ld1_" + key, none of them read yet.
void StoreIntegers(const std::vector<std::string>& keys) {
    Platform::ProcessReset::ResetAll();
    const std::string text = ASerializer::SerializeNoJson<std::int32_t>(300);
    for (const std::string& key : keys)
        PlayerPrefs::SetString(LData::LDataPre + key, text);
}

void BM_Get_Hit_LData(benchmark::State& s) {
    const auto keys = Keys("hit");
    StoreIntegers(keys);
    for (const auto& key : keys)
        LData::Get<std::int32_t>(key, 0); // now cached
    Vorex::Bench::Measure(s, "get-hit-ldata", [&] {
        std::int64_t sum = 0;
        for (const auto& key : keys)
            sum += LData::Get<std::int32_t>(key, 0);
        Check(sum == 300LL * kBatch, "LData.Get (hit)");
        return sum;
    });
}

void BM_Get_Miss_LData(benchmark::State& s) {
    const auto keys = Keys("miss");
    Vorex::Bench::MeasureAfter(
        s, "get-miss-ldata", [&] { StoreIntegers(keys); },
        [&] {
            std::int64_t sum = 0;
            for (const auto& key : keys)
                sum += LData::Get<std::int32_t>(key, 0);
            Check(sum == 300LL * kBatch, "LData.Get (miss)");
            return sum;
        });
}

void BM_Get_PlayerPrefs(benchmark::State& s) {
    const auto keys = Keys("pp");
    StoreIntegers(keys);
    const std::string expected = ASerializer::SerializeNoJson<std::int32_t>(300);
    Vorex::Bench::Measure(s, "get-playerprefs", [&] {
        std::size_t same = 0;
        for (const auto& key : keys)
            same += PlayerPrefs::GetString(LData::LDataPre + key, "") == expected;
        Check(same == kBatch, "PlayerPrefs.GetString");
        return same;
    });
}

const std::string& Kib() {
    static const std::string text = [] {
        std::string t;
        for (int i = 0; t.size() < 1024; ++i)
            t += "player-note-" + std::to_string(i) + ";";
        t.resize(1024);
        return t;
    }();
    return text;
}

template <class T> void SaveLData(benchmark::State& s, const char* name, const T& value) {
    const auto keys = Keys("save");
    Platform::ProcessReset::ResetAll();
    const std::string expected = ASerializer::SerializeNoJson(value);
    Vorex::Bench::Measure(s, name, [&] {
        for (const auto& key : keys)
            LData::Save(key, value);
        Check(PlayerPrefs::GetString(LData::LDataPre + keys.back(), "") == expected, "LData.Save");
        return keys.size();
    });
}

void SavePlayerPrefs(benchmark::State& s, const char* name, const std::string& text) {
    const auto keys = Keys("save");
    Platform::ProcessReset::ResetAll();
    Vorex::Bench::Measure(s, name, [&] {
        for (const auto& key : keys)
            PlayerPrefs::SetString(LData::LDataPre + key, text);
        Check(PlayerPrefs::GetString(LData::LDataPre + keys.back(), "") == text, "PlayerPrefs.SetString");
        return keys.size();
    });
}

void BM_Save_Int_LData(benchmark::State& s) {
    SaveLData<std::int32_t>(s, "save-int-ldata", 300);
}
void BM_Save_Int_PlayerPrefs(benchmark::State& s) {
    SavePlayerPrefs(s, "save-int-playerprefs", ASerializer::SerializeNoJson<std::int32_t>(300));
}
void BM_Save_1KiB_LData(benchmark::State& s) {
    SaveLData<std::string>(s, "save-1k-ldata", Kib());
}
void BM_Save_1KiB_PlayerPrefs(benchmark::State& s) {
    SavePlayerPrefs(s, "save-1k-playerprefs", ASerializer::SerializeNoJson(Kib()));
}

void BM_Log_Info(benchmark::State& s) {
    Platform::ProcessReset::ResetAll();
    std::size_t written = 0;
    Log::logHandler = [&](const std::string& line) { written += line.size(); };
    Vorex::Bench::Measure(s, "log-info", [&] {
        written = 0;
        for (int i = 0; i < kBatch; ++i)
            Log::Info("player", i, 2.5, "moved");
        Check(written > 0, "Log.Info");
        return written;
    });
    Log::logHandler = nullptr;
}

void BM_Log_Snprintf(benchmark::State& s) {
    char buffer[256];
    Vorex::Bench::Measure(s, "log-snprintf", [&] {
        std::size_t written = 0;
        for (int i = 0; i < kBatch; ++i) {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::tm parts{};
            gmtime_r(&now.tv_sec, &parts);
            const int n = std::snprintf(
                buffer, sizeof buffer, "<color=#ff00ff>[%02d:%02d:%02d-%03ld][Info]%s\t%d\t%g\t%s</color>",
                parts.tm_hour, parts.tm_min, parts.tm_sec, now.tv_nsec / 1'000'000, "player", i, 2.5, "moved");
            benchmark::DoNotOptimize(buffer);
            written += static_cast<std::size_t>(n);
        }
        Check(written > 0, "snprintf");
        return written;
    });
}

#define SHELL_BENCH(fn, iterations)                                                                                    \
    BENCHMARK(fn)->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMicrosecond)
SHELL_BENCH(BM_Get_Hit_LData, 50);
SHELL_BENCH(BM_Get_Miss_LData, 20);
SHELL_BENCH(BM_Get_PlayerPrefs, 50);
SHELL_BENCH(BM_Save_Int_LData, 50);
SHELL_BENCH(BM_Save_Int_PlayerPrefs, 50);
SHELL_BENCH(BM_Save_1KiB_LData, 20);
SHELL_BENCH(BM_Save_1KiB_PlayerPrefs, 20);
SHELL_BENCH(BM_Log_Info, 50);
SHELL_BENCH(BM_Log_Snprintf, 50);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds(15);
    benchmark::Shutdown();
    struct Row {
        const char *ours, *peer;
        double goal; // ours / peer at most, 0: none stated
    };
    const Row rows[] = {
        {"get-hit-ldata", "get-playerprefs", 0},
        {"get-miss-ldata", "get-playerprefs", 1.5},
        {"save-int-ldata", "save-int-playerprefs", 0},
        {"save-1k-ldata", "save-1k-playerprefs", 10},
        {"log-info", "log-snprintf", 0},
    };
    // The ratios are taken inside each round (the benchmarks run in registration order every round).
    for (const Row& row : rows) {
        const Vorex::Bench::Spread r = Vorex::Bench::RoundRatio(row.ours, row.peer);
        std::printf("%s / %s per %d: ratio %.2f (%.2f-%.2f, p90 %.2f)", row.ours, row.peer, kBatch, r.median, r.min,
                    r.max, r.p90);
        if (row.goal > 0)
            std::printf("  goal within %.1fx: %s", row.goal, r.median <= row.goal ? "met" : "MISSED");
        std::printf("\n");
    }
    std::printf("load average %s\n", Vorex::Bench::LoadAverage().c_str());
    return 0;
}
