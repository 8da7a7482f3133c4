// framework/core/crypto/MD5Util.h
//
// MD5 digests (RFC 1321, OpenSSL's implementation) of files, streams and buffers. The update
// pipeline and the writable-package checks compare GetMD5FromFile's lower-case hex form with the
// checksums recorded at build time.
//
//   std::string md5 = Vorex::MD5Util::GetMD5FromFile(path);   // "d41d8cd98f00b204e9800998ecf8427e"
//
// Threads: every call may run on any thread at once; nothing is shared.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "framework/core/crypto/MD5FileInfo.h"

namespace Platform {
class Stream;
}

namespace Vorex {

class MD5Util {
public:
    // Prefix of the error that wraps every failure of GetMD5FromFile.
    static constexpr const char* FileErrorPrefix = "GetMD5HashFromFile() fail, error:";
    // Logged at error level before GetMD5FileInfoFromFile fails on a missing file; the path follows
    // in double quotation marks.
    static constexpr const char* MissingPathLog = "Can't find path ";
    // Logged at info level after GetMD5FileInfoFromFile: {0} the path, {1} elapsed seconds.
    static constexpr const char* CostLogFormat = "Generate md5 from {0} cost {1} s";

    // The digest of the file's bytes as 32 lower-case hex digits. The file is streamed, never held
    // whole. Every failure, a missing file included, is raised as std::runtime_error with
    // FileErrorPrefix followed by the underlying error's message.
    static std::string GetMD5FromFile(const std::string& filePath);

    // Name, upper-case dashed digest and length of the file. A missing file is logged
    // (MissingPathLog) and then the open's own Platform::FileNotFoundException is raised unchanged,
    // as are other I/O errors. Success is logged with the time taken (CostLogFormat).
    static MD5FileInfo GetMD5FileInfoFromFile(const std::string& filePath);

    // The digest of the stream from its current position to its end, as 32 lower-case hex digits.
    // Stream errors propagate unchanged.
    static std::string GetMD5FromStream(Platform::Stream& stream);
    // The digest of `data` as 32 lower-case hex digits.
    static std::string GetMD5FromBytes(std::span<const std::uint8_t> data);

    // Exact comparisons, case included: the lower-case plain form never equals the dashed form.
    static bool CompareMD5(const std::string& sourceMD5, const MD5FileInfo& targetMD5Info) {
        return sourceMD5 == targetMD5Info.MD5;
    }
    static bool CompareMD5(const std::string& sourceMD5, const std::string& targetMD5) {
        return sourceMD5 == targetMD5;
    }
};

} // namespace Vorex
