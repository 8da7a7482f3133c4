// tools/content-server/ByteRanges.h
//
// ByteRanges — reads an HTTP `Range` header and resolves it against a file size.
// The content server answers ranges itself with these, so that open ends, suffixes longer than the file and
// ranges past the end come out as the HTTP rules say (clamped, or 416), whatever the HTTP library does.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace Vorex::Tools {

// One resolved range: always inside the file, never empty.
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t length = 0;

    std::uint64_t Last() const { return first + length - 1; }
    bool operator==(const ByteRange&) const = default;
};

enum class RangeResult {
    // No header, a unit other than bytes, or a malformed header: serve the whole file (200).
    Whole,
    // At least one range lies in the file: `ranges` holds those, in the order asked (206).
    Partial,
    // Every range lies past the end of the file (or the file is empty): 416 with "bytes */size".
    Unsatisfiable,
};

struct ResolvedRanges {
    RangeResult result = RangeResult::Whole;
    std::vector<ByteRange> ranges;
};

// Resolves `header` (the value of a `Range` header, e.g. "bytes=0-99,-10") against `size` bytes.
// "a-b" ends at min(b, size-1); "a-" runs to the end; "-n" is the last min(n, size) bytes. Ranges past the end
// are dropped; overlapping ranges are kept as asked. Numbers too large for 64 bits saturate.
ResolvedRanges ResolveRanges(std::string_view header, std::uint64_t size);

} // namespace Vorex::Tools
