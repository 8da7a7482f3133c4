// framework/core/service/http/DownloadItem.h
//
// DownloadItem — one range of one download as every level carries it: where it is saved (a path-prefix handle
// and the path parts below it), the inclusive byte range, and its expected checksum. A download's items travel
// together as one list, in the order the binding adds them; DownloadRequest is what a one-shot downloader's
// builder receives.
//
// Threads: plain values, copied or moved between threads like any other.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Vorex::Core::Service::Http {

// The expected checksum of one range: CRC-32, MD5 or none. The binding checks what is given; the forms that take
// both values (the single-file getter, a caller's download parameter) may give both, and then both are checked.
struct DownloadChecksum {
    std::int32_t crc32 = 0; // 0: none
    std::string md5;        // hex text; empty: none

    static DownloadChecksum Crc32(std::int32_t value) { return {value, {}}; }
    static DownloadChecksum Md5(std::string value) { return {0, std::move(value)}; }

    bool operator==(const DownloadChecksum&) const = default;
};

struct DownloadItem {
    // A prefix handle no registration hands out: a range without one fails through the binding's parameter check.
    static constexpr std::int32_t kMissingPrefixHandle = -2;

    std::int32_t pathPrefixHandle = -1; // -1: one path part that is the whole path
    std::vector<std::string> savePath;
    std::int64_t from = 0;
    std::int64_t to = 0;
    DownloadChecksum checksum;

    bool operator==(const DownloadItem&) const = default;
};

using DownloadItemList = std::vector<DownloadItem>;

// The ranges given as parallel lists, entry i of each describing range i: one item per save path. Where a list is
// shorter than the save paths, the later items get what the binding refuses (from -1, to -2, kMissingPrefixHandle)
// or, for a checksum, none.
DownloadItemList ZipDownloadItems(const std::vector<std::vector<std::string>>& savePathList,
                                  const std::vector<std::int32_t>& pathPrefixHandle,
                                  const std::vector<std::int64_t>& fromList, const std::vector<std::int64_t>& toList,
                                  const std::vector<std::string>& md5List, const std::vector<std::int32_t>& crc32List);

// One download of one remote file: its mirror URLs, its items, the thread budget, the speed-limit switch and the
// callback that gets the overall success.
struct DownloadRequest {
    std::vector<std::string> sourceUrls;
    DownloadItemList items;
    std::int32_t threadLimit = -1;
    bool enableSpeedLimit = false;
    std::function<void(bool)> callback;
};

} // namespace Vorex::Core::Service::Http
