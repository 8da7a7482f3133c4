// The product client repairs what was damaged on the device after a good install: a stored file that fails its
// check or fails to open as what it is goes, with the marks that vouch for it, and is fetched again whole for the
// installed version, so the next run starts as the first did. Each case installs version 2 with the subpackage
// from the sample release, flips 32 bytes of one stored file, and runs the client again over the same tree.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-server/ContentServer.h"
#include "tools/main-job/tests/ClientProcess.h"

namespace {

namespace fs = std::filesystem;
using Vorex::Testing::LinesStarting;
using Vorex::Testing::RunClient;

// The code bundle's size follows the compiler and linker, so its bytes are flipped in its middle.
constexpr std::size_t kMiddle = static_cast<std::size_t>(-1);

struct RepairCase {
    const char* name;
    const char* file;     // the stored file damaged, in the writable package
    std::size_t at;       // where its 32 bytes are flipped (kMiddle: around the middle of the file)
    const char* repaired; // the line that says it was found and fetched again
};

TEST(ClientRepair, AStoredFileDamagedAfterInstallIsFetchedAgainByTheNextRun) {
    Vorex::Testing::TempFolder temp;
    Vorex::Tools::ContentServer server(Vorex::Tools::ContentServerOptions{VOREX_SAMPLE_RELEASE});
    ASSERT_TRUE(server.Start());
    const RepairCase cases[] = {
        {"code bundle", "Bundles/Android/hotfixcode", kMiddle,
         "repair: fetched again whole for the installed version: Bundles/Android/hotfixcode"},
        {"code manifest", "VorexSetting/CodeManifest.json", 16,
         "repair: fetched again whole for the installed version: VorexSetting/CodeManifest.json"},
        {"subpackage bundle", "Bundles/Android/extra", 16,
         "a stored subpackage file is damaged: it and the ready marks that vouch for it are dropped, it is fetched "
         "again: extra"},
    };
    Vorex::Testing::ForEachAtOnce(cases, [&](const RepairCase& c) {
        SCOPED_TRACE(c.name);
        const fs::path work = fs::path(temp.Path()) / c.name;
        fs::create_directories(work);
        const fs::path root = work / "root";
        const auto installed = RunClient(server.BaseUrl(), root, work / "install.log");
        ASSERT_EQ(installed.exitCode, 0) << installed.log;
        const fs::path stored = root / "files" / "OuterPackage" / c.file;
        const std::string good = Vorex::Testing::ReadFile(stored);
        const std::size_t at = c.at == kMiddle ? good.size() / 2 : c.at;
        ASSERT_GT(good.size(), at + 32) << c.file;
        std::string damaged = good;
        for (std::size_t i = 0; i < 32; ++i)
            damaged[at + i] = static_cast<char>(~damaged[at + i]);
        std::ofstream(stored, std::ios::binary | std::ios::trunc) << damaged;

        const auto next = RunClient(server.BaseUrl(), root, work / "next.log");
        std::printf("%-20s repaired in a run of %5.2f s\n", c.name, next.seconds);
        EXPECT_EQ(next.exitCode, 0) << next.log;
        EXPECT_NE(next.log.find(c.repaired), std::string::npos) << next.log;
        const auto verdicts = LinesStarting(next.log, "verdict:");
        ASSERT_EQ(verdicts.size(), 1u) << next.log;
        EXPECT_EQ(verdicts[0], "verdict: already at version 2, nothing downloaded; the code was verified and started");
        EXPECT_NE(next.log.find("[game v2] StartGame"), std::string::npos) << next.log;
        EXPECT_EQ(Vorex::Testing::ReadFile(stored), good) << c.file;
    });
}

} // namespace
