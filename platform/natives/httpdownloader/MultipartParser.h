// platform/natives/httpdownloader/MultipartParser.h
//
// MultipartParser — a streaming reader of a multipart/byteranges body. Bytes arrive in any chunking; the body
// bytes of each part are handed on with their offset in the remote file, taken from the part's Content-Range.
// A part without a usable Content-Range is skipped, and so is one that ends at the largest int64 offset (the
// offset after its last byte would not be one). Parts may come in any order and may cover several asked
// ranges at once (servers merge neighbours): the caller places bytes by offset.
// Threads: one parser per response, used by one thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace VorexHttpDl {

// Receives `size` bytes that sit at `offset` of the remote file; false stops the parse.
using SegmentSink = std::function<bool(std::int64_t offset, const char* data, std::size_t size)>;

struct ContentRange {
    std::int64_t first = 0;
    std::int64_t last = 0;   // inclusive
    std::int64_t total = -1; // the whole file's size; -1 for "*"
};

// "bytes 10-20/300" or "bytes 10-20/*"; none for anything else (a total must lie past the range).
std::optional<ContentRange> ParseContentRange(std::string_view value);
// The boundary parameter of a "multipart/byteranges; boundary=..." type (quotes removed); none for other types.
std::optional<std::string> MultipartBoundary(std::string_view contentType);

class MultipartParser {
public:
    explicit MultipartParser(const std::string& boundary);

    // False when the sink stopped the parse or the body is malformed (an over-long header line).
    bool Feed(const char* data, std::size_t size, const SegmentSink& sink);
    // True once the closing delimiter was read.
    bool Finished() const { return m_state == State::Done; }
    // The total of the part whose bytes the sink is given now (-1 for "*" or outside a part).
    std::int64_t PartTotal() const { return m_part ? m_part->total : -1; }

private:
    enum class State { Preamble, AfterDelimiter, Headers, Body, Done };
    bool Emit(const char* data, std::size_t size, const SegmentSink& sink);

    std::string m_delimiter; // "\r\n--" + boundary
    std::string m_buffer;    // bytes not yet consumed
    State m_state = State::Preamble;
    std::optional<ContentRange> m_part; // the current part's range
    std::int64_t m_partOffset = 0;      // next offset of the current part
};

} // namespace VorexHttpDl
