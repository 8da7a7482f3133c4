// Extracting a zip of many files: the native extractor (through its framework binding) against `bsdtar -xf`
// on the same archive, in one run. Prints one line with both times and their ratio (ours / bsdtar).
//
//   ArchiveExtractBench [MiB]    archive payload size, default 50 (run with 200 by hand for the design's figure)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>

#include "framework/core/archive/VorexArchiveUtil.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Game-content-like bytes: stretches of repeated tokens mixed with noise, so deflate does real work.
std::string Payload(std::size_t size, std::mt19937& random) {
    static const char* kTokens[] = {"vertex ", "normal ", "0.125 ", "texture ", "bundle ", "{\"id\":", "1024 "};
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        if (random() % 4 == 0) {
            for (int i = 0; i < 64 && bytes.size() < size; ++i)
                bytes.push_back(static_cast<char>(random() & 0xFF));
        } else {
            bytes += kTokens[random() % 7];
        }
    }
    bytes.resize(size);
    return bytes;
}

// Writes a deflate zip of files between 512 bytes and 128 KiB until `total` bytes; returns the file count.
int BuildZip(const std::string& path, std::size_t total) {
    std::mt19937 random(42);
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_format_option(a, "zip", "compression", "deflate");
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), archive_error_string(a));
        std::exit(1);
    }
    int files = 0;
    for (std::size_t written = 0; written < total; ++files) {
        const std::size_t size = std::min<std::size_t>(total - written, 512 + random() % (128 * 1024));
        const std::string bytes = Payload(size, random);
        const std::string name = "res/dir" + std::to_string(files % 37) + "/sub" + std::to_string(files % 5) + "/file" +
                                 std::to_string(files) + ".bytes";
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
        archive_write_header(a, entry);
        archive_write_data(a, bytes.data(), bytes.size());
        archive_entry_free(entry);
        written += size;
    }
    archive_write_close(a);
    archive_write_free(a);
    return files;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    const long mib = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 50;
    if (mib <= 0) {
        std::fprintf(stderr, "usage: %s [MiB > 0]\n", argv[0]);
        return 2;
    }
    if (std::system("command -v bsdtar >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "bsdtar is not installed (package libarchive-tools)\n");
        return 1;
    }
    std::string folder = (fs::temp_directory_path() / "vorex-archive-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return 1;
    const std::string zip = folder + "/content.zip";
    const int files = BuildZip(zip, static_cast<std::size_t>(mib) * 1024 * 1024);

    constexpr int kRounds = 3;
    double ours = 1e9;
    double peer = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const std::string outOurs = folder + "/ours";
        const std::string outPeer = folder + "/peer";
        fs::remove_all(outOurs);
        fs::remove_all(outPeer);
        fs::create_directories(outPeer);

        auto start = Clock::now();
        const auto error = Vorex::Core::VorexArchiveUtil::UnzipArchive(zip, outOurs);
        ours = std::min(ours, Seconds(Clock::now() - start));
        if (error != Vorex::Core::VorexArchiveUtil::ErrorType::None) {
            std::fprintf(stderr, "extraction failed with error %d\n", static_cast<int>(error));
            return 1;
        }

        start = Clock::now();
        const int rc = std::system(("bsdtar -xf " + zip + " -C " + outPeer).c_str());
        peer = std::min(peer, Seconds(Clock::now() - start));
        if (rc != 0) {
            std::fprintf(stderr, "bsdtar failed\n");
            return 1;
        }
    }
    fs::remove_all(folder);
    std::printf("ArchiveExtract %ld MiB zip, %d files: vorexarchive %.3f s, bsdtar -xf %.3f s, ratio %.2f\n", mib,
                files, ours, peer, ours / peer);
    return 0;
}
