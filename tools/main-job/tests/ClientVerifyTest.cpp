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

#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-server/ContentServer.h"
#include "tools/main-job/tests/ClientProcess.h"

namespace {

namespace fs = std::filesystem;
using Vorex::Testing::LinesStarting;
using Vorex::Testing::RunClient;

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
        const std::string good = Vorex::Testing::ReadFile(stored);
        ASSERT_FALSE(good.empty());
        std::string damaged = good;
        damaged[damaged.size() / 2] ^= 0x01;
        std::ofstream(stored, std::ios::binary | std::ios::trunc) << damaged;

        const auto verified = RunClient(server.BaseUrl(), root, work / "verify.log", {"--verify"});
        std::printf("%-42s found and repaired in %5.2f s\n", kind, verified.seconds);
        EXPECT_EQ(verified.exitCode, 0) << verified.log;
        EXPECT_NE(verified.log.find(std::string("verify: damaged ") + kind + ": "), std::string::npos) << verified.log;
        EXPECT_TRUE(std::regex_search(Summary(verified.log), AllRepaired(1))) << verified.log;
        EXPECT_EQ(Vorex::Testing::ReadFile(stored), good);
        EXPECT_EQ(verified.log.find("[game v"), std::string::npos) << "--verify started the game";
    }
    const auto started = RunClient(server.BaseUrl(), root, work / "start.log");
    EXPECT_EQ(started.exitCode, 0) << started.log;
    EXPECT_NE(started.log.find("[game v2] StartGame"), std::string::npos) << started.log;
}

// A server that cannot give a damaged file: the built-in package's version is used where the package has one (and
// the verify says which), and a file new in version 2 is left missing, with a failed exit.
TEST(ClientVerify, WhatTheServerCannotGiveFallsBackToTheBuiltInPackageOrIsReported) {
    Vorex::Testing::TempFolder temp;
    const fs::path work(temp.Path());
    const fs::path served = work / "release";
    fs::copy(VOREX_SAMPLE_RELEASE, served, fs::copy_options::recursive);
    Vorex::Tools::ContentServer server(Vorex::Tools::ContentServerOptions{served.string()});
    ASSERT_TRUE(server.Start());
    const fs::path root = work / "root";
    const fs::path files = root / "files" / "OuterPackage";
    const auto installed = RunClient(server.BaseUrl(), root, work / "install.log");
    ASSERT_EQ(installed.exitCode, 0) << installed.log;

    struct Case {
        const char* file;
        const char* line;    // what the repair says
        const char* summary; // the summary's counts
        int exitCode;
    };
    const Case cases[] = {
        {"sample/readme.txt", "repair: the server could not give it; the built-in package's version is used: ",
         "1 damaged, 0 repaired, 1 fell back to the built-in package, 0 not repaired", 0},
        {"sample/news.txt", "repair: the server could not give it and the built-in package has none: ",
         "1 damaged, 0 repaired, 0 fell back to the built-in package, 1 not repaired", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove(served / "files" / "2" / c.file);
        std::ofstream(files / c.file, std::ios::app) << "damaged";
        const auto verified = RunClient(server.BaseUrl(), root, work / "verify.log", {"--verify"});
        EXPECT_EQ(verified.exitCode, c.exitCode) << verified.log;
        EXPECT_NE(verified.log.find(std::string(c.line) + c.file), std::string::npos) << verified.log;
        EXPECT_NE(Summary(verified.log).find(c.summary), std::string::npos) << verified.log;
        EXPECT_FALSE(fs::exists(files / c.file));
        // The installed version's file back, so the next case finds its own damage alone.
        std::ofstream(files / c.file) << Vorex::Testing::ReadFile(fs::path(VOREX_SAMPLE_RELEASE) / "files" / "2" /
                                                                  c.file);
    }
}

} // namespace
