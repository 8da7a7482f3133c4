// framework/core/net/FtpFileInfo.h
//
// FtpFileInfo — one entry of a detailed FTP listing. DirectoryList is filled only by a recursive listing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vorex::Framework {

struct FtpFileInfo {
    std::string Name; // may contain spaces
    bool IsDirectory = false;
    std::optional<std::vector<FtpFileInfo>> DirectoryList;
    std::string CreateTime; // the listing's date and time, joined by one space, unparsed
    std::int64_t Size = -1; // -1 for a folder
};

} // namespace Vorex::Framework
