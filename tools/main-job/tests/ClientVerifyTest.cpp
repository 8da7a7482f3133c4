// vorex-client --verify against each kind of installed file: one byte of it flipped after a good install is found
// against its catalogue (the update's files by size and MD5, the bundles by their catalogue's CRC-32), fetched
// again whole, and counted in the summary line; a tree with nothing damaged says so; the repaired tree starts
// its version-2 game.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/TempFolder.h"
#include "tools/content-server/ContentServer.h"
#include "tools/main-job/tests/ClientProcess.h"

namespace {

namespace fs = std::filesystem;
using Vorex::Testing::LinesStarting;
using Vorex::Testing::RunClient;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Summary(const std::string& log) {
    const auto lines = LinesStarting(log, "verify: ");
    return lines.empty() ? std::string() : lines.back();
}

// The summary for `damaged` files found and all of them repaired.
std::regex AllRepaired(int damaged) {
    const std::string n = std::to_string(damaged);
    return std::regex("^verify: [0-9]+ installed files checked against their catalogues: " + n + " damaged, " + n +
                      " repaired, 0 fell back to the built-in package, 0 not repaired$");
}

TEST(ClientVerify, FindsAndRepairsAFlippedByteInEveryKindOfInstalledFile) {
    Vorex::Testing::TempFolder temp;
    Vorex::Tools::ContentServer server(Vorex::Tools::ContentServerOptions{VOREX_SAMPLE_RELEASE});
    ASSERT_TRUE(server.Start());
    const fs::path work(temp.Path());
    const fs::path root = work / "root";
    const fs::path files = root / "files" / "OuterPackage";
    const auto installed = RunClient(server.BaseUrl(), root, work / "install.log");
    ASSERT_EQ(installed.exitCode, 0) << installed.log;

    const auto whole = RunClient(server.BaseUrl(), root, work / "whole.log", {"--verify"});
    EXPECT_EQ(whole.exitCode, 0) << whole.log;
    EXPECT_TRUE(std::regex_search(Summary(whole.log), AllRepaired(0))) << whole.log;

    const char* kinds[] = {
        "Bundles/Android/hotfixcode",              // the code bundle an update installed
        "Bundles/Android/vorexBundleManifest.txt", // the bundle catalogue itself
        "VorexSetting/CodeManifest.json",          // the signed code manifest
        "sample/readme.txt",                       // a plain file
        "sample/terrain.bin",                      // a file of megabytes
        "Bundles/Android/extra",                   // a bundle of a required subpackage tag
        "Bundles/Android/hero",                    // a bundle of an optional tag, fetched on first use
    };
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const fs::path stored = files / kind;
        const std::string good = ReadText(stored);
        ASSERT_FALSE(good.empty());
        std::string damaged = good;
        damaged[damaged.size() / 2] ^= 0x01;
        std::ofstream(stored, std::ios::binary | std::ios::trunc) << damaged;

        const auto verified = RunClient(server.BaseUrl(), root, work / "verify.log", {"--verify"});
        std::printf("%-42s found and repaired in %5.2f s\n", kind, verified.seconds);
        EXPECT_EQ(verified.exitCode, 0) << verified.log;
        EXPECT_NE(verified.log.find(std::string("verify: damaged ") + kind + ": "), std::string::npos) << verified.log;
        EXPECT_TRUE(std::regex_search(Summary(verified.log), AllRepaired(1))) << verified.log;
        EXPECT_EQ(ReadText(stored), good);
        EXPECT_EQ(verified.log.find("[game v"), std::string::npos) << "--verify started the game";
    }
    const auto started = RunClient(server.BaseUrl(), root, work / "start.log");
    EXPECT_EQ(started.exitCode, 0) << started.log;
    EXPECT_NE(started.log.find("[game v2] StartGame"), std::string::npos) << started.log;
}

} // namespace
