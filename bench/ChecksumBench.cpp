// CRC-32 and MD5 throughput of the framework's checksum helpers against zlib and OpenSSL called
// directly, over one in-memory buffer and over one file of the same size (the file helpers stream
// the file in their own chunk sizes; the direct baseline reads 64 KiB at a time). Prints MB/s of
// each pair and the ratios (helper throughput / library throughput) in one line at the end.
//   ChecksumBench                       short default run (16 MiB, 10 iterations each)
//   ChecksumBench --benchmark_filter=Md5
#include <benchmark/benchmark.h>

#include "bench/PairedRuns.h"
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/core/crypto/CRC32Util.h"
#include "framework/core/crypto/MD5Util.h"

namespace {

constexpr std::size_t kSize = 16u << 20;
constexpr int kIterations = 10;

const std::vector<std::uint8_t>& Buffer() {
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> bytes(kSize);
        std::mt19937 rng(42);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(rng());
        return bytes;
    }();
    return data;
}

struct BenchFile {
    std::string path;
    BenchFile() {
        path =
            (std::filesystem::temp_directory_path() / ("vorex-checksum-bench-" + std::to_string(::getpid()))).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(Buffer().data(), 1, Buffer().size(), f);
        std::fclose(f);
    }
    ~BenchFile() { std::filesystem::remove(path); }
};

const std::string& FilePath() {
    static BenchFile file;
    return file.path;
}

template <class Work> void Measure(benchmark::State& state, const char* name, Work work) {
    Vorex::Bench::Measure(state, name, work);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

std::uint32_t DirectFileCrc(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> chunk(64 * 1024);
    uLong crc = crc32_z(0, nullptr, 0);
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0)
        crc = crc32_z(crc, chunk.data(), n);
    std::fclose(f);
    return static_cast<std::uint32_t>(crc);
}

unsigned DirectFileMd5(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> chunk(64 * 1024);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0)
        EVP_DigestUpdate(ctx, chunk.data(), n);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_DigestFinal_ex(ctx, digest, &size);
    EVP_MD_CTX_free(ctx);
    std::fclose(f);
    return digest[0];
}

void BM_Crc32Buffer_Helper(benchmark::State& s) {
    Measure(s, "crc-helper", [] { return Vorex::CRC32Util::Crc32Algorithm::Compute(Buffer()); });
}
void BM_Crc32Buffer_Zlib(benchmark::State& s) {
    Measure(s, "crc-lib", [] { return crc32_z(0, Buffer().data(), Buffer().size()); });
}
void BM_Md5Buffer_Helper(benchmark::State& s) {
    Measure(s, "md5-helper", [] { return Vorex::MD5Util::GetMD5FromBytes(Buffer()); });
}
void BM_Md5Buffer_OpenSsl(benchmark::State& s) {
    Measure(s, "md5-lib", [] {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned size = 0;
        EVP_Digest(Buffer().data(), Buffer().size(), digest, &size, EVP_md5(), nullptr);
        return digest[0];
    });
}
void BM_Crc32File_Helper(benchmark::State& s) {
    Measure(s, "crcfile-helper", [] { return Vorex::CRC32Util::GetCrc32FromFile(FilePath()); });
}
void BM_Crc32File_Direct(benchmark::State& s) {
    Measure(s, "crcfile-lib", [] { return DirectFileCrc(FilePath()); });
}
void BM_Md5File_Helper(benchmark::State& s) {
    Measure(s, "md5file-helper", [] { return Vorex::MD5Util::GetMD5FromFile(FilePath()); });
}
void BM_Md5File_Direct(benchmark::State& s) {
    Measure(s, "md5file-lib", [] { return DirectFileMd5(FilePath()); });
}

#define CHECKSUM_BENCH(fn) BENCHMARK(fn)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond)
CHECKSUM_BENCH(BM_Crc32Buffer_Helper);
CHECKSUM_BENCH(BM_Crc32Buffer_Zlib);
CHECKSUM_BENCH(BM_Md5Buffer_Helper);
CHECKSUM_BENCH(BM_Md5Buffer_OpenSsl);
CHECKSUM_BENCH(BM_Crc32File_Helper);
CHECKSUM_BENCH(BM_Crc32File_Direct);
CHECKSUM_BENCH(BM_Md5File_Helper);
CHECKSUM_BENCH(BM_Md5File_Direct);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FilePath(); // builds the buffer and the file before any timing starts
    Vorex::Bench::RunRounds();
    benchmark::Shutdown();
    std::string line;
    for (const char* pair : {"crc", "md5", "crcfile", "md5file"}) {
        auto helper = Vorex::Bench::MedianSeconds(std::string(pair) + "-helper");
        auto library = Vorex::Bench::MedianSeconds(std::string(pair) + "-lib");
        if (!helper || !library)
            continue;
        char part[160];
        std::snprintf(part, sizeof part, "%s%s helper %.0f MB/s, library %.0f MB/s, ratio %.2f",
                      line.empty() ? "" : "; ", pair, kSize / 1e6 / (*helper), kSize / 1e6 / (*library),
                      (*library) / (*helper));
        line += part;
    }
    if (!line.empty())
        std::printf("checksum throughput (ratio = helper/library): %s\n", line.c_str());
    return 0;
}
