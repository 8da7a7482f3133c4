// The code loading's check of one module, in one run: verifying the stored bytes against the code manifest
// (size and SHA-256), deciphering them (AES-256-ECB, EncryptUtil) and verifying the deciphered image (SHA-256),
// against `openssl dgst -sha256` plus `openssl enc -d -aes-256-ecb` on the same file. The peer's figure includes
// starting two processes and reading the file from the page cache and writing its output to a file; it checks
// nothing (its digest is printed, not compared), so it does one digest where ours does two. Every output is
// checked: ours against the manifest, the peer's deciphered file against the plain image. Prints the ratio
// (ours / peer; below 1 means faster). Size: VOREX_BENCH_MIB (default 20).
//   CodeLoadBench
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/crypto/EncryptUtil.h"
#include "platform/codeload/CodeManifest.h"
#include "platform/io/FileSystem.h"

namespace {

using Platform::CodeLoad::CodeManifest;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kKey = "bench-dll-key";

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "CodeLoadBench: %s gave a wrong result\n", what);
        std::exit(1);
    }
}

struct Fixture {
    std::string folder;
    Bytes plain;
    Bytes stored;
    Platform::CodeLoad::CodeManifestFile entry;
    std::string keyHex;
};

const Fixture& Data() {
    static const Fixture fixture = [] {
        Fixture f;
        std::string pattern = (std::filesystem::temp_directory_path() / "vorex-code-bench-XXXXXX").string();
        Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        f.folder = pattern;
        const char* mib = std::getenv("VOREX_BENCH_MIB");
        const std::size_t size = static_cast<std::size_t>(mib ? std::atoi(mib) : 20) << 20;
        f.plain.resize(size);
        std::uint32_t x = 12345;
        for (auto& b : f.plain) {
            x = x * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(x >> 24);
        }
        f.stored = *Vorex::Core::EncryptUtil::AesEncrypt(std::span<const std::uint8_t>(f.plain), kKey);
        f.entry = {"Codes.dll.bytes", f.stored.size(), CodeManifest::Sha256Hex(f.stored),
                   CodeManifest::Sha256Hex(f.plain)};
        std::ofstream(f.folder + "/Codes.dll.bytes", std::ios::binary)
            .write(reinterpret_cast<const char*>(f.stored.data()), static_cast<std::streamsize>(f.stored.size()));
        const auto key = Vorex::Core::EncryptUtil::DeriveKeyBytes(kKey, 32);
        static constexpr char kHex[] = "0123456789abcdef";
        for (auto b : key) {
            f.keyHex.push_back(kHex[b >> 4]);
            f.keyHex.push_back(kHex[b & 15]);
        }
        return f;
    }();
    return fixture;
}

void BM_OurCheckAndDecipher(benchmark::State& state) {
    const Fixture& f = Data();
    Vorex::Bench::MeasureBest(state, "ours", [&] {
        Check(f.stored.size() == f.entry.size && CodeManifest::Sha256Hex(f.stored) == f.entry.storedSha256, "stored");
        const auto plain = Vorex::Core::EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(f.stored), kKey);
        Check(plain && CodeManifest::Sha256Hex(*plain) == f.entry.plainSha256, "deciphered");
        return plain->size();
    });
}

void BM_OpensslDigestAndDecipher(benchmark::State& state) {
    const Fixture& f = Data();
    const std::string in = f.folder + "/Codes.dll.bytes", out = f.folder + "/Codes.dll";
    const std::string command = "openssl dgst -sha256 " + in + " >/dev/null && openssl enc -d -aes-256-ecb -K " +
                                f.keyHex + " -in " + in + " -out " + out;
    Vorex::Bench::MeasureBest(state, "openssl", [&] { return std::system(command.c_str()); });
    Check(Platform::FileSystem::ReadAllBytes(out) == f.plain, "openssl's deciphered file");
}

BENCHMARK(BM_OurCheckAndDecipher)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpensslDigestAndDecipher)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto ours = Vorex::Bench::Best("ours"), peer = Vorex::Bench::Best("openssl");
    if (ours && peer)
        std::printf("check+decipher %zu MiB: ours %.1f ms, openssl %.1f ms, ratio %.2f\n", Data().plain.size() >> 20,
                    *ours * 1e3, *peer * 1e3, *ours / *peer);
    std::filesystem::remove_all(Data().folder);
    benchmark::Shutdown();
    return 0;
}
