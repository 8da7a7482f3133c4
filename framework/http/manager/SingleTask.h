// framework/http/manager/SingleTask.h
//
// SingleTask — the download manager's own task: keeps its resource name, URL path and a copy of its item. The
// CRC32 form stores an empty MD5.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/http/manager/BaseSingleTask.h"

namespace Vorex::Framework::Http::HttpDownloader {

class SingleTask : public BaseSingleTask {
public:
    SingleTask(std::string resName, std::string relativeUrlPath, std::int32_t pathPrefixHandle,
               std::vector<std::string> savePath, std::int64_t from, std::int64_t to, std::int32_t crc32,
               const TaskCallback& callback, bool urgent);
    SingleTask(std::string resName, std::string relativeUrlPath, DownloadItem item, const TaskCallback& callback,
               bool urgent);

    std::string GetResName() override { return _resName; }
    std::string GetRelativeUrlPath() override { return _relativeUrlPath; }
    std::int32_t GetPathPrefixHandle() override { return _item.pathPrefixHandle; }
    std::vector<std::string> GetSavePath() override { return _item.savePath; }
    std::int64_t GetFrom() override { return _item.from; }
    std::int64_t GetTo() override { return _item.to; }
    std::int32_t GetCRC32() override { return _item.checksum.crc32; }
    std::string GetMD5() override { return _item.checksum.md5; }

private:
    std::string _resName;
    std::string _relativeUrlPath;
    DownloadItem _item;
};

} // namespace Vorex::Framework::Http::HttpDownloader
