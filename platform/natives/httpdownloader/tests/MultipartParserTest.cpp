// The multipart/byteranges reader and the two header parsers it rests on.
#include "platform/natives/httpdownloader/MultipartParser.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace VorexHttpDl;

namespace {

using Segments = std::vector<std::pair<std::int64_t, std::string>>; // offset, bytes

// Feeds `body` in chunks of `chunk` bytes (0: at once); neighbouring segments are joined, so the result does not
// depend on the chunking.
struct Parsed {
    // Kept in the order the sink received them, not sorted by offset, so a test can also check the
    // order of the parts.
    Segments segments;
    // Starts true because an empty body never reaches Feed and must still count as parsed without
    // an error.
    bool ok = true;
    bool finished = false;
};

// The parser lives only for this call, so a body must be given whole, and each chunk size starts
// from a fresh state.
Parsed Parse(const std::string& boundary, const std::string& body, std::size_t chunk = 0) {
    MultipartParser parser(boundary);
    Parsed out;
    auto sink = [&](std::int64_t offset, const char* data, std::size_t size) {
        auto& s = out.segments;
        // Only the last segment can grow. With "ab" held at 10, bytes at offset 12 are appended,
        // while bytes at 100, or at 0 after a part at 50, open a new segment.
        if (!s.empty() && s.back().first + static_cast<std::int64_t>(s.back().second.size()) == offset)
            s.back().second.append(data, size);
        else
            s.emplace_back(offset, std::string(data, size));
        // True asks the parser to go on; a sink that returns false ends the parse.
        return true;
    };
    // With an empty body and chunk 0 the step is 0, which is harmless since the loop below then
    // never runs.
    std::size_t step = chunk ? chunk : body.size();
    // The last chunk is cut to what is left: 10 bytes in chunks of 7 are fed as 7 and 3. The first
    // refused chunk ends the feeding.
    for (std::size_t at = 0; out.ok && at < body.size(); at += step)
        out.ok = parser.Feed(body.data() + at, std::min(step, body.size() - at), sink);
    out.finished = parser.Finished();
    return out;
}

// An empty contentRange leaves that header out altogether. The line break after the bytes belongs
// to the delimiter that follows, not to the part, so parts can be joined directly and closed with
// "--boundary--".
std::string Part(const std::string& boundary, const std::string& contentRange, const std::string& bytes) {
    return "--" + boundary + "\r\nContent-Type: application/octet-stream\r\n" +
           (contentRange.empty() ? "" : "Content-Range: " + contentRange + "\r\n") + "\r\n" + bytes + "\r\n";
}

struct BodyCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of letters
    // and digits only.
    const char* name;
    std::string body;
    Segments expected;
    // Whether the closing delimiter was seen. It is separate from the bytes: a part can be
    // delivered in full while this is still false.
    bool finished;
};

// GoogleTest finds this by its name and argument types, and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const BodyCase& c, std::ostream* os) {
    *os << c.name;
}

// Must stay above the table below: both are built at run time in the order they are defined, and
// the table's bodies are assembled from this string.
const std::string kB = "3d6b6a416f9b5";

// Expected segments hold only bytes within the announced range: "bytes 0-1/9" followed by "abcdef"
// gives "ab". The lookalike body is 2 + 2 + 4 bytes twice, 16 in all, matching "bytes 0-15/16", so
// none of it may be taken for a delimiter.
const BodyCase kBodyCases[] = {
    {"TwoParts",
     Part(kB, "bytes 10-12/200", "abc") + Part(kB, "bytes 100-101/200", "de") + "--" + kB + "--\r\n",
     {{10, "abc"}, {100, "de"}},
     true},
    {"PreambleAndLeadingCrlf",
     "ignored preamble\r\n" + Part(kB, "bytes 0-1/2", "xy") + "--" + kB + "--",
     {{0, "xy"}},
     true},
    {"PartsInAnyOrder",
     Part(kB, "bytes 50-53/60", "5053") + Part(kB, "bytes 0-3/60", "0003") + "--" + kB + "--",
     {{50, "5053"}, {0, "0003"}},
     true},
    {"HeaderNamesAndUnitInAnyCase",
     "--" + kB + "\r\ncontent-RANGE:  BYTES 7-8/* \r\n\r\nhi\r\n--" + kB + "--",
     {{7, "hi"}},
     true},
    {"TransportPaddingAfterTheDelimiter",
     "--" + kB + "  \t\r\nContent-Range: bytes 0-0/1\r\n\r\nz\r\n--" + kB + "--",
     {{0, "z"}},
     true},
    {"PartWithoutContentRangeIsSkipped",
     Part(kB, "", "lost") + Part(kB, "bytes 4-5/6", "ok") + "--" + kB + "--",
     {{4, "ok"}},
     true},
    {"PartWithABadContentRangeIsSkipped",
     Part(kB, "bytes 9-2/10", "bad") + Part(kB, "bytes 0-0/10", "g") + "--" + kB + "--",
     {{0, "g"}},
     true},
    {"PartEndingAtTheLargestOffsetIsSkipped", // its end (last + 1) is past what a 64-bit offset holds
     Part(kB, "bytes 9223372036854775806-9223372036854775807/*", "ab") + Part(kB, "bytes 0-0/1", "g") + "--" + kB +
         "--",
     {{0, "g"}},
     true},
    {"BytesBeyondTheAnnouncedRangeAreDropped", Part(kB, "bytes 0-1/9", "abcdef") + "--" + kB + "--", {{0, "ab"}}, true},
    {"DelimiterLookalikesInsideTheBody",
     Part(kB, "bytes 0-15/16", "\r\n--3d6b\r\n--" + kB.substr(0, 4)) + "--" + kB + "--",
     {{0, "\r\n--3d6b\r\n--3d6b"}},
     true},
    {"NoClosingDelimiterYet", Part(kB, "bytes 0-3/4", "full") + "--" + kB, {{0, "full"}}, false},
    {"WrongBoundaryGivesNothing", Part("other", "bytes 0-3/4", "full") + "--other--", {}, false},
    {"EmptyBody", "", {}, false},
};

class MultipartBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(MultipartBody, GivesEachPartAtItsOffsetWhateverTheChunking) {
    const auto& c = GetParam();
    // 0 feeds the body at once; 1 splits it between every two bytes, so also inside line breaks
    // and delimiters. A line break, two dashes and this boundary make 17 bytes, which chunks of 7
    // spread over at least three calls.
    for (std::size_t chunk : {0, 1, 2, 7, 64}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        auto parsed = Parse(kB, c.body, chunk);
        // Holds for every row: a skipped part, a foreign boundary or a missing end is not a parse
        // error.
        EXPECT_TRUE(parsed.ok);
        EXPECT_EQ(parsed.segments, c.expected);
        EXPECT_EQ(parsed.finished, c.finished);
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, MultipartBody, ::testing::ValuesIn(kBodyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MultipartParser, TruncatedBodyGivesOnlyBytesThatArrivedAndNeverFinishes) {
    const std::string bytes = "0123456789abcdefghij";
    const std::string whole = Part(kB, "bytes 100-119/200", bytes) + "--" + kB + "--";
    // The text occurs first in the part's body, as neither the boundary nor the headers contain
    // it.
    const std::size_t bodyStart = whole.find(bytes);
    // The longest prefix tried is three bytes short of the whole, so it lacks both closing dashes
    // and the boundary's last character.
    for (std::size_t cut = 0; cut < whole.size() - 2; ++cut) {
        auto parsed = Parse(kB, whole.substr(0, cut), 3);
        ASSERT_TRUE(parsed.ok) << cut;
        EXPECT_FALSE(parsed.finished) << cut;
        ASSERT_LE(parsed.segments.size(), 1u) << cut;
        if (parsed.segments.empty())
            continue;
        const auto& [offset, got] = parsed.segments[0];
        EXPECT_EQ(offset, 100) << cut;
        EXPECT_EQ(got, bytes.substr(0, got.size())) << cut; // a prefix of the part, never a delimiter byte
        // With a cut five bytes into the part's body, at most five bytes may have been given out.
        EXPECT_LE(bodyStart + got.size(), cut) << cut;
    }
}

TEST(MultipartParser, OverlongHeaderLineOrAStoppingSinkEndsTheParse) {
    // The header line has no end, so it can only be refused for its length.
    auto overlong = "--" + kB + "\r\nX-Padding: " + std::string(9000, 'p');
    EXPECT_FALSE(Parse(kB, overlong).ok);
    // No single chunk is too long here, so the length must be counted across calls to Feed.
    EXPECT_FALSE(Parse(kB, overlong, 1000).ok);
    // Padding after a delimiter is allowed, but it falls under a length limit as well.
    auto longDelimiterLine = "--" + kB + std::string(9000, ' ');
    EXPECT_FALSE(Parse(kB, longDelimiterLine).ok);

    MultipartParser parser(kB);
    int calls = 0;
    // Both parts and the closing delimiter arrive in one Feed call, so a parser that ignored the
    // sink's answer would call it again and finish.
    auto body = Part(kB, "bytes 0-2/6", "abc") + Part(kB, "bytes 3-5/6", "def") + "--" + kB + "--";
    EXPECT_FALSE(parser.Feed(body.data(), body.size(), [&](std::int64_t, const char*, std::size_t) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(parser.Finished());
}

struct RangeCase {
    const char* name;
    const char* value;
    // First and last offset, both inclusive; nullopt when the value must be refused. The total is
    // checked in a test of its own.
    std::optional<std::pair<std::int64_t, std::int64_t>> expected;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

// A last offset of INT64_MAX is accepted here although the multipart reader skips such a part: the
// value itself fits, only its exclusive end does not.
const RangeCase kRangeCases[] = {
    {"Plain", "bytes 0-9/100", std::pair<std::int64_t, std::int64_t>{0, 9}},
    {"UnknownLength", "bytes 10-20/*", std::pair<std::int64_t, std::int64_t>{10, 20}},
    {"OneByte", "bytes 5-5/6", std::pair<std::int64_t, std::int64_t>{5, 5}},
    {"SpacesAndCase", "  Bytes  3 - 4 /10 ", std::pair<std::int64_t, std::int64_t>{3, 4}},
    {"LargestOffsets", "bytes 9223372036854775806-9223372036854775807/*",
     std::pair<std::int64_t, std::int64_t>{INT64_MAX - 1, INT64_MAX}},
    {"LastPastInt64", "bytes 0-9223372036854775808/*", std::nullopt},
    {"FirstPastInt64", "bytes 9223372036854775808-9223372036854775809/*", std::nullopt},
    {"FarPastInt64", "bytes 0-99999999999999999999999/*", std::nullopt},
    {"LastBeforeFirst", "bytes 9-2/10", std::nullopt},
    {"NegativeFirst", "bytes -5-9/10", std::nullopt},
    {"SuffixForm", "bytes -5/10", std::nullopt},
    {"Unsatisfied", "bytes */100", std::nullopt},
    {"NoLength", "bytes 0-9", std::nullopt},
    {"SlashBeforeDash", "bytes 0/10-9", std::nullopt},
    {"PlusSign", "bytes +1-2/3", std::nullopt},
    {"OtherUnit", "items 0-9/10", std::nullopt},
    {"Empty", "", std::nullopt},
};

class ContentRangeValue : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ContentRangeValue, ParsesOnlyAWellFormedRange) {
    const auto& c = GetParam();
    auto range = ParseContentRange(c.value);
    // Must be an ASSERT: it ends the test on a mismatch, so the expected pair is read below only
    // when it exists.
    ASSERT_EQ(range.has_value(), c.expected.has_value());
    if (range) {
        EXPECT_EQ(range->first, c.expected->first);
        EXPECT_EQ(range->last, c.expected->second);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ContentRangeValue, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The total after the slash tells which file the range is of; one that does not lie past the range is no total.
TEST(ContentRangeTotal, IsKeptAndMustLiePastTheRange) {
    // The second value is the expected total, with -1 for an unknown length ("*"). nullopt means
    // the whole value is refused, not just its total: for "bytes 0-9" a total of 10 is the
    // smallest accepted, and 9 is refused.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"bytes 0-9/100", 100},
        {"bytes 10-20/*", -1},
        {"bytes 0-9/10", 10},
        {"bytes 0-9/ 10 ", 10},
        {"bytes 0-9/9", std::nullopt},
        {"bytes 0-9/", std::nullopt},
        {"bytes 0-9/abc", std::nullopt},
        {"bytes 0-9/-1", std::nullopt},
        {"bytes 0-9/99999999999999999999", std::nullopt},
    };
    for (const auto& [value, total] : cases) {
        auto range = ParseContentRange(value);
        ASSERT_EQ(range.has_value(), total.has_value()) << value;
        if (range) {
            EXPECT_EQ(range->total, *total) << value;
        }
    }
}

TEST(MultipartBoundary, FromTheContentType) {
    struct Case {
        const char* name;
        const char* contentType;
        // The boundary without its quotes, keeping a space inside them but not one that trails an
        // unquoted value; nullopt for another type or an absent or empty boundary.
        std::optional<std::string> expected;
    } cases[] = {
        {"plain", "multipart/byteranges; boundary=abc", "abc"},
        {"quoted with a space", "multipart/byteranges; boundary=\"a b\"", "a b"},
        {"quoted simple", "multipart/byteranges; boundary=\"xyz\"", "xyz"},
        {"case of type and name", "Multipart/ByteRanges; BOUNDARY=Q", "Q"},
        {"other parameters around", "multipart/byteranges; charset=x; boundary=b1 ; q=1", "b1"},
        {"missing boundary", "multipart/byteranges", std::nullopt},
        {"empty boundary", "multipart/byteranges; boundary=", std::nullopt},
        {"empty quoted boundary", "multipart/byteranges; boundary=\"\"", std::nullopt},
        {"other type", "text/html; boundary=abc", std::nullopt},
        {"other multipart", "multipart/form-data; boundary=abc", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MultipartBoundary(c.contentType), c.expected) << c.name;
}

} // namespace
