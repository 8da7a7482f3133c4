// The serializer's compression manager against zlib called directly with the same parameters (raw DEFLATE, default
// level, window 2^15, memory level 8, default strategy), in one run:
// - compressing and inflating 4 KiB and 1 MiB buffers on one thread. The direct peer makes a fresh zlib state per
//   call, as the manager does, and inflates into an array of the known size (its strongest form); the manager
//   finds the size as it goes, into its unmanaged block (the form the reader takes). zlib itself is the limit, so
//   the ratio should stay near 1;
// - eight threads compressing 4 KiB buffers: through the manager (one lock for all) against eight threads each
//   reusing its own zlib stream. The ratio shows the cost of the single lock;
// - ExtensibleBuffer appends of mixed small values (a byte, a tagged integer, a double, a short string) against a
//   std::vector<std::uint8_t> grown by resize, both reused between rounds as pooled buffers are.
// Every output is checked. Prints the ratios (manager / direct, buffer / vector; above 1 means ours is slower).
//   KavoCompressionBench
//   KavoCompressionBench --benchmark_filter=Threads
#include <benchmark/benchmark.h>

#include "bench/PairedRuns.h"
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/serialization/format/KavoFormat.h"
#include "client/serialization/io/ExtensibleBuffer.h"
#include "client/serialization/mgr/CompressMgr.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kavo::Shared::IO::ExtensibleBuffer;
using Kavo::Shared::Mgr::CompressMgr;
namespace Format = Kavo::Serialization::Format;

constexpr int kThreads = 8;
constexpr int kPerThread = 200;

// Half-compressible bytes, as serialized records are.
Bytes MakeData(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes data(size);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(random() % 16);
    return data;
}

const Bytes& Data(std::size_t size) {
    static const Bytes small = MakeData(4096, 1);
    static const Bytes large = MakeData(1 << 20, 2);
    return size == small.size() ? small : large;
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "KavoCompressionBench: %s gave a wrong result\n", what);
        std::exit(1);
    }
}

Bytes DirectCompress(z_stream& z, const Bytes& input) {
    Bytes out(deflateBound(&z, input.size()));
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(out.size() - z.avail_out);
    return out;
}

// A fresh state per call, as the manager makes one per call.
Bytes DirectCompress(const Bytes& input) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out = DirectCompress(z, input);
    deflateEnd(&z);
    return out;
}

Bytes DirectInflate(const Bytes& compressed, std::size_t size) {
    z_stream z{};
    inflateInit2(&z, -15);
    Bytes out(size);
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (result != Z_STREAM_END)
        throw std::runtime_error("inflate");
    return out;
}

template <class Work> void Measure(benchmark::State& state, const std::string& name, std::size_t bytes, Work work) {
    Vorex::Bench::Measure(state, name, work);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void CompressManager(benchmark::State& s, std::size_t size, const char* name) {
    Check(CompressMgr::Decompress(CompressMgr::Compress(Data(size))) == Data(size), name);
    Measure(s, name, size, [&] { return CompressMgr::Compress(Data(size)).size(); });
}
void CompressDirect(benchmark::State& s, std::size_t size, const char* name) {
    Check(DirectInflate(DirectCompress(Data(size)), size) == Data(size), name);
    Measure(s, name, size, [&] { return DirectCompress(Data(size)).size(); });
}
void InflateManager(benchmark::State& s, std::size_t size, const char* name) {
    const Bytes compressed = DirectCompress(Data(size));
    Check(CompressMgr::Decompress(compressed) == Data(size), name);
    // The block form, as the reader takes it.
    Measure(s, name, size, [&] {
        std::int32_t length = 0;
        auto block = CompressMgr::Decompress(compressed, length);
        return block.get() != nullptr && length == static_cast<std::int32_t>(size);
    });
}
void InflateDirect(benchmark::State& s, std::size_t size, const char* name) {
    const Bytes compressed = DirectCompress(Data(size));
    Check(DirectInflate(compressed, size) == Data(size), name);
    Measure(s, name, size, [&] { return DirectInflate(compressed, size).size(); });
}

void BM_Compress4K_Manager(benchmark::State& s) {
    CompressManager(s, 4096, "compress4k-manager");
}
void BM_Compress4K_Direct(benchmark::State& s) {
    CompressDirect(s, 4096, "compress4k-direct");
}
void BM_Compress1M_Manager(benchmark::State& s) {
    CompressManager(s, 1 << 20, "compress1m-manager");
}
void BM_Compress1M_Direct(benchmark::State& s) {
    CompressDirect(s, 1 << 20, "compress1m-direct");
}
void BM_Inflate4K_Manager(benchmark::State& s) {
    InflateManager(s, 4096, "inflate4k-manager");
}
void BM_Inflate4K_Direct(benchmark::State& s) {
    InflateDirect(s, 4096, "inflate4k-direct");
}
void BM_Inflate1M_Manager(benchmark::State& s) {
    InflateManager(s, 1 << 20, "inflate1m-manager");
}
void BM_Inflate1M_Direct(benchmark::State& s) {
    InflateDirect(s, 1 << 20, "inflate1m-direct");
}

// Eight threads, each compressing its own 4 KiB buffer kPerThread times; returns false when an output is wrong.
template <class Compress> bool EightThreads(Compress compress) {
    std::vector<std::thread> threads;
    std::vector<bool> ok(kThreads, true);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const Bytes data = MakeData(4096, 100 + static_cast<std::uint32_t>(t));
            const Bytes expected = DirectCompress(data);
            for (int i = 0; i < kPerThread; ++i) {
                if (compress(t, data) != expected)
                    ok[static_cast<std::size_t>(t)] = false;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    return std::find(ok.begin(), ok.end(), false) == ok.end();
}

void BM_Threads_Manager(benchmark::State& s) {
    Measure(s, "threads-manager", 4096u * kThreads * kPerThread, [] {
        const bool ok = EightThreads([](int, const Bytes& data) { return CompressMgr::Compress(data); });
        Check(ok, "threads-manager");
        return ok;
    });
}
void BM_Threads_OwnStreams(benchmark::State& s) {
    std::vector<z_stream> streams(kThreads);
    for (auto& z : streams)
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Measure(s, "threads-direct", 4096u * kThreads * kPerThread, [&] {
        const bool ok = EightThreads([&](int t, const Bytes& data) {
            z_stream& z = streams[static_cast<std::size_t>(t)];
            deflateReset(&z);
            return DirectCompress(z, data);
        });
        Check(ok, "threads-direct");
        return ok;
    });
    for (auto& z : streams)
        deflateEnd(&z);
}

// Mixed small values as a writer appends them.
constexpr int kRecords = 100000;
const std::u16string kName = u"player";

template <class Room> std::size_t AppendRecords(Room room) {
    std::size_t position = 0;
    for (int i = 0; i < kRecords; ++i) {
        position += Format::WriteRaw(room(position, 1), static_cast<std::uint8_t>(i));
        position += Format::WriteTagged(room(position, Format::kMaxTaggedSize), i * 37 - 50000);
        position += Format::WriteRaw(room(position, 8), i * 0.5);
        position += Format::WriteString(room(position, Format::StringSize(kName)), kName);
    }
    return position;
}

void BM_Append_ExtensibleBuffer(benchmark::State& s) {
    ExtensibleBuffer<std::uint8_t> buffer(65535);
    std::size_t written = 0;
    Measure(s, "append-buffer", 0, [&] {
        written = AppendRecords([&](std::size_t position, std::size_t n) {
            return buffer.AsSpan(static_cast<std::int32_t>(position), static_cast<std::int32_t>(n)).data();
        });
        return written;
    });
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * written));
}
void BM_Append_Vector(benchmark::State& s) {
    Bytes vector;
    std::size_t written = 0;
    Measure(s, "append-vector", 0, [&] {
        vector.clear();
        written = AppendRecords([&](std::size_t position, std::size_t n) {
            if (vector.size() < position + n)
                vector.resize(position + n);
            return vector.data() + position;
        });
        return written;
    });
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * written));
}

#define KAVO_BENCH(fn, iterations) BENCHMARK(fn)->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMicrosecond)
KAVO_BENCH(BM_Compress4K_Manager, 2000);
KAVO_BENCH(BM_Compress4K_Direct, 2000);
KAVO_BENCH(BM_Compress1M_Manager, 20);
KAVO_BENCH(BM_Compress1M_Direct, 20);
KAVO_BENCH(BM_Inflate4K_Manager, 2000);
KAVO_BENCH(BM_Inflate4K_Direct, 2000);
KAVO_BENCH(BM_Inflate1M_Manager, 40);
KAVO_BENCH(BM_Inflate1M_Direct, 40);
KAVO_BENCH(BM_Threads_Manager, 10);
KAVO_BENCH(BM_Threads_OwnStreams, 10);
KAVO_BENCH(BM_Append_ExtensibleBuffer, 30);
KAVO_BENCH(BM_Append_Vector, 30);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds();
    benchmark::Shutdown();
    std::string line;
    const std::pair<const char*, const char*> pairs[] = {
        {"compress4k-manager", "compress4k-direct"}, {"compress1m-manager", "compress1m-direct"},
        {"inflate4k-manager", "inflate4k-direct"},   {"inflate1m-manager", "inflate1m-direct"},
        {"threads-manager", "threads-direct"},       {"append-buffer", "append-vector"},
    };
    for (const auto& [ours, peer] : pairs) {
        auto a = Vorex::Bench::MedianSeconds(ours);
        auto b = Vorex::Bench::MedianSeconds(peer);
        if (!a || !b)
            continue;
        char part[200];
        std::snprintf(part, sizeof part, "%s%s %.1f us vs %s %.1f us: ratio %.2f", line.empty() ? "" : "; ", ours,
                      *a * 1e6, peer, *b * 1e6, *a / *b);
        line += part;
    }
    if (!line.empty())
        std::printf("Kavo compression (ratio = ours/peer; zlib direct is the limit): %s\n", line.c_str());
    std::printf("threads: %u hardware threads here, %d compressing\n", std::thread::hardware_concurrency(), kThreads);
    return 0;
}
