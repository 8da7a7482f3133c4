// The Kavo serializer and deserializer against msgpack-c packing and unpacking the same data, in one run:
// - a 20-member record, a list of 10,000 integers and a list of 1,000 strings, each encoded and decoded with
//   NoCompression and with Zlib. msgpack's Zlib rows are msgpack followed by zlib's raw deflate at the same
//   parameters (default level, window 2^15, memory level 8, default strategy), and inflate before unpacking, so
//   both sides do the same work. Each side reuses what it can: msgpack packs into a buffer kept between calls and
//   its deflate and inflate states are reset, not made afresh, with their output buffers kept (its strongest
//   ordinary form); Kavo takes its pooled writer, reader and compressors. A memcpy of the Kavo bytes of each value
//   is printed as the floor.
// - the record encoded and decoded (Zlib) by 1, 4 and 8 threads at once, each thread its own values and, on the
//   msgpack side, its own reused packer and zlib states: the cost of the serializer's pools and compressors.
// Rounds are paired and interleaved (bench/PairedRuns.h): each round times a batch of calls of one side, then of
// the other, the order alternating between rounds; a row prints both sides' medians (min-max), the ratio per
// round (Kavo / msgpack: above 1 means Kavo is slower) with min-max and p90, the goal of the row where it has one,
// and both sides' encoded sizes. Every output is decoded and compared with its input before timing.
//   KavoSerializerBench                 every row, 15 rounds each
//   KavoSerializerBench threads         the rows whose name holds "threads"
//   VOREX_BENCH_PAIRS=31 KavoSerializerBench record
#define MSGPACK_NO_BOOST
#include <benchmark/benchmark.h>
#include <msgpack.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/PairedRuns.h"
#include "client/serialization/codec/Deserializer.h"
#include "client/serialization/codec/Serializer.h"

namespace Bench {

struct Record20 {
    std::int32_t i0 = 0, i1 = 0, i2 = 0, i3 = 0, i4 = 0, i5 = 0, i6 = 0, i7 = 0;
    std::string s0, s1, s2, s3;
    double d0 = 0, d1 = 0, d2 = 0, d3 = 0;
    bool b0 = false, b1 = false;
    std::int64_t l0 = 0, l1 = 0;
    bool operator==(const Record20&) const = default;
    MSGPACK_DEFINE(i0, i1, i2, i3, i4, i5, i6, i7, s0, s1, s2, s3, d0, d1, d2, d3, b0, b1, l0, l1);
};
KAVO_TYPE(Record20, "Bench.Record20", KAVO_SERIALIZE(false))
KAVO_FIELD(i0, KAVO_MEMBER(0))
KAVO_FIELD(i1, KAVO_MEMBER(1))
KAVO_FIELD(i2, KAVO_MEMBER(2))
KAVO_FIELD(i3, KAVO_MEMBER(3))
KAVO_FIELD(i4, KAVO_MEMBER(4))
KAVO_FIELD(i5, KAVO_MEMBER(5))
KAVO_FIELD(i6, KAVO_MEMBER(6))
KAVO_FIELD(i7, KAVO_MEMBER(7))
KAVO_FIELD(s0, KAVO_MEMBER(8))
KAVO_FIELD(s1, KAVO_MEMBER(9))
KAVO_FIELD(s2, KAVO_MEMBER(10))
KAVO_FIELD(s3, KAVO_MEMBER(11))
KAVO_FIELD(d0, KAVO_MEMBER(12))
KAVO_FIELD(d1, KAVO_MEMBER(13))
KAVO_FIELD(d2, KAVO_MEMBER(14))
KAVO_FIELD(d3, KAVO_MEMBER(15))
KAVO_FIELD(b0, KAVO_MEMBER(16))
KAVO_FIELD(b1, KAVO_MEMBER(17))
KAVO_FIELD(l0, KAVO_MEMBER(18))
KAVO_FIELD(l1, KAVO_MEMBER(19))
KAVO_END()

} // namespace Bench

namespace {

using namespace Kavo::Serialization;
using Bytes = std::vector<std::uint8_t>;

void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "KavoSerializerBench: %s gave a wrong result\n", what.c_str());
        std::exit(1);
    }
}

Bench::Record20 MakeRecord(int seed) {
    Bench::Record20 r;
    r.i0 = seed;
    r.i1 = -seed;
    r.i2 = 300;
    r.i3 = 40000;
    r.i4 = 7;
    r.i5 = -100000;
    r.i6 = 1 << 30;
    r.i7 = 0;
    r.s0 = "player-" + std::to_string(seed);
    r.s1 = "guild of the northern hills";
    r.s2 = "";
    r.s3 = "item_sword_0042";
    r.d0 = 1.5;
    r.d1 = seed * 0.25;
    r.d2 = -3e10;
    r.d3 = 0.001;
    r.b0 = true;
    r.b1 = seed % 2 == 0;
    r.l0 = 1LL << 40;
    r.l1 = -seed * 1000LL;
    return r;
}

const Bench::Record20& Record() {
    static const Bench::Record20 record = MakeRecord(12345);
    return record;
}
const std::vector<std::int32_t>& Ints() {
    static const std::vector<std::int32_t> ints = [] {
        std::vector<std::int32_t> v(10000);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<std::int32_t>(i * 7919 % 100000) - 20000;
        return v;
    }();
    return ints;
}
const std::vector<std::string>& Strings() {
    static const std::vector<std::string> strings = [] {
        std::vector<std::string> v(1000);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = "name-" + std::to_string(i * 31) + (i % 3 == 0 ? "-long-suffix-for-variety" : "");
        return v;
    }();
    return strings;
}

// msgpack into a buffer kept between calls; with Zlib, raw deflate and inflate through states reset per call and
// output buffers kept, as a caller that cares for speed holds them.
template <class T> class Msgpack {
public:
    Msgpack() {
        if (deflateInit2(&m_deflate, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK ||
            inflateInit2(&m_inflate, -15) != Z_OK)
            throw std::runtime_error("zlib init");
    }
    ~Msgpack() {
        deflateEnd(&m_deflate);
        inflateEnd(&m_inflate);
    }
    Msgpack(const Msgpack&) = delete;
    Msgpack& operator=(const Msgpack&) = delete;

    // The stored bytes of `value`, valid until the next call.
    std::span<const std::uint8_t> Pack(const T& value, bool zlib) {
        m_buffer.clear();
        msgpack::pack(m_buffer, value);
        const auto* packed = reinterpret_cast<const std::uint8_t*>(m_buffer.data());
        if (!zlib)
            return {packed, m_buffer.size()};
        deflateReset(&m_deflate);
        m_compressed.resize(deflateBound(&m_deflate, m_buffer.size()));
        m_deflate.next_in = const_cast<Bytef*>(packed);
        m_deflate.avail_in = static_cast<uInt>(m_buffer.size());
        m_deflate.next_out = m_compressed.data();
        m_deflate.avail_out = static_cast<uInt>(m_compressed.size());
        if (deflate(&m_deflate, Z_FINISH) != Z_STREAM_END)
            throw std::runtime_error("deflate");
        return {m_compressed.data(), m_compressed.size() - m_deflate.avail_out};
    }
    T Unpack(std::span<const std::uint8_t> stored, bool zlib) {
        if (!zlib)
            return msgpack::unpack(reinterpret_cast<const char*>(stored.data()), stored.size())->template as<T>();
        inflateReset(&m_inflate);
        m_inflated.resize(std::max<std::size_t>(m_inflated.size(), stored.size() * 4 + 64));
        m_inflate.next_in = const_cast<Bytef*>(stored.data());
        m_inflate.avail_in = static_cast<uInt>(stored.size());
        int result = Z_OK;
        while (result != Z_STREAM_END) {
            m_inflate.next_out = reinterpret_cast<Bytef*>(m_inflated.data() + m_inflate.total_out);
            m_inflate.avail_out = static_cast<uInt>(m_inflated.size() - m_inflate.total_out);
            result = inflate(&m_inflate, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END)
                throw std::runtime_error("inflate");
            if (result == Z_OK && m_inflate.avail_out == 0)
                m_inflated.resize(m_inflated.size() * 2);
        }
        return msgpack::unpack(m_inflated.data(), m_inflate.total_out)->template as<T>();
    }

private:
    msgpack::sbuffer m_buffer;
    z_stream m_deflate{}, m_inflate{};
    Bytes m_compressed;
    std::vector<char> m_inflated;
};

CompressOption OptionOf(bool zlib) {
    return zlib ? CompressOption::Zlib : CompressOption::NoCompression;
}

// The rows to run: all, or those whose name holds the program's argument.
std::string g_filter;
bool Selected(const std::string& name) {
    return g_filter.empty() || name.find(g_filter) != std::string::npos;
}

// The seconds per call of `calls` calls of `work` (its results kept from the optimiser).
template <class Work> double PerCall(int calls, Work& work) {
    return Vorex::Bench::SecondsOf([&] {
               for (int i = 0; i < calls; ++i)
                   benchmark::DoNotOptimize(work());
           }) /
           calls;
}

// Rounds of `calls` calls of each side, interleaved, the side that goes first alternating per round; then the
// row's line, its goal (Kavo / msgpack at most `goal`, none when 0) and the sides' encoded sizes.
template <class Ours, class Peer>
void Row(const std::string& name, int calls, Ours ours, Peer peer, double goal, const std::string& sizes) {
    if (!Selected(name))
        return;
    Vorex::Bench::Pairs pairs;
    const int rounds = Vorex::Bench::PairCount(15);
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            pairs.AddOurs(PerCall(calls, ours));
            pairs.AddPeer(PerCall(calls, peer));
        } else {
            pairs.AddPeer(PerCall(calls, peer));
            pairs.AddOurs(PerCall(calls, ours));
        }
    }
    // Per-call times are microseconds: printed here rather than by Pairs::Print, which gives milliseconds.
    const Vorex::Bench::Spread a = pairs.Ours(), b = pairs.Peer(), r = pairs.Ratio(Vorex::Bench::Pairs::Figure::Time);
    std::printf("%s:\n  kavo %.3f us (%.3f-%.3f), msgpack %.3f us (%.3f-%.3f), %d calls per round\n", name.c_str(),
                a.median * 1e6, a.min * 1e6, a.max * 1e6, b.median * 1e6, b.min * 1e6, b.max * 1e6, calls);
    std::printf("  ratio (kavo / msgpack time) %.2f (%.2f-%.2f, p90 %.2f) over %zu pairs, load average %s\n", r.median,
                r.min, r.max, r.p90, pairs.Rounds(), Vorex::Bench::LoadAverage().c_str());
    if (goal > 0)
        std::printf("  goal: at most %.2f: %s\n", goal, r.median <= goal ? "met" : "MISSED");
    std::printf("  encoded: %s\n", sizes.c_str());
}

std::string SizesOf(std::size_t kavo, std::size_t msgpack) {
    return "kavo " + std::to_string(kavo) + " B, msgpack " + std::to_string(msgpack) + " B";
}

// Per value: encode and decode, raw and zlib, Kavo against msgpack; `goals` the rows' goals in that order (0:
// none); then the memcpy floor.
template <class T> void ValueRows(const std::string& tag, const T& value, int calls, const double (&goals)[4]) {
    for (bool zlib : {false, true}) {
        const CompressOption option = OptionOf(zlib);
        const std::string kind = zlib ? "zlib" : "raw";
        const Bytes kavoStored = Serializer::Serialize(value, option);
        Check(Deserializer::Deserialize<T>(kavoStored, option) == value, tag + " kavo " + kind);
        Msgpack<T> packer, unpacker;
        const auto packed = packer.Pack(value, zlib);
        const Bytes peerStored(packed.begin(), packed.end());
        Check(unpacker.Unpack(peerStored, zlib) == value, tag + " msgpack " + kind);
        const std::string sizes = SizesOf(kavoStored.size(), peerStored.size());
        Row(
            tag + " encode " + kind, calls, [&] { return Serializer::Serialize(value, option).size(); },
            [&] { return packer.Pack(value, zlib).size(); }, goals[zlib ? 2 : 0], sizes);
        Row(
            tag + " decode " + kind, calls, [&] { return Deserializer::Deserialize<T>(kavoStored, option); },
            [&] { return unpacker.Unpack(peerStored, zlib); }, goals[zlib ? 3 : 1], sizes);
    }
    if (!Selected(tag + " memcpy"))
        return;
    const Bytes stored = Serializer::Serialize(value, CompressOption::NoCompression);
    Bytes copy(stored.size());
    auto work = [&] {
        std::memcpy(copy.data(), stored.data(), stored.size());
        benchmark::ClobberMemory();
        return copy[0];
    };
    std::vector<double> floor;
    for (int round = 0; round < Vorex::Bench::PairCount(15); ++round)
        floor.push_back(PerCall(calls, work));
    Check(copy == stored, tag + " memcpy");
    const Vorex::Bench::Spread s = Vorex::Bench::SpreadOf(floor);
    std::printf("%s memcpy floor of the %zu Kavo bytes: %.3f us (%.3f-%.3f)\n", tag.c_str(), stored.size(),
                s.median * 1e6, s.min * 1e6, s.max * 1e6);
}

// `threads` threads each making `kRoundTrips` zlib round trips of its own record through `roundTrip` (one per
// thread, made on that thread, so a side may keep per-thread state); true when every result equals its input.
constexpr int kRoundTrips = 200;
template <class MakeRoundTrip> bool OnThreads(int threads, MakeRoundTrip makeRoundTrip) {
    std::vector<std::thread> pool;
    std::vector<char> ok(static_cast<std::size_t>(threads), 1);
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            auto roundTrip = makeRoundTrip();
            const Bench::Record20 record = MakeRecord(t);
            for (int i = 0; i < kRoundTrips; ++i)
                if (!(roundTrip(record) == record))
                    ok[static_cast<std::size_t>(t)] = 0;
        });
    }
    for (auto& thread : pool)
        thread.join();
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

void ThreadRows() {
    for (int threads : {1, 4, 8}) {
        const std::string name = "threads " + std::to_string(threads) + ": record zlib round trips";
        auto kavo = [threads, name] {
            const bool ok = OnThreads(threads, [] {
                return [](const Bench::Record20& r) {
                    return Deserializer::Deserialize<Bench::Record20>(Serializer::Serialize(r));
                };
            });
            Check(ok, name + " kavo");
            return ok;
        };
        auto peer = [threads, name] {
            const bool ok = OnThreads(threads, [] {
                return [packer = std::make_shared<Msgpack<Bench::Record20>>()](const Bench::Record20& r) {
                    return packer->Unpack(packer->Pack(r, true), true);
                };
            });
            Check(ok, name + " msgpack");
            return ok;
        };
        Msgpack<Bench::Record20> packer;
        const std::string sizes =
            SizesOf(Serializer::Serialize(Record()).size(), packer.Pack(Record(), true).size()) + " (one record)";
        Row(name + " (" + std::to_string(kRoundTrips) + " per thread)", 3, kavo, peer, threads == 8 ? 1.0 : 0, sizes);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        g_filter = argv[1];
    // Goals per value: encode raw, decode raw, encode zlib, decode zlib (0: none).
    ValueRows("record", Record(), 2000, {1.0, 1.0, 0, 0});
    ValueRows("ints", Ints(), 30, {0, 0, 0, 0});
    ValueRows("strings", Strings(), 100, {0, 0, 1.0, 0});
    ThreadRows();
    std::printf("threads: %u hardware threads here, load average %s\n", std::thread::hardware_concurrency(),
                Vorex::Bench::LoadAverage().c_str());
    return 0;
}
