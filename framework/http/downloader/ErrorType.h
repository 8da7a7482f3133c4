// framework/http/downloader/ErrorType.h
//
// ErrorType — the bits that the native downloader reports for a finished download; one download may carry
// several. The HTTP service interfaces have their own enumeration with the same values
// (Vorex::Core::Service::Http::ErrorType) and the archive extractor one with other values; values cross only
// through the explicit conversions below.
#pragma once
#include <bit>
#include <cstdint>

#include "framework/core/service/http/HttpServiceTypes.h"

namespace Vorex::Framework::Http::HttpDownloader {

enum class ErrorType : std::int32_t {
    None = 0,
    Exception = 1,         // unexpected failure in the library; retry later, report if it repeats
    IOException = 2,       // a temporary or destination file failed; repair storage, then retry
    NetError = 4,          // the mirrors failed; retry later (the manager holds such tasks back)
    CombineFile = 8,       // pieces could not be combined; retry
    MissingFile = 16,      // the mirrors lack the file or its bytes; stop until the catalogue is fixed
    HardDiskFull = 32,     // no space; free space, then retry
    CheckFail = 64,        // the bytes did not match the checksum; retry, then stop and report
    RemoveOldFile = 128,   // a folder blocks the destination; repair the folder
    RenameFinalFile = 256, // the verified file could not take its name; repair the folder
    ParamsException = 512, // bad arguments; fix the caller
};

// The highest single bit of `bits`, None for 0 (68 gives CheckFail, 5 gives NetError).
constexpr ErrorType TopPriorityOf(std::int32_t bits) {
    if (bits <= 0)
        return ErrorType::None;
    return static_cast<ErrorType>(std::int32_t{1} << (31 - std::countl_zero(static_cast<std::uint32_t>(bits))));
}

constexpr Vorex::Core::Service::Http::ErrorType ToServiceErrorType(ErrorType value) {
    return static_cast<Vorex::Core::Service::Http::ErrorType>(static_cast<std::int32_t>(value));
}

constexpr ErrorType FromServiceErrorType(Vorex::Core::Service::Http::ErrorType value) {
    return static_cast<ErrorType>(static_cast<std::int32_t>(value));
}

// The name of a single bit ("CheckFail"), "Unknown" for other values.
const char* ErrorTypeName(ErrorType value);

} // namespace Vorex::Framework::Http::HttpDownloader
