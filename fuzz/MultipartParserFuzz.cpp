// Feeds multipart/byteranges answers to the downloader's streaming parser and its two header parsers. An input is
// one chunk-size byte, the Content-Type value up to the first "\n" (also read as a Content-Range value), then the
// body. Invariants: a range that parses has 0 <= first <= last and reads back from its own text; a boundary is
// never empty; every segment the parser hands on is non-empty and has an offset that the end of does not overflow;
// and the body gives the same segments whatever its chunking (up to the point where one of the two runs stops).
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "platform/natives/httpdownloader/MultipartParser.h"

using namespace VorexHttpDl;

namespace {

struct Parsed {
    std::vector<std::pair<std::int64_t, std::string>> segments; // neighbours joined
    bool ok = true;
    bool finished = false;
};

Parsed Parse(const std::string& boundary, std::string_view body, std::size_t chunk) {
    MultipartParser parser(boundary);
    Parsed out;
    auto sink = [&](std::int64_t offset, const char* bytes, std::size_t size) {
        Vorex::Fuzz::Check(size > 0, "an empty segment");
        Vorex::Fuzz::Check(offset >= 0 && static_cast<std::uint64_t>(offset) + size <=
                                              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1,
                           "a segment past the largest offset");
        auto& s = out.segments;
        if (!s.empty() && s.back().first + static_cast<std::int64_t>(s.back().second.size()) == offset)
            s.back().second.append(bytes, size);
        else
            s.emplace_back(offset, std::string(bytes, size));
        return true;
    };
    for (std::size_t at = 0; out.ok && at < body.size(); at += chunk)
        out.ok = parser.Feed(body.data() + at, std::min(chunk, body.size() - at), sink);
    out.finished = parser.Finished();
    return out;
}

// True when `shorter`'s segments are where `longer`'s begin: every one equal but the last, which may be cut.
bool IsPrefix(const Parsed& shorter, const Parsed& longer) {
    const auto& a = shorter.segments;
    const auto& b = longer.segments;
    if (a.size() > b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].first != b[i].first)
            return false;
        if (i + 1 < a.size() ? a[i].second != b[i].second : !b[i].second.starts_with(a[i].second))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t chunk = data[0] == 0 ? 1 : data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t eol = rest.find('\n');
    const std::string_view header = rest.substr(0, eol);
    const std::string_view body = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);

    if (const auto range = ParseContentRange(header)) {
        Vorex::Fuzz::Check(0 <= range->first && range->first <= range->last, "a parsed range is out of order");
        const auto again =
            ParseContentRange("bytes " + std::to_string(range->first) + "-" + std::to_string(range->last) + "/*");
        Vorex::Fuzz::Check(again && again->first == range->first && again->last == range->last,
                           "a parsed range does not read back from its own text");
    }
    const auto boundary = MultipartBoundary(header);
    if (!boundary)
        return 0;
    Vorex::Fuzz::Check(!boundary->empty(), "an empty boundary");

    const Parsed whole = Parse(*boundary, body, body.size() + 1);
    const Parsed chunked = Parse(*boundary, body, chunk);
    if (whole.ok && chunked.ok) {
        Vorex::Fuzz::Check(whole.segments == chunked.segments, "the chunking changed the segments");
        Vorex::Fuzz::Check(whole.finished == chunked.finished, "the chunking changed the end of the body");
    } else {
        const bool prefix = whole.ok     ? IsPrefix(chunked, whole)
                            : chunked.ok ? IsPrefix(whole, chunked)
                                         : IsPrefix(whole, chunked) || IsPrefix(chunked, whole);
        Vorex::Fuzz::Check(prefix, "a stopped parse gave other segments than the full one");
    }
    return 0;
}
