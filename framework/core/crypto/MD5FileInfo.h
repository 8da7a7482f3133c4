// framework/core/crypto/MD5FileInfo.h
//
// What MD5Util::GetMD5FileInfoFromFile reports about one file. Plain data.
#pragma once
#include <cstdint>
#include <string>

namespace Vorex {

struct MD5FileInfo {
    std::string Name;      // file name without folders
    std::string MD5;       // upper-case hexadecimal pairs joined by "-" (47 characters)
    std::int64_t Size = 0; // bytes
};

} // namespace Vorex
