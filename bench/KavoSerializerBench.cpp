// The Kavo serializer and deserializer against msgpack-c packing and unpacking the same data, in one run:
// - a 20-member record, a list of 10,000 integers and a list of 1,000 strings, each encoded and decoded with
//   NoCompression and with Zlib. msgpack's Zlib rows are msgpack followed by zlib's raw deflate at the same
//   parameters (default level, window 2^15, memory level 8, default strategy), and inflate before unpacking, so
//   both sides do the same work; msgpack packs into a buffer reused between rounds (its strongest ordinary form),
//   Kavo takes its pooled writer and reader. A memcpy of the Kavo bytes of each value is printed as the floor.
// - the record encoded and decoded by 1, 4 and 8 threads at once (each thread its own values), Kavo against
//   msgpack, to show the cost of the serializer's pools and of its one compression lock.
// Every output is decoded and compared with its input before timing. Prints the ratios (Kavo / msgpack; above 1
// means Kavo is slower).
//   KavoSerializerBench
//   KavoSerializerBench --benchmark_filter=Threads
#define MSGPACK_NO_BOOST
#include <benchmark/benchmark.h>
#include <msgpack.hpp>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// zlib's raw deflate and inflate at the serializer's parameters, a fresh state per call as the serializer uses.
Bytes Deflate(const char* data, std::size_t size) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, size));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}
std::vector<char> Inflate(const Bytes& compressed) {
    z_stream z{};
    inflateInit2(&z, -15);
    std::vector<char> out(compressed.size() * 4 + 64);
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(out.data() + z.total_out);
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            throw std::runtime_error("inflate");
        if (result == Z_OK && z.avail_out == 0)
            out.resize(out.size() * 2);
    }
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// msgpack packing into a reused buffer; with `zlib`, the packed bytes deflated.
template <class T> struct Msgpack {
    msgpack::sbuffer buffer;
    std::size_t Pack(const T& value, bool zlib) {
        buffer.clear();
        msgpack::pack(buffer, value);
        return zlib ? Deflate(buffer.data(), buffer.size()).size() : buffer.size();
    }
    Bytes Packed(const T& value, bool zlib) {
        buffer.clear();
        msgpack::pack(buffer, value);
        return zlib ? Deflate(buffer.data(), buffer.size()) : Bytes(buffer.data(), buffer.data() + buffer.size());
    }
    static T Unpack(const Bytes& stored, bool zlib) {
        if (zlib) {
            const std::vector<char> raw = Inflate(stored);
            return msgpack::unpack(raw.data(), raw.size())->as<T>();
        }
        return msgpack::unpack(reinterpret_cast<const char*>(stored.data()), stored.size())->as<T>();
    }
};

CompressOption OptionOf(bool zlib) {
    return zlib ? CompressOption::Zlib : CompressOption::NoCompression;
}

template <class T> void KavoEncode(benchmark::State& s, const T& value, bool zlib, const std::string& name) {
    Check(Deserializer::Deserialize<T>(Serializer::Serialize(value, OptionOf(zlib)), OptionOf(zlib)) == value, name);
    Vorex::Bench::Measure(s, name, [&] { return Serializer::Serialize(value, OptionOf(zlib)).size(); });
}
template <class T> void KavoDecode(benchmark::State& s, const T& value, bool zlib, const std::string& name) {
    const Bytes stored = Serializer::Serialize(value, OptionOf(zlib));
    Check(Deserializer::Deserialize<T>(stored, OptionOf(zlib)) == value, name);
    Vorex::Bench::Measure(s, name, [&] { return Deserializer::Deserialize<T>(stored, OptionOf(zlib)); });
}
template <class T> void MsgpackEncode(benchmark::State& s, const T& value, bool zlib, const std::string& name) {
    Msgpack<T> packer;
    Check(Msgpack<T>::Unpack(packer.Packed(value, zlib), zlib) == value, name);
    Vorex::Bench::Measure(s, name, [&] { return packer.Pack(value, zlib); });
}
template <class T> void MsgpackDecode(benchmark::State& s, const T& value, bool zlib, const std::string& name) {
    Msgpack<T> packer;
    const Bytes stored = packer.Packed(value, zlib);
    Check(Msgpack<T>::Unpack(stored, zlib) == value, name);
    Vorex::Bench::Measure(s, name, [&] { return Msgpack<T>::Unpack(stored, zlib); });
}
template <class T> void Memcpy(benchmark::State& s, const T& value, const std::string& name) {
    const Bytes stored = Serializer::Serialize(value, CompressOption::NoCompression);
    Bytes copy(stored.size());
    Vorex::Bench::Measure(s, name, [&] {
        std::memcpy(copy.data(), stored.data(), stored.size());
        benchmark::ClobberMemory();
        return copy[0];
    });
    Check(copy == stored, name);
}

// Per value: kavo and msgpack, encode and decode, raw and zlib, and the floor.
#define KAVO_VALUE_BENCHES(tag, value)                                                                                 \
    void BM_##tag##_EncodeRaw_Kavo(benchmark::State& s) {                                                              \
        KavoEncode(s, value, false, #tag "-encode-raw-kavo");                                                          \
    }                                                                                                                  \
    void BM_##tag##_EncodeRaw_Msgpack(benchmark::State& s) {                                                           \
        MsgpackEncode(s, value, false, #tag "-encode-raw-msgpack");                                                    \
    }                                                                                                                  \
    void BM_##tag##_DecodeRaw_Kavo(benchmark::State& s) {                                                              \
        KavoDecode(s, value, false, #tag "-decode-raw-kavo");                                                          \
    }                                                                                                                  \
    void BM_##tag##_DecodeRaw_Msgpack(benchmark::State& s) {                                                           \
        MsgpackDecode(s, value, false, #tag "-decode-raw-msgpack");                                                    \
    }                                                                                                                  \
    void BM_##tag##_EncodeZlib_Kavo(benchmark::State& s) {                                                             \
        KavoEncode(s, value, true, #tag "-encode-zlib-kavo");                                                          \
    }                                                                                                                  \
    void BM_##tag##_EncodeZlib_Msgpack(benchmark::State& s) {                                                          \
        MsgpackEncode(s, value, true, #tag "-encode-zlib-msgpack");                                                    \
    }                                                                                                                  \
    void BM_##tag##_DecodeZlib_Kavo(benchmark::State& s) {                                                             \
        KavoDecode(s, value, true, #tag "-decode-zlib-kavo");                                                          \
    }                                                                                                                  \
    void BM_##tag##_DecodeZlib_Msgpack(benchmark::State& s) {                                                          \
        MsgpackDecode(s, value, true, #tag "-decode-zlib-msgpack");                                                    \
    }                                                                                                                  \
    void BM_##tag##_Memcpy(benchmark::State& s) {                                                                      \
        Memcpy(s, value, #tag "-memcpy");                                                                              \
    }

KAVO_VALUE_BENCHES(record, Record())
KAVO_VALUE_BENCHES(ints, Ints())
KAVO_VALUE_BENCHES(strings, Strings())

// `threads` threads each encoding and decoding its own record kRounds times (Zlib).
constexpr int kRounds = 200;
template <class RoundTrip> bool OnThreads(int threads, RoundTrip roundTrip) {
    std::vector<std::thread> pool;
    std::vector<char> ok(static_cast<std::size_t>(threads), 1);
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            const Bench::Record20 record = MakeRecord(t);
            for (int i = 0; i < kRounds; ++i)
                if (!(roundTrip(record) == record))
                    ok[static_cast<std::size_t>(t)] = 0;
        });
    }
    for (auto& thread : pool)
        thread.join();
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}
void ThreadsKavo(benchmark::State& s, int threads) {
    const std::string name = "threads" + std::to_string(threads) + "-kavo";
    Vorex::Bench::Measure(s, name, [&] {
        const bool ok = OnThreads(threads, [](const Bench::Record20& r) {
            return Deserializer::Deserialize<Bench::Record20>(Serializer::Serialize(r));
        });
        Check(ok, name);
        return ok;
    });
}
void ThreadsMsgpack(benchmark::State& s, int threads) {
    const std::string name = "threads" + std::to_string(threads) + "-msgpack";
    Vorex::Bench::Measure(s, name, [&] {
        const bool ok = OnThreads(threads, [](const Bench::Record20& r) {
            Msgpack<Bench::Record20> packer;
            return Msgpack<Bench::Record20>::Unpack(packer.Packed(r, true), true);
        });
        Check(ok, name);
        return ok;
    });
}
void BM_Threads1_Kavo(benchmark::State& s) {
    ThreadsKavo(s, 1);
}
void BM_Threads1_Msgpack(benchmark::State& s) {
    ThreadsMsgpack(s, 1);
}
void BM_Threads4_Kavo(benchmark::State& s) {
    ThreadsKavo(s, 4);
}
void BM_Threads4_Msgpack(benchmark::State& s) {
    ThreadsMsgpack(s, 4);
}
void BM_Threads8_Kavo(benchmark::State& s) {
    ThreadsKavo(s, 8);
}
void BM_Threads8_Msgpack(benchmark::State& s) {
    ThreadsMsgpack(s, 8);
}

#define KAVO_BENCH(fn, iterations) BENCHMARK(fn)->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMicrosecond)
#define KAVO_VALUE_REGISTER(tag, iterations)                                                                           \
    KAVO_BENCH(BM_##tag##_EncodeRaw_Kavo, iterations);                                                                 \
    KAVO_BENCH(BM_##tag##_EncodeRaw_Msgpack, iterations);                                                              \
    KAVO_BENCH(BM_##tag##_DecodeRaw_Kavo, iterations);                                                                 \
    KAVO_BENCH(BM_##tag##_DecodeRaw_Msgpack, iterations);                                                              \
    KAVO_BENCH(BM_##tag##_EncodeZlib_Kavo, iterations);                                                                \
    KAVO_BENCH(BM_##tag##_EncodeZlib_Msgpack, iterations);                                                             \
    KAVO_BENCH(BM_##tag##_DecodeZlib_Kavo, iterations);                                                                \
    KAVO_BENCH(BM_##tag##_DecodeZlib_Msgpack, iterations);                                                             \
    KAVO_BENCH(BM_##tag##_Memcpy, iterations)
KAVO_VALUE_REGISTER(record, 5000);
KAVO_VALUE_REGISTER(ints, 300);
KAVO_VALUE_REGISTER(strings, 300);
KAVO_BENCH(BM_Threads1_Kavo, 10);
KAVO_BENCH(BM_Threads1_Msgpack, 10);
KAVO_BENCH(BM_Threads4_Kavo, 10);
KAVO_BENCH(BM_Threads4_Msgpack, 10);
KAVO_BENCH(BM_Threads8_Kavo, 10);
KAVO_BENCH(BM_Threads8_Msgpack, 10);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds();
    benchmark::Shutdown();
    std::printf("Kavo serializer (ratio = kavo/msgpack; the floor is a memcpy of the Kavo bytes):\n");
    for (const char* tag : {"record", "ints", "strings"}) {
        for (const char* op : {"encode-raw", "decode-raw", "encode-zlib", "decode-zlib"}) {
            const auto kavo = Vorex::Bench::MedianSeconds(std::string(tag) + "-" + op + "-kavo");
            const auto peer = Vorex::Bench::MedianSeconds(std::string(tag) + "-" + op + "-msgpack");
            const auto floor = Vorex::Bench::MedianSeconds(std::string(tag) + "-memcpy");
            if (!kavo || !peer)
                continue;
            std::printf("  %-8s %-12s kavo %9.1f us  msgpack %9.1f us  ratio %5.2f  memcpy %7.2f us\n", tag, op,
                        *kavo * 1e6, *peer * 1e6, *kavo / *peer, floor ? *floor * 1e6 : 0.0);
        }
    }
    for (int threads : {1, 4, 8}) {
        const auto kavo = Vorex::Bench::MedianSeconds("threads" + std::to_string(threads) + "-kavo");
        const auto peer = Vorex::Bench::MedianSeconds("threads" + std::to_string(threads) + "-msgpack");
        if (kavo && peer)
            std::printf("  %d thread(s), %d zlib round trips each: kavo %.1f ms  msgpack %.1f ms  ratio %.2f\n",
                        threads, kRounds, *kavo * 1e3, *peer * 1e3, *kavo / *peer);
    }
    std::printf("threads: %u hardware threads here\n", std::thread::hardware_concurrency());
    return 0;
}
