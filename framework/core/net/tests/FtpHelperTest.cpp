#include "framework/core/net/FtpHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/base/TextFormat.h"
#include "framework/core/net/WebException.h"
#include "framework/core/net/tests/FtpTestServer.h"
#include "platform/log/Log.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/TempFolder.h"

using Platform::LogCapture;
using Platform::LogLevel;
using Vorex::Core::FormatNumbered;
using Vorex::Framework::FtpFileInfo;
using Vorex::Framework::FtpHelper;
using Vorex::Framework::WebException;
using Vorex::Testing::ToBytes;
using VorexTest::FtpTestServer;
using Bytes = std::vector<std::uint8_t>;

namespace {

const FtpFileInfo* FindEntry(const std::vector<FtpFileInfo>& entries, const std::string& name) {
    for (auto& e : entries)
        if (e.Name == name)
            return &e;
    return nullptr;
}

// One server for the suite (starting it takes a few hundred milliseconds); each test gets an empty folder, an
// empty command log and a fresh helper.
class FtpHelperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<FtpTestServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        ASSERT_NE(s_server->Port(), 0);
        s_server->ClearRoot();
        s_server->ClearCommands();
        // A folder of this run's own: test programs of other builds run at the same time on one machine.
        m_local = m_temp.Path();
        m_ftp = std::make_unique<FtpHelper>(s_server->Uri());
    }
    void TearDown() override { m_ftp.reset(); }

    FtpTestServer& Server() { return *s_server; }
    std::string Local(const std::string& name) const { return (m_local / name).string(); }

    static inline std::unique_ptr<FtpTestServer> s_server;
    Vorex::Testing::TempFolder m_temp;
    std::filesystem::path m_local;
    std::unique_ptr<FtpHelper> m_ftp;
};

} // namespace

TEST(FtpFileInfoTest, ConvertsMsDosListingLines) {
    FtpHelper ftp("ftp://127.0.0.1:1");
    auto folder = ftp.ConvertToFtpFileInfo("01-15-24  10:30AM       <DIR>          My   Folder  ");
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->Name, "My Folder");
    EXPECT_TRUE(folder->IsDirectory);
    EXPECT_EQ(folder->CreateTime, "01-15-24 10:30AM");
    EXPECT_EQ(folder->Size, -1);
    EXPECT_FALSE(folder->DirectoryList.has_value());

    auto file = ftp.ConvertToFtpFileInfo("01-15-24  10:31AM                 1234 a.txt");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->Name, "a.txt");
    EXPECT_FALSE(file->IsDirectory);
    EXPECT_EQ(file->Size, 1234);

    EXPECT_FALSE(ftp.ConvertToFtpFileInfo("01-15-24  10:31AM  1234").has_value());
    // A Unix-style line has no number where the size belongs: an error for the caller, not a skipped line.
    EXPECT_THROW(ftp.ConvertToFtpFileInfo("-rw-r--r--   1 root     root         6 Jan 01 10:00 a.txt"),
                 std::invalid_argument);
}

TEST_F(FtpHelperTest, ListsNamesAndDetailsOfSubfoldersToo) {
    Server().PutFile("a.txt", "hello");
    Server().PutFile("My Folder/inner/deep.bin", std::string(300, 'x'));
    Server().PutFile("My Folder/b.txt", "");

    auto names = m_ftp->GetAllFtpListDirectory();
    EXPECT_EQ(names, (std::vector<std::string>{"My Folder", "a.txt"}));

    LogCapture log;
    auto entries = m_ftp->GetAllFtpListDirectoryDetails();
    ASSERT_EQ(entries.size(), 2u);
    const FtpFileInfo* file = FindEntry(entries, "a.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size, 5);
    EXPECT_FALSE(file->DirectoryList.has_value());
    const FtpFileInfo* folder = FindEntry(entries, "My Folder");
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(folder->IsDirectory);
    ASSERT_TRUE(folder->DirectoryList.has_value());
    const FtpFileInfo* inner = FindEntry(*folder->DirectoryList, "inner");
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(inner->DirectoryList.has_value());
    ASSERT_EQ(inner->DirectoryList->size(), 1u);
    EXPECT_EQ(inner->DirectoryList->front().Size, 300);
    EXPECT_TRUE(log.HasContaining(LogLevel::Info, "a.txt"));

    auto flat = m_ftp->GetAllFtpListDirectoryDetails("My Folder", false);
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_FALSE(FindEntry(flat, "inner")->DirectoryList.has_value());
}

TEST_F(FtpHelperTest, ListingAMissingFolderLogsAndReturnsNothing) {
    LogCapture log;
    EXPECT_TRUE(m_ftp->GetAllFtpListDirectoryDetails("nowhere").empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_THROW(m_ftp->GetAllFtpListDirectory("nowhere/"), WebException);
}

TEST_F(FtpHelperTest, ExistsForFilesAndFolders) {
    Server().PutFile("dir/sub/f.txt", "1");
    EXPECT_TRUE(m_ftp->ExistsRemotePath(""));
    EXPECT_TRUE(Server().Commands().empty()); // answered without the server
    EXPECT_TRUE(m_ftp->ExistsRemotePath("dir/sub/f.txt"));
    EXPECT_TRUE(m_ftp->ExistsRemotePath("dir/sub"));
    EXPECT_TRUE(m_ftp->ExistsRemotePath("dir/sub/"));
    EXPECT_TRUE(m_ftp->ExistsRemotePath("dir"));
    EXPECT_FALSE(m_ftp->ExistsRemotePath("dir/sub/g.txt"));
    EXPECT_FALSE(m_ftp->ExistsRemotePath("nowhere/f.txt"));
}

TEST_F(FtpHelperTest, MakesAndRemovesFolders) {
    EXPECT_TRUE(m_ftp->MakeDirectory("made"));
    EXPECT_TRUE(std::filesystem::is_directory(Server().Root() / "made"));
    EXPECT_FALSE(m_ftp->MakeDirectory("made")); // exists already

    Server().ClearCommands();
    EXPECT_FALSE(m_ftp->TryRemoveDirectory(""));
    EXPECT_FALSE(m_ftp->TryRemoveDirectory("missing"));
    EXPECT_TRUE(Server().Commands("RMD").empty());

    EXPECT_TRUE(m_ftp->TryRemoveDirectory("made"));
    EXPECT_EQ(Server().Commands("RMD"), std::vector<std::string>{"RMD made"});
    EXPECT_FALSE(std::filesystem::exists(Server().Root() / "made"));

    // The server refuses to remove a folder that is not empty: logged, false.
    Server().PutFile("full/f.txt", "1");
    LogCapture log;
    EXPECT_FALSE(m_ftp->TryRemoveDirectory("full"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(std::filesystem::exists(Server().Root() / "full/f.txt"));
}

TEST_F(FtpHelperTest, DeletesOnlyFilesThatExist) {
    Server().PutFile("d/f.txt", "1");
    EXPECT_FALSE(m_ftp->TryDeleteFile("d/none.txt"));
    EXPECT_FALSE(m_ftp->TryDeleteFile(""));
    EXPECT_TRUE(Server().Commands("DELE").empty());
    EXPECT_TRUE(m_ftp->TryDeleteFile("d/f.txt"));
    EXPECT_EQ(Server().Commands("DELE"), std::vector<std::string>{"DELE d/f.txt"});
    EXPECT_FALSE(std::filesystem::exists(Server().Root() / "d/f.txt"));
}

TEST_F(FtpHelperTest, UploadMakesEachMissingFolderThenStores) {
    Bytes data(150000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    m_ftp->UploadFile(data, "a/b/c.txt");
    std::vector<std::string> sent;
    for (auto& c : Server().Commands())
        if (c.rfind("MKD", 0) == 0 || c.rfind("STOR", 0) == 0)
            sent.push_back(c);
    EXPECT_EQ(sent, (std::vector<std::string>{"MKD a", "MKD a/b", "STOR a/b/c.txt"}));
    EXPECT_EQ(Server().ReadFile("a/b/c.txt"), std::string(data.begin(), data.end()));
}

TEST_F(FtpHelperTest, UploadWithoutOverrideKeepsTheRemoteFile) {
    Server().PutFile("keep.txt", "old");
    LogCapture log;
    m_ftp->UploadFile(ToBytes("new"), "keep.txt", false);
    EXPECT_TRUE(log.Has(LogLevel::Warning, FtpHelper::kRemoteFileExistsWarning));
    EXPECT_TRUE(Server().Commands("STOR").empty());
    EXPECT_EQ(Server().ReadFile("keep.txt"), "old");

    m_ftp->UploadFile(ToBytes("new"), "keep.txt", true);
    EXPECT_EQ(Server().ReadFile("keep.txt"), "new");
}

TEST_F(FtpHelperTest, UploadsLocalFiles) {
    LogCapture log;
    m_ftp->UploadFile(Local("absent.txt"), "x.txt");
    EXPECT_TRUE(log.Has(LogLevel::Error, FormatNumbered(FtpHelper::kLocalFileMissingError, {Local("absent.txt")})));
    EXPECT_TRUE(Server().Commands("STOR").empty());

    std::ofstream(Local("one.txt")) << "one";
    std::ofstream(Local("two.txt")) << "two";
    m_ftp->UploadFile(Local("one.txt"), "up/one.txt");
    EXPECT_EQ(Server().ReadFile("up/one.txt"), "one");

    // A rooted local path stands alone under the remote root; the server keeps it below its own root.
    m_ftp->UploadFiles(std::vector<std::string>{Local("one.txt"), Local("two.txt")}, "ignored");
    EXPECT_EQ(Server().ReadFile(Local("two.txt").substr(1)), "two");
}

TEST_F(FtpHelperTest, DownloadsIntoMemoryAndToDisk) {
    Server().PutFile("files/data.bin", std::string(200000, 'q'));
    Server().PutFile("files/empty.bin", "");

    auto bytes = m_ftp->DownloadFileBytes("files/data.bin");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 200000u);

    std::string target = Local("deep/er/data.bin");
    m_ftp->DownloadFile("files/data.bin", target);
    EXPECT_EQ(std::filesystem::file_size(target), 200000u);

    // An empty remote file writes nothing.
    EXPECT_FALSE(m_ftp->DownloadFileBytes("files/empty.bin").has_value());
    m_ftp->DownloadFile("files/empty.bin", Local("empty.bin"));
    EXPECT_FALSE(std::filesystem::exists(Local("empty.bin")));

    LogCapture log;
    m_ftp->DownloadFile("files/missing.bin", Local("missing.bin"));
    EXPECT_FALSE(std::filesystem::exists(Local("missing.bin")));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);

    std::ofstream(Local("mine.bin")) << "mine";
    m_ftp->DownloadFile("files/data.bin", Local("mine.bin"), false);
    EXPECT_TRUE(log.Has(LogLevel::Warning, FormatNumbered(FtpHelper::kLocalFileExistsWarning, {Local("mine.bin")})));
    EXPECT_EQ(std::filesystem::file_size(Local("mine.bin")), 4u);
}

TEST_F(FtpHelperTest, LogsInWithTheGivenOrTheDefaultCredentialsAndNeverLogsThem) {
    LogCapture log;
    FtpHelper user(Server().Uri(), FtpTestServer::kUser, FtpTestServer::kPassword);
    user.UploadFile(ToBytes("by user"), "u.txt");
    EXPECT_EQ(Server().ReadFile("u.txt"), "by user");
    EXPECT_EQ(Server().Commands("USER").back(), std::string("USER ") + FtpTestServer::kUser);

    FtpHelper wrong(Server().Uri(), FtpTestServer::kUser, "wrong-password");
    wrong.UploadFile(ToBytes("x"), "w.txt");
    EXPECT_FALSE(wrong.TryDeleteFile("u.txt"));
    EXPECT_FALSE(wrong.DownloadFileBytes("u.txt").has_value());
    EXPECT_FALSE(std::filesystem::exists(Server().Root() / "w.txt"));
    EXPECT_GE(log.Count(LogLevel::Error), 1u);
    for (auto& entry : log.Entries()) {
        EXPECT_EQ(entry.message.find(FtpTestServer::kPassword), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find("wrong-password"), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find(FtpTestServer::kUser), std::string::npos) << entry.message;
    }

    m_ftp->MakeDirectory("anon");
    EXPECT_EQ(Server().Commands("PASS").back(), "PASS @anonymous");
    FtpHelper::SetDefaultAnonymousPassword("@configured");
    FtpHelper configured(Server().Uri());
    FtpHelper::SetDefaultAnonymousPassword(FtpHelper::kDefaultAnonymousPassword);
    configured.MakeDirectory("anon2");
    EXPECT_EQ(Server().Commands("PASS").back(), "PASS @configured");

    // Credentials written into the address are used and kept out of the address.
    FtpHelper inUri("ftp://" + std::string(FtpTestServer::kUser) + ":" + FtpTestServer::kPassword +
                    "@127.0.0.1:" + std::to_string(Server().Port()));
    EXPECT_TRUE(inUri.MakeDirectory("by-uri"));
    EXPECT_EQ(Server().Commands("USER").back(), std::string("USER ") + FtpTestServer::kUser);
}

TEST_F(FtpHelperTest, RefusesBadAddressesAndPathsWithLineBreaks) {
    Server().PutFile("victim.txt", "1");
    EXPECT_FALSE(m_ftp->MakeDirectory("x\r\nDELE victim.txt"));
    EXPECT_THROW(m_ftp->GetAllFtpListDirectory("x\nDELE victim.txt"), std::invalid_argument);
    EXPECT_TRUE(std::filesystem::exists(Server().Root() / "victim.txt"));
    EXPECT_TRUE(Server().Commands("DELE").empty());

    FtpHelper notFtp("http://127.0.0.1:" + std::to_string(Server().Port()));
    EXPECT_THROW(notFtp.GetAllFtpListDirectory(), std::invalid_argument);
    EXPECT_FALSE(notFtp.MakeDirectory("a"));
    EXPECT_FALSE(notFtp.ExistsRemotePath("a"));
}

TEST_F(FtpHelperTest, AServerThatIsGoneIsAWebError) {
    // Port 1 of the loopback address: nobody listens there, the connection is refused.
    FtpHelper gone("ftp://127.0.0.1:1");
    EXPECT_THROW(gone.GetAllFtpListDirectory(), WebException);
    LogCapture log;
    EXPECT_FALSE(gone.DownloadFileBytes("a.txt").has_value());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST(FtpUnixListingTest, ALineInAnotherFormatReachesTheCaller) {
    FtpTestServer server(FtpTestServer::Listing::Unix);
    ASSERT_NE(server.Port(), 0);
    server.PutFile("a.txt", "1");
    FtpHelper ftp(server.Uri());
    EXPECT_THROW(ftp.GetAllFtpListDirectoryDetails(), std::invalid_argument);
    EXPECT_FALSE(ftp.ExistsRemotePath("a.txt"));
    // Names alone do not depend on the format.
    EXPECT_EQ(ftp.GetAllFtpListDirectory(), std::vector<std::string>{"a.txt"});
}
