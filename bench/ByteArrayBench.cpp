// ByteArray against protobuf's CodedOutputStream/CodedInputStream (Debian's libprotobuf-dev, for comparison only)
// on the same mixed records, both writing the same bytes (SMALL order, the varint zigzag form), each into storage
// made before the timed region; memcpy of each record's bytes is the limit. Then 1 MiB written value by value into
// a ByteArray from capacity 0, once as it grows by the +128 rule and once after Expend, beside a doubling
// std::vector. Every output is checked: the writers' bytes and the readers' sums must agree.
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app-core/codec/ByteArray.h"
#include "bench/PairedRuns.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using OrbCore::ByteArray;
using OrbCore::CodingType;
using Vorex::Bench::Peer;
namespace pbio = google::protobuf::io;

constexpr int kRecords = 20000;
constexpr int kRun = 24;
constexpr int kValues = (1 << 20) / 4;

struct Record {
    std::int32_t fixed;
    std::int32_t small; // the varint
    float real;
    std::int64_t wide;
    std::string name;
    std::uint8_t run[kRun];
};

std::vector<Record> MakeRecords() {
    std::vector<Record> records(kRecords);
    std::uint32_t x = 12345;
    const auto next = [&] { return x = x * 1664525u + 1013904223u; };
    for (Record& r : records) {
        r.fixed = static_cast<std::int32_t>(next());
        r.small = static_cast<std::int32_t>(next()) >> (next() % 31); // short and long varints
        r.real = static_cast<float>(next() % 100000) / 7.0f;
        r.wide = static_cast<std::int64_t>(next()) << 20 | next();
        r.name = "name-" + std::to_string(next() % 1000000); // short strings, as message fields are
        for (auto& b : r.run)
            b = static_cast<std::uint8_t>(next());
    }
    return records;
}

std::uint64_t Fnv(const std::uint8_t* p, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::uint32_t ZigZag(std::int32_t n) {
    return (static_cast<std::uint32_t>(n) << 1) ^ static_cast<std::uint32_t>(n >> 31);
}
std::int32_t UnZigZag(std::uint32_t n) {
    return static_cast<std::int32_t>((n >> 1) ^ (0u - (n & 1u)));
}

std::uint64_t SumOf(std::int32_t fixed, std::int32_t small, float real, std::int64_t wide, const std::string& name,
                    const std::uint8_t* run) {
    return static_cast<std::uint32_t>(fixed) + static_cast<std::uint32_t>(small) + std::bit_cast<std::uint32_t>(real) +
           static_cast<std::uint64_t>(wide) + name.size() + static_cast<std::uint8_t>(name.back()) + run[0] +
           run[kRun - 1];
}

void WriteRecord(ByteArray& out, const Record& r) {
    out.writeInt32(r.fixed);
    out.WriteVarint32(r.small);
    out.writeFloat(r.real);
    out.writeInt64(r.wide);
    out.writeUTF8Str(r.name);
    out.writeBytes(std::span(r.run, kRun));
}

template <class Work> double Timed(Work&& work) {
    return Vorex::Bench::SecondsOf(std::forward<Work>(work));
}

} // namespace

int main() {
    const std::vector<Record> records = MakeRecords();

    // The reference bytes, and where each record starts in them.
    ByteArray reference(0, CodingType::SMALL);
    std::vector<std::int32_t> starts;
    for (const Record& r : records) {
        starts.push_back(reference.writeOffset());
        WriteRecord(reference, r);
    }
    starts.push_back(reference.writeOffset());
    const Bytes encoded = reference.getReadBytes();
    std::uint64_t expectedSum = 0;
    for (const Record& r : records)
        expectedSum += SumOf(r.fixed, r.small, r.real, r.wide, r.name, r.run);

    // Writers: the time of the writing alone; the sum is the digest of what was written.
    auto ours = std::make_unique<ByteArray>(static_cast<std::int32_t>(encoded.size() + 256), CodingType::SMALL);
    Bytes pbOut(encoded.size() + 256), copyOut(encoded.size() + 256);
    // The limit: each record's bytes copied as one piece.
    const auto copyRecords = [&] {
        for (std::size_t i = 0; i + 1 < starts.size(); ++i)
            std::memcpy(copyOut.data() + starts[i], encoded.data() + starts[i],
                        static_cast<std::size_t>(starts[i + 1] - starts[i]));
    };
    const std::vector<Peer> write = {
        {"ByteArray",
         [&] {
             ours->Clear();
             ByteArray& out = *ours;
             Vorex::Bench::g_lastSeconds = Timed([&] {
                 for (const Record& r : records)
                     WriteRecord(out, r);
             });
             return Fnv(ours->bytes().data(), static_cast<std::size_t>(ours->writeOffset()));
         }},
        {"protobuf",
         [&] {
             std::size_t written = 0;
             Vorex::Bench::g_lastSeconds = Timed([&] {
                 pbio::ArrayOutputStream array(pbOut.data(), static_cast<int>(pbOut.size()));
                 pbio::CodedOutputStream out(&array);
                 for (const Record& r : records) {
                     out.WriteLittleEndian32(static_cast<std::uint32_t>(r.fixed));
                     out.WriteVarint32(ZigZag(r.small));
                     out.WriteLittleEndian32(std::bit_cast<std::uint32_t>(r.real));
                     out.WriteLittleEndian64(static_cast<std::uint64_t>(r.wide));
                     const std::uint16_t len = static_cast<std::uint16_t>(r.name.size());
                     const std::uint8_t prefix[2] = {static_cast<std::uint8_t>(len),
                                                     static_cast<std::uint8_t>(len >> 8)};
                     out.WriteRaw(prefix, 2);
                     out.WriteRaw(r.name.data(), static_cast<int>(r.name.size()));
                     out.WriteRaw(r.run, kRun);
                 }
                 out.Trim();
                 written = static_cast<std::size_t>(out.ByteCount());
             });
             return Fnv(pbOut.data(), written);
         }},
        {"memcpy",
         [&] {
             Vorex::Bench::g_lastSeconds = Timed(copyRecords);
             return Fnv(copyOut.data(), encoded.size());
         }},
    };

    // Readers: the sum of the fields read.
    Bytes ourIn = encoded;
    Bytes runOut(kRun);
    const std::vector<Peer> read = {
        {"ByteArray",
         [&] {
             std::uint64_t sum = 0;
             Vorex::Bench::g_lastSeconds = Timed([&] {
                 ByteArray in(&ourIn, CodingType::SMALL);
                 for (int i = 0; i < kRecords; ++i) {
                     const std::int32_t fixed = in.readInt32();
                     const std::int32_t small = in.ReadVarint32();
                     const float real = in.readFloat();
                     const std::int64_t wide = in.readInt64();
                     const auto name = in.readUTF8Str();
                     in.readBytes(runOut);
                     sum += SumOf(fixed, small, real, wide, *name, runOut.data());
                 }
             });
             return sum;
         }},
        {"protobuf",
         [&] {
             std::uint64_t sum = 0;
             Vorex::Bench::g_lastSeconds = Timed([&] {
                 pbio::CodedInputStream in(encoded.data(), static_cast<int>(encoded.size()));
                 std::string name;
                 for (int i = 0; i < kRecords; ++i) {
                     std::uint32_t fixed = 0, small = 0, real = 0;
                     std::uint64_t wide = 0;
                     std::uint8_t prefix[2];
                     bool ok = in.ReadLittleEndian32(&fixed) && in.ReadVarint32(&small) &&
                               in.ReadLittleEndian32(&real) && in.ReadLittleEndian64(&wide) && in.ReadRaw(prefix, 2) &&
                               in.ReadString(&name, prefix[0] | prefix[1] << 8) && in.ReadRaw(runOut.data(), kRun);
                     if (!ok)
                         return;
                     sum += SumOf(static_cast<std::int32_t>(fixed), UnZigZag(small), std::bit_cast<float>(real),
                                  static_cast<std::int64_t>(wide), name, runOut.data());
                 }
             });
             return sum;
         }},
        {"memcpy",
         [&] {
             Vorex::Bench::g_lastSeconds = Timed(copyRecords);
             return expectedSum; // the limit reads nothing; its bytes are checked in the write rows
         }},
    };

    // 1 MiB of 32-bit values, one at a time, from nothing.
    const std::vector<Peer> grow = {
        {"ByteArray +128",
         [&] {
             ByteArray a(0);
             Vorex::Bench::g_lastSeconds = Timed([&] {
                 for (int i = 0; i < kValues; ++i)
                     a.writeInt32(i);
             });
             return Fnv(a.bytes().data(), static_cast<std::size_t>(a.writeOffset()));
         }},
        {"ByteArray Expend",
         [&] {
             std::unique_ptr<ByteArray> a;
             Vorex::Bench::g_lastSeconds = Timed([&] {
                 a = std::make_unique<ByteArray>(0);
                 a->Expend(kValues * 4);
                 for (int i = 0; i < kValues; ++i)
                     a->writeInt32(i);
             });
             return Fnv(a->bytes().data(), static_cast<std::size_t>(a->writeOffset()));
         }},
        {"std::vector doubling",
         [&] {
             Bytes v;
             Vorex::Bench::g_lastSeconds = Timed([&] {
                 for (int i = 0; i < kValues; ++i) {
                     const std::uint32_t u = static_cast<std::uint32_t>(i);
                     const std::uint8_t b[4] = {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                                                static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
                     v.insert(v.end(), b, b + 4);
                 }
             });
             return Fnv(v.data(), v.size());
         }},
    };

    Vorex::Bench::RunPaired("Write mixed records", kRecords, "ns/record", write, Vorex::Bench::TimeInner);
    Vorex::Bench::RunPaired("Read mixed records", kRecords, "ns/record", read, Vorex::Bench::TimeInner);
    Vorex::Bench::RunPaired("1 MiB value by value", kValues, "ns/value", grow, Vorex::Bench::TimeInner);

    const auto& writeSums = Vorex::Bench::g_scenarios.at("Write mixed records").sums;
    const auto& readSums = Vorex::Bench::g_scenarios.at("Read mixed records").sums;
    const std::uint64_t encodedDigest = Fnv(encoded.data(), encoded.size());
    bool ok = true;
    for (const auto& [peer, sum] : writeSums)
        ok = ok && sum == encodedDigest;
    for (const auto& [peer, sum] : readSums)
        ok = ok && sum == expectedSum;
    std::printf("%zu records, %zu bytes; outputs %s\n", records.size(), encoded.size(),
                ok ? "checked: equal bytes written, equal sums read" : "DIFFER");

    Vorex::Bench::PrintScenario("Write mixed records");
    Vorex::Bench::PrintGoal("Write mixed records", "ByteArray", "protobuf", 1.0, "below 1.0, ahead of protobuf");
    Vorex::Bench::PrintGoal("Write mixed records", "ByteArray", "memcpy", 1.5, "within 1.5x of the limit");
    Vorex::Bench::PrintScenario("Read mixed records");
    Vorex::Bench::PrintGoal("Read mixed records", "ByteArray", "protobuf", 1.0, "below 1.0, ahead of protobuf");
    Vorex::Bench::PrintGoal("Read mixed records", "ByteArray", "memcpy", 1.5, "within 1.5x of the limit");
    Vorex::Bench::PrintScenario("1 MiB value by value");
    Vorex::Bench::PrintGoal("1 MiB value by value", "ByteArray Expend", "std::vector doubling", 1.0,
                            "at or ahead of the vector");
    Vorex::Bench::PrintGoal("1 MiB value by value", "ByteArray +128", "std::vector doubling", 1.0,
                            "at or ahead of the vector (the +128 rule's cost)");
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
