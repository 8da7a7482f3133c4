/*
 * Builds the manager's own download tasks: both constructors end in the one taking a DownloadItem,
 * so a CRC32 request is just an item with a CRC32 checksum.
 */
#include "framework/http/manager/SingleTask.h"

#include <utility>

namespace Vorex::Framework::Http::HttpDownloader {

// The braces fill DownloadItem by position; from and to are both 64-bit, so swapping them would
// still compile.
SingleTask::SingleTask(std::string resName, std::string relativeUrlPath, std::int32_t pathPrefixHandle,
                       std::vector<std::string> savePath, std::int64_t from, std::int64_t to, std::int32_t crc32,
                       const TaskCallback& callback, bool urgent)
    : SingleTask(std::move(resName), std::move(relativeUrlPath),
                 {pathPrefixHandle, std::move(savePath), from, to, DownloadChecksum::Crc32(crc32)}, callback, urgent) {}

SingleTask::SingleTask(std::string resName, std::string relativeUrlPath, DownloadItem item,
                       const TaskCallback& callback, bool urgent)
    : BaseSingleTask(callback, urgent), _resName(std::move(resName)), _relativeUrlPath(std::move(relativeUrlPath)),
      _item(std::move(item)) {}

} // namespace Vorex::Framework::Http::HttpDownloader
