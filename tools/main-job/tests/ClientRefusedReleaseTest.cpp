// The product client against releases whose version-2 code is not what was signed for version 2: each is refused
// before it is installed (no code file of it stays in the writable tree, the resource version stays 1), the
// version-1 code is verified and started in the same run, and the verdict says what was refused. The genuine
// version 2 served afterwards to the same tree updates to it and starts its code. Each release is written at test
// time from the sample's version-2 files, altered one way, by the release writer a release build runs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/ReleaseWriter.h"
#include "tools/content-server/ContentServer.h"
#include "tools/main-job/tests/ClientProcess.h"

namespace {

namespace fs = std::filesystem;
using Vorex::Testing::LinesStarting;
using Vorex::Testing::RunClient;
namespace Builder = Vorex::Tools::ContentBuilder;

const fs::path kTrees = VOREX_SAMPLE_TREES;
constexpr const char* kManifest = "VorexSetting/CodeManifest.json";
constexpr const char* kCodeBundle = "Bundles/Android/hotfixcode";

// The sample's version-2 release written again with `change` applied to its version-2 files (the overlay laid over
// version 1, by virtual path), with the subpackage's chunk files beside it as the sample release has them.
fs::path ReleaseWith(const fs::path& at, const std::function<void(const fs::path& overlay)>& change) {
    const fs::path overlay = at / "overlay";
    fs::copy(VOREX_SAMPLE_OVERLAY, overlay, fs::copy_options::recursive);
    change(overlay);
    Builder::ReleaseVersion v1{.version = "1", .tree = kTrees / "1"};
    Builder::ReleaseVersion v2{.version = "2", .tree = {}, .overlay = overlay, .deletes = {"LuaProject/main.lua"}};
    const fs::path release = at / "release";
    Builder::ReleaseWriter::Write({.channel = "sample", .serverUrls = {}, .versions = {v1, v2}}, release, {});
    fs::copy(fs::path(VOREX_SAMPLE_RELEASE) / "subpackage", release / "subpackage", fs::copy_options::recursive);
    return release;
}

// Signs the overlay's code manifest with a key made for the purpose, not the build's.
void SignWithAnotherKey(const fs::path& overlay) {
    const fs::path key = overlay.parent_path() / "other-key.pem";
    const std::string manifest = (overlay / kManifest).string();
    const std::string commands = std::string(VOREX_OPENSSL) + " genpkey -algorithm ed25519 -out " + key.string() +
                                 " && " + VOREX_OPENSSL + " pkeyutl -sign -rawin -inkey " + key.string() + " -in " +
                                 manifest + " -out " + manifest + ".sig";
    ASSERT_EQ(std::system(commands.c_str()), 0) << commands;
}

struct RefusedCase {
    const char* name;
    // Writes the release in the folder given and returns the folder to serve.
    std::function<fs::path(const fs::path& work)> release;
    const char* refusal; // what the verdict says was refused, as a regular expression
};

TEST(ClientRefusedRelease, KeepsVersionOneRunningAndTheGenuineReleaseUpdatesAfterwards) {
    Vorex::Testing::TempFolder temp;
    const RefusedCase cases[] = {
        {"a code module built from other sources",
         [](const fs::path&) { return fs::path(VOREX_SAMPLE_TAMPERED_RELEASE); },
         "the code manifest refused Codes.dll.bytes: the release was changed after signing"},
        {"a byte of a code module flipped",
         [](const fs::path& work) {
             return ReleaseWith(work, [](const fs::path& overlay) {
                 std::string bundle = Vorex::Testing::ReadFile(overlay / kCodeBundle);
                 bundle[bundle.size() - 100] ^= 0x01; // inside the last code file the bundle holds
                 Vorex::Testing::WriteFile(overlay / kCodeBundle, bundle);
             });
         },
         "the code manifest refused .*: the release was changed after signing"},
        {"the code manifest changed after signing",
         [](const fs::path& work) {
             return ReleaseWith(work, [](const fs::path& overlay) {
                 std::string manifest = Vorex::Testing::ReadFile(overlay / kManifest);
                 const auto digest = manifest.find("\"storedSha256\":\"") + 16;
                 manifest[digest] = manifest[digest] == '0' ? '1' : '0';
                 Vorex::Testing::WriteFile(overlay / kManifest, manifest);
             });
         },
         "the code manifest's signature does not verify: the release was changed after signing, or signed with "
         "another key"},
        {"the code manifest signed with another key",
         [](const fs::path& work) { return ReleaseWith(work, SignWithAnotherKey); },
         "the code manifest's signature does not verify: the release was changed after signing, or signed with "
         "another key"},
        {"version 1's signed code manifest served as version 2's",
         [](const fs::path& work) {
             return ReleaseWith(work, [](const fs::path& overlay) {
                 for (const char* file : {"CodeManifest.json", "CodeManifest.json.sig"})
                     fs::copy_file(kTrees / "1" / "VorexSetting" / file, overlay / "VorexSetting" / file,
                                   fs::copy_options::overwrite_existing);
             });
         },
         "the code manifest is for version 1, not the one it came with"},
        {"a rollback: version 1's code, genuinely signed, as version 2",
         [](const fs::path& work) {
             return ReleaseWith(work, [](const fs::path& overlay) {
                 for (const char* folder : {"Bundles", "VorexSetting"})
                     fs::copy(kTrees / "1" / folder, overlay / folder,
                              fs::copy_options::recursive | fs::copy_options::overwrite_existing);
             });
         },
         "the code manifest is for version 1, not the one it came with"},
    };
    Vorex::Testing::ForEachAtOnce(cases, [&](const RefusedCase& c) {
        SCOPED_TRACE(c.name);
        const fs::path work = fs::path(temp.Path()) / std::regex_replace(c.name, std::regex("[^a-z0-9]+"), "-");
        fs::create_directories(work);
        const fs::path root = work / "root";
        const fs::path files = root / "files" / "OuterPackage";
        {
            Vorex::Tools::ContentServer server(Vorex::Tools::ContentServerOptions{c.release(work).string()});
            ASSERT_TRUE(server.Start());
            const auto refused = RunClient(server.BaseUrl(), root, work / "refused.log");
            std::printf("%-58s refused after %5.2f s\n", c.name, refused.seconds);
            EXPECT_EQ(refused.exitCode, 1) << refused.log;
            const auto verdicts = LinesStarting(refused.log, "verdict:");
            ASSERT_EQ(verdicts.size(), 1u) << refused.log;
            EXPECT_TRUE(
                std::regex_search(verdicts[0], std::regex(std::string("^verdict: the update to version 2 was refused "
                                                                      "before it was installed: ") +
                                                          c.refusal +
                                                          "; version 1 was kept, its code was verified and "
                                                          "started$")))
                << verdicts[0];
            EXPECT_NE(refused.log.find("[game v1] StartGame"), std::string::npos) << refused.log;
            EXPECT_EQ(refused.log.find("[game v2]"), std::string::npos) << "refused code ran";
            EXPECT_EQ(Vorex::Testing::ReadFile(root / "tree-version"), "1\n");
            // Version 1's code files are the built-in package's: the writable tree holds none of the refused ones.
            for (const char* path : {kManifest, "VorexSetting/CodeManifest.json.sig", kCodeBundle})
                EXPECT_FALSE(fs::exists(files / path)) << path;
            EXPECT_FALSE(fs::exists(files / "HotFixTemp" / "Replaced"));
        }
        Vorex::Tools::ContentServer genuine(Vorex::Tools::ContentServerOptions{VOREX_SAMPLE_RELEASE});
        ASSERT_TRUE(genuine.Start());
        const auto updated = RunClient(genuine.BaseUrl(), root, work / "genuine.log");
        EXPECT_EQ(updated.exitCode, 0) << updated.log;
        const auto verdicts = LinesStarting(updated.log, "verdict:");
        ASSERT_EQ(verdicts.size(), 1u) << updated.log;
        EXPECT_EQ(verdicts[0], "verdict: updated to version 2; the code was verified and started") << updated.log;
        EXPECT_NE(updated.log.find("[game v2] StartGame"), std::string::npos) << updated.log;
        EXPECT_EQ(Vorex::Testing::ReadFile(root / "tree-version"), "2\n");
    });
}

} // namespace
