/*
 * Splits a multipart/byteranges body, fed in pieces of whatever size, into writes at file offsets.
 * Feed collects input in a buffer and moves through the states preamble, after a delimiter,
 * headers and body, coming back to the delimiter state for each part. A part's Content-Range
 * header sets the offset at which Emit starts passing its bytes to the sink. Whatever cannot be
 * judged yet stays in the buffer for the next Feed. Feed returns false when the sink refuses data
 * or a line grows too long.
 */
#include "platform/natives/httpdownloader/MultipartParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>

namespace VorexHttpDl {
namespace {

// Bounds how much is buffered while waiting for a line end that may never come.
constexpr std::size_t kMaxLine = 8192;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool ParseInt(std::string_view s, std::int64_t& out) {
    s = Trim(s);
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be digits: "12x", a negative number and one too large for int64 all
    // fail.
    return ec == std::errc() && ptr == s.data() + s.size() && out >= 0;
}

} // namespace

// "bytes 0-99/1000" gives first 0, last 99 and total 1000. Both ends are inclusive, so that is 100
// bytes.
std::optional<ContentRange> ParseContentRange(std::string_view value) {
    value = Trim(value);
    if (!StartsWithNoCase(value, "bytes"))
        return std::nullopt;
    value = Trim(value.substr(5));
    auto dash = value.find('-');
    auto slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
        return std::nullopt;
    ContentRange range;
    if (!ParseInt(value.substr(0, dash), range.first) ||
        !ParseInt(value.substr(dash + 1, slash - dash - 1), range.last) || range.last < range.first)
        return std::nullopt;
    auto total = Trim(value.substr(slash + 1));
    // With "*" the total keeps its initial value. A known total must lie beyond the last byte, so
    // "0-99/99" is refused.
    if (total != "*" && (!ParseInt(total, range.total) || range.total <= range.last))
        return std::nullopt;
    return range;
}

std::optional<std::string> MultipartBoundary(std::string_view contentType) {
    contentType = Trim(contentType);
    if (!StartsWithNoCase(contentType, "multipart/byteranges"))
        return std::nullopt;
    std::size_t pos = 0;
    while ((pos = contentType.find(';', pos)) != std::string_view::npos) {
        auto param = Trim(contentType.substr(pos + 1));
        // Steps past this semicolon, or the search would find it again for ever.
        pos += 1;
        if (!StartsWithNoCase(param, "boundary="))
            continue;
        auto value = param.substr(9);
        // The parameter still runs to the end of the header, so anything from the next semicolon
        // on is cut off.
        value = value.substr(0, value.find(';'));
        value = Trim(value);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.empty())
            return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

// The first delimiter may open the body without the CRLF that precedes later ones: start as if one came.
MultipartParser::MultipartParser(const std::string& boundary) : m_delimiter("\r\n--" + boundary), m_buffer("\r\n") {}

bool MultipartParser::Emit(const char* data, std::size_t size, const SegmentSink& sink) {
    if (!m_part || size == 0 || m_partOffset > m_part->last) // extra bytes beyond the announced range are ignored
        return true;
    // last < INT64_MAX (see the headers below), so last + 1 and every offset up to it are int64 values.
    auto room = static_cast<std::uint64_t>(m_part->last - m_partOffset) + 1;
    // For a part 0-99 that stands at offset 90, 20 more bytes leave room for 10: those go to the
    // sink, the offset becomes 100 and the rest is dropped.
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, room));
    std::int64_t offset = m_partOffset;
    m_partOffset += static_cast<std::int64_t>(n);
    return sink(offset, data, n);
}

bool MultipartParser::Feed(const char* data, std::size_t size, const SegmentSink& sink) {
    m_buffer.append(data, size);
    // Consumed bytes are only counted here and erased once at the end, so the views into the
    // buffer stay valid throughout the loop.
    std::size_t pos = 0; // consumed bytes of m_buffer
    bool ok = true;
    while (ok && m_state != State::Done) {
        std::string_view rest(m_buffer.data() + pos, m_buffer.size() - pos);
        if (m_state == State::Preamble || m_state == State::Body) {
            // With boundary "abc" the delimiter has 7 characters, so when none is found the last 6
            // bytes are held back: the next piece may complete it.
            auto found = rest.find(m_delimiter);
            if (found == std::string_view::npos) {
                // keep what could still be the start of a delimiter
                std::size_t keep = std::min(rest.size(), m_delimiter.size() - 1);
                if (m_state == State::Body)
                    ok = Emit(rest.data(), rest.size() - keep, sink);
                pos += rest.size() - keep;
                break;
            }
            // The CRLF before the dashes belongs to the delimiter, so it is not passed on as file
            // data.
            if (m_state == State::Body)
                ok = Emit(rest.data(), found, sink);
            pos += found + m_delimiter.size();
            m_state = State::AfterDelimiter;
        } else if (m_state == State::AfterDelimiter) {
            // Two bytes are needed to tell the closing "--" from the start of another part.
            if (rest.size() < 2)
                break;
            if (rest.substr(0, 2) == "--") {
                m_state = State::Done;
                pos += 2;
                break;
            }
            auto eol = rest.find("\r\n"); // transport padding may precede the line end
            if (eol == std::string_view::npos) {
                // An unfinished line waits for more input, but fails once 8192 bytes have gathered
                // without an end.
                ok = rest.size() < kMaxLine;
                break;
            }
            pos += eol + 2;
            // The previous part's range must not carry over: a part without a usable Content-Range
            // has none, and Emit skips its bytes.
            m_part.reset();
            m_state = State::Headers;
        } else { // Headers
            auto eol = rest.find("\r\n");
            if (eol == std::string_view::npos) {
                ok = rest.size() < kMaxLine;
                break;
            }
            auto line = rest.substr(0, eol);
            pos += eol + 2;
            // The empty line ends the headers; the bytes after it are the part's data.
            if (line.empty()) {
                m_state = State::Body;
                if (m_part)
                    m_partOffset = m_part->first;
            } else if (StartsWithNoCase(line, "content-range:")) {
                m_part = ParseContentRange(line.substr(14));
                if (m_part && m_part->last == INT64_MAX)
                    m_part.reset(); // its end, last + 1, is no offset: a bad part, skipped
            }
        }
    }
    // The unconsumed tail is moved to the front and looked at again with the next piece.
    m_buffer.erase(0, pos);
    return ok;
}

} // namespace VorexHttpDl
