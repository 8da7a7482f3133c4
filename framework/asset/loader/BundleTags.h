// framework/asset/loader/BundleTags.h
//
// The subpackage tags of a bundle from the download service's entry for it, or none when the service has no entry.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/service/IDefaultSubpackageDownloadService.h"

namespace Vorex::Framework::Asset {

inline std::optional<std::vector<std::string>> BundleTags(Core::Service::IDefaultSubpackageDownloadService& service,
                                                          const std::string& bundleName) {
    std::int32_t crc32 = 0;
    std::uint32_t size = 0;
    std::string chunk;
    std::int64_t from = 0;
    std::vector<std::string> tags;
    if (!service.TryGetBundleInfo(bundleName, crc32, size, chunk, from, tags))
        return std::nullopt;
    return tags;
}

} // namespace Vorex::Framework::Asset
