#include "platform/net/FtpClient.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/testing/Loopback.h"

namespace Platform {
namespace {

std::string UnusedServer() {
    return "ftp://127.0.0.1:" + std::to_string(Vorex::Testing::UnusedLoopbackPort());
}

TEST(FtpClientTest, AFailureNamesTheProxyWithoutCredentials) {
    // A proxy scheme libcurl refuses: its error text quotes the proxy address as given.
    NetProxy proxy;
    proxy.address = "bogus://proxy-user:proxy-pw@127.0.0.1:1";
    FtpClient ftp(FtpLogin{UnusedServer(), "login-user", "login-pw", proxy});
    FtpResult result = ftp.Command("MKD a");
    ASSERT_EQ(result.outcome, FtpOutcome::Failed);
    EXPECT_NE(result.error.find("bogus://127.0.0.1:1"), std::string::npos) << result.error;
    for (const char* secret : {"proxy-user", "proxy-pw", "login-user", "login-pw"})
        EXPECT_EQ(result.error.find(secret), std::string::npos) << result.error;
}

TEST(FtpClientTest, RefusesLineBreaksBeforeConnecting) {
    FtpClient ftp(FtpLogin{UnusedServer(), "anonymous", "@anonymous", std::nullopt});
    EXPECT_THROW(ftp.Command("MKD a\r\nDELE b"), std::invalid_argument);
    std::vector<std::uint8_t> bytes;
    EXPECT_THROW(ftp.Retrieve("a\nb", bytes), std::invalid_argument);
    // Without a line break the same client does try, and finds nobody listening.
    EXPECT_EQ(ftp.Command("MKD a").outcome, FtpOutcome::Failed);
}

} // namespace
} // namespace Platform
