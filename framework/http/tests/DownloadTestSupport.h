// framework/http/tests/DownloadTestSupport.h
//
// Helpers of the download tests: a temporary folder served by an in-process content server, checksums of byte
// spans, and one download run through the binding with its result.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "framework/core/crypto/MD5Util.h"
#include "framework/http/downloader/DownloadArg.h"
#include "framework/http/downloader/HttpDownloader.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-server/ContentServer.h"

namespace Vorex::Testing {

namespace Dl = Vorex::Framework::Http::HttpDownloader;

inline std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::int64_t from, std::int64_t to) {
    return {bytes.begin() + from, bytes.begin() + to + 1};
}

inline std::int32_t Crc32Of(const std::vector<std::uint8_t>& bytes) {
    return static_cast<std::int32_t>(crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

inline std::string Md5Of(const std::vector<std::uint8_t>& bytes) {
    return Vorex::MD5Util::GetMD5FromBytes(bytes);
}

// Puts `bytes` in place of `path` as a new file (a new inode) whose modification time is an hour later, as a
// publisher's replacement would be: every validator a server derives from the file changes.
inline void Republish(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    auto before = std::filesystem::last_write_time(path);
    WriteFile(path + ".new", bytes);
    std::filesystem::last_write_time(path + ".new", before + std::chrono::hours(1));
    std::filesystem::rename(path + ".new", path);
}

// A served folder ("<temp>/www") and a download folder ("<temp>/out").
class ServedFolder {
public:
    ServedFolder() : server({.root = temp / "www"}) {
        std::filesystem::create_directories(temp / "www");
        std::filesystem::create_directories(temp / "out");
        started = server.Start();
    }
    std::string Serve(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        WriteFile(temp / ("www/" + name), bytes);
        return server.Url("/" + name);
    }
    std::string Out(const std::string& name) const { return temp / ("out/" + name); }

    TempFolder temp;
    Vorex::Tools::ContentServer server;
    bool started = false;
};

// One download through the binding, its completion kept for the test thread.
class DownloadRun {
public:
    struct Range {
        Range(std::string dest, std::int64_t from, std::int64_t to, std::int32_t crc32 = 0, std::string md5 = {})
            : dest(std::move(dest)), from(from), to(to), crc32(crc32), md5(std::move(md5)) {}
        std::string dest; // whole destination path (prefix handle -1)
        std::int64_t from;
        std::int64_t to;
        std::int32_t crc32;
        std::string md5;
    };

    DownloadRun(std::vector<std::string> urls, const std::vector<Range>& ranges, std::int32_t threads = 4) {
        arg = std::make_shared<Dl::DownloadArg>();
        arg->sourceUrls = std::move(urls);
        arg->threadLimit = threads;
        for (const auto& r : ranges)
            arg->items.push_back({-1, {r.dest}, r.from, r.to, {r.crc32, r.md5}});
        arg->SetCallback([this](bool ok) {
            std::lock_guard lock(mutex);
            success = ok;
            done.notify_all();
        });
        downloader = std::make_unique<Dl::HttpDownloader>(arg);
    }

    // Starts and waits for the completion; false at the deadline.
    bool Run(std::chrono::seconds deadline = std::chrono::seconds(30)) {
        downloader->StartDownLoad();
        return Wait(deadline);
    }
    bool Wait(std::chrono::seconds deadline = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex);
        return done.wait_for(lock, deadline, [this] { return success.has_value(); });
    }
    bool Succeeded() {
        std::lock_guard lock(mutex);
        return success.value_or(false);
    }

    // Declared first so that they outlive the downloader, whose thread may still be finishing its callback.
    std::mutex mutex;
    std::condition_variable done;
    std::optional<bool> success; // under mutex
    std::shared_ptr<Dl::DownloadArg> arg;
    std::unique_ptr<Dl::HttpDownloader> downloader;
};

} // namespace Vorex::Testing
