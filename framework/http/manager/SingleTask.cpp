#include "framework/http/manager/SingleTask.h"

#include <utility>

namespace Vorex::Framework::Http::HttpDownloader {

SingleTask::SingleTask(std::string resName, std::string relativeUrlPath, std::int32_t pathPrefixHandle,
                       std::vector<std::string> savePath, std::int64_t from, std::int64_t to, std::int32_t crc32,
                       const TaskCallback& callback, bool urgent)
    : BaseSingleTask(callback, urgent), _resName(std::move(resName)), _relativeUrlPath(std::move(relativeUrlPath)),
      _savePath(std::move(savePath)), _savePathPrefixHandle(pathPrefixHandle), _from(from), _to(to), _crc32(crc32) {}

SingleTask::SingleTask(std::string resName, std::string relativeUrlPath, std::int32_t pathPrefixHandle,
                       std::vector<std::string> savePath, std::int64_t from, std::int64_t to, std::string md5,
                       const TaskCallback& callback, bool urgent)
    : BaseSingleTask(callback, urgent), _resName(std::move(resName)), _relativeUrlPath(std::move(relativeUrlPath)),
      _savePath(std::move(savePath)), _savePathPrefixHandle(pathPrefixHandle), _from(from), _to(to), _crc32(0),
      _md5(std::move(md5)) {}

} // namespace Vorex::Framework::Http::HttpDownloader
