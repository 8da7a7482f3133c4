#include "framework/core/utility/UriUtil.h"

#include <gtest/gtest.h>

using Vorex::Core::UriUtil;

TEST(UriUtil, CombineUriJoinsWithOneSlashAndTurnsBackslashes) {
    EXPECT_EQ(UriUtil::CombineUri({"base/", "/a/", "\\b"}), "base/a/b");
    EXPECT_EQ(UriUtil::CombineUri({"http://host:80//", "", "\\\\dir\\", "file.txt"}), "http://host:80/dir/file.txt");
    EXPECT_EQ(UriUtil::CombineUri({"c:\\x"}), "c:/x");
    EXPECT_EQ(UriUtil::CombineUri({"", ""}), "");
    EXPECT_EQ(UriUtil::CombineUri(std::span<const std::string>()), "");
    const std::vector<std::string> parts{"", "first//", "", "second"};
    EXPECT_EQ(UriUtil::CombineUri(parts), "first/second");
}
