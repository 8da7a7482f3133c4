// Mirror rotation, the time query, and the forms of a URL that may reach a log.
#include "platform/natives/httpdownloader/UrlTools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

using namespace VorexHttpDl;

namespace {

// Takes the calendar values as people write them; tm counts years from 1900 and months from 0,
// hence the two subtractions. timegm reads the fields as UTC, so the expected texts hold in
// whatever time zone the tests run.
std::time_t Utc(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // The last second of the minute: the expected values carry the minute unchanged, so seconds
    // must be dropped, not rounded up.
    tm.tm_sec = 59;
    return timegm(&tm);
}

struct UrlCase {
    const char* name;
    const char* url;
    const char* redacted;
    const char* origin;
};

void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << c.name;
}

const UrlCase kUrlCases[] = {
    {"Plain", "http://host/a/b.bin", "http://host/a/b.bin", "http://host"},
    {"QueryAndFragment", "https://host:8443/a.bin?token=secret&x=1#part", "https://host:8443/a.bin",
     "https://host:8443"},
    {"UserInfo", "http://user:pw@host/a.bin", "http://host/a.bin", "http://host"},
    {"UserInfoHoldingAt", "http://us@er:p@ss@host:81/a.bin?q", "http://host:81/a.bin", "http://host:81"},
    {"AtInThePathIsNoUserInfo", "http://host/a@b.bin?k=v", "http://host/a@b.bin", "http://host"},
    {"AtInTheQueryIsNoUserInfo", "http://host/a.bin?mail=a@b", "http://host/a.bin", "http://host"},
    {"QueryRightAfterTheHost", "http://user@host?q=1", "http://host", "http://host"},
    {"FragmentRightAfterTheHost", "http://host#f", "http://host", "http://host"},
    {"OriginInLowerCase", "HTTPS://User@Mirror.EXAMPLE:443/Path/A.bin", "HTTPS://Mirror.EXAMPLE:443/Path/A.bin",
     "https://mirror.example:443"},
    {"NoScheme", "user@host/p?q", "host/p", "host"},
    {"Empty", "", "", ""},
};

class Url : public ::testing::TestWithParam<UrlCase> {};

TEST_P(Url, LosesQueryAndUserInformationForLogsAndKeepsItsOrigin) {
    const auto& c = GetParam();
    EXPECT_EQ(RedactUrl(c.url), c.redacted);
    EXPECT_EQ(OriginOf(c.url), c.origin);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Urls, Url, ::testing::ValuesIn(kUrlCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The numbers are joined without padding or separators: 2024, 3, 5, 7, 9 gives 20243579, and
// midnight adds a single 0 each for hour and minute.
TEST(TimeQuery, IsTheUtcMinuteWithoutLeadingZeros) {
    EXPECT_EQ(TimeQueryValue(Utc(2024, 3, 5, 7, 9)), "Time=20243579");
    EXPECT_EQ(TimeQueryValue(Utc(2024, 12, 25, 23, 59)), "Time=202412252359");
    EXPECT_EQ(TimeQueryValue(Utc(2031, 1, 1, 0, 0)), "Time=20311100");

    const auto now = Utc(2024, 3, 5, 7, 9);
    // A question mark after the hash belongs to the fragment, so it neither counts as a query nor
    // moves the insertion point.
    struct Case {
        const char* name;
        const char* url;
        const char* expected;
    } cases[] = {
        {"no query", "http://h/a.bin", "http://h/a.bin?Time=20243579"},
        {"a query", "http://h/a.bin?x=1", "http://h/a.bin?x=1&Time=20243579"},
        {"a fragment stays last", "http://h/a.bin#f", "http://h/a.bin?Time=20243579#f"},
        {"query and fragment", "http://h/a.bin?x=1#f?y", "http://h/a.bin?x=1&Time=20243579#f?y"},
        {"user information kept", "http://u:p@h/a.bin", "http://u:p@h/a.bin?Time=20243579"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppendTimeQuery(c.url, now), c.expected) << c.name;
}

TEST(MirrorRotation, EveryUrlPlainThenEveryUrlWithTheTimeQueryThenOverAgain) {
    const auto now = Utc(2024, 3, 5, 7, 9);
    const std::vector<std::string> urls = {"http://a/f", "http://b/f?k=1", "http://c/f"};
    // With three URLs a round has six entries: attempt 4 is URL 4 % 3 = 1, with the time query
    // because 4 / 3 = 1 is odd.
    const std::vector<std::string> round = {"http://a/f",
                                            "http://b/f?k=1",
                                            "http://c/f",
                                            "http://a/f?Time=20243579",
                                            "http://b/f?k=1&Time=20243579",
                                            "http://c/f?Time=20243579"};
    for (std::size_t i = 0; i < 3 * round.size(); ++i)
        EXPECT_EQ(RotatedUrl(urls, i, now), round[i % round.size()]) << i;
    EXPECT_EQ(RotatedUrl({"http://only/f"}, 1, now), "http://only/f?Time=20243579");
    // A single URL has a round of two, and SIZE_MAX is odd, so the largest attempt lands on the
    // entry with the query.
    EXPECT_EQ(RotatedUrl({"http://only/f"}, SIZE_MAX, now), "http://only/f?Time=20243579");
    EXPECT_EQ(RotatedUrl({}, 0, now), "");
    EXPECT_EQ(RotatedUrl({}, 5, now), "");
}

} // namespace
