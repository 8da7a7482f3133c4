// framework/http/manager/SingleTask.h
//
// SingleTask — the download manager's own task: keeps copies of the range's parameters. The CRC32 form stores an
// empty MD5, the MD5 form a CRC32 of 0.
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
    SingleTask(std::string resName, std::string relativeUrlPath, std::int32_t pathPrefixHandle,
               std::vector<std::string> savePath, std::int64_t from, std::int64_t to, std::string md5,
               const TaskCallback& callback, bool urgent);

    std::string GetResName() override { return _resName; }
    std::string GetRelativeUrlPath() override { return _relativeUrlPath; }
    std::int32_t GetPathPrefixHandle() override { return _savePathPrefixHandle; }
    std::vector<std::string> GetSavePath() override { return _savePath; }
    std::int64_t GetFrom() override { return _from; }
    std::int64_t GetTo() override { return _to; }
    std::int32_t GetCRC32() override { return _crc32; }
    std::string GetMD5() override { return _md5; }

private:
    std::string _resName;
    std::string _relativeUrlPath;
    std::vector<std::string> _savePath;
    std::int32_t _savePathPrefixHandle;
    std::int64_t _from;
    std::int64_t _to;
    std::int32_t _crc32;
    std::string _md5;
};

} // namespace Vorex::Framework::Http::HttpDownloader
