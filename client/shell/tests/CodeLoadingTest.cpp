// Loading the hot-loaded code from a real built-in package: the sample game's modules, packaged and signed by the
// content builder, loaded only after the signed manifest, the resource version and every file check out.
#include <gtest/gtest.h>

#include "client/shell/CodeLoader.h"
#include "client/shell/hotfix/TarselHotfixSettings.h"
#include "client/shell/tests/CodeTestSupport.h"
#include "framework/core/crypto/EncryptUtil.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "platform/codeload/CodeManifest.h"
#include "platform/codeload/CodeModules.h"
#include "platform/testing/NamedCase.h"

namespace Vorex::Shell::Testing {
namespace {

using Platform::CodeLoad::CodeManifest;
using Platform::CodeLoad::CodeModules;

class CodeLoadingTest : public CodePackageTest {};

TEST_F(CodeLoadingTest, LoadsTheSignedModulesAndStartsTheGame) {
    BuildAndStart(CB::CodePackager::Package(Description()));
    auto screen = MakePatchScreen(false);
    ASSERT_TRUE(RunCodeLoading(screen));

    // The order is that of Description(), which lists Scripts before Codes.
    ASSERT_EQ(CodeModules::Loaded().size(), 2u);
    EXPECT_EQ(CodeModules::Loaded()[0]->Name(), "Scripts");
    EXPECT_EQ(CodeModules::Loaded()[1]->Name(), "Codes");
    EXPECT_EQ(CodeModules::AcceptedMetadata(), (std::vector<std::string>{"mscorlib", "System"}));
    // The main module's types only; StartGame installed the game's delegates.
    EXPECT_TRUE(CodeLoader::TryGetType("CodesMain"));
    EXPECT_TRUE(CodeLoader::TryGetType("Game.Version"));
    EXPECT_EQ(CodeLoader::TryGetType("Game.Scripts"), nullptr);
    EXPECT_TRUE(CodeLoader::Update && CodeLoader::LateUpdate && CodeLoader::OnDeeplinkActivated);
    EXPECT_EQ(screen.bar->value(), 1.0f);
    EXPECT_EQ(screen.progress->GetText(), "100%");
    EXPECT_EQ(screen.state->GetText(), "Play Now");
    EXPECT_GT(screen.controller->total, 0.0f);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(m_lines.errors.empty()) << m_lines.errors.front();
}

TEST_F(CodeLoadingTest, AnEmptyMetadataListGoesStraightToHalfWay) {
    auto description = Description();
    description.aotModules.clear();
    BuildAndStart(CB::CodePackager::Package(description));
    auto screen = MakePatchScreen(false);
    screen.controller->codeResVersion = "1";
    // Started by hand instead of through RunCodeLoading, which would run to the end and hide the
    // state after the first frame.
    const auto handle = Platform::StartRoutine(*screen.controller, screen.controller->StartLoad_HotfixCodes());
    m_engine->Step(0.02f); // the first frame: checks and metadata (none), then 50 %
    EXPECT_EQ(screen.progress->GetText(), "50%");
    EXPECT_EQ(screen.state->GetText(), "Loading game data...");
    EXPECT_TRUE(CodeModules::AcceptedMetadata().empty());
    EXPECT_TRUE(CodeModules::Loaded().empty());
    while (Platform::IsRoutineRunning(handle))
        m_engine->Step(0.02f);
    EXPECT_EQ(CodeModules::Loaded().size(), 2u);
}

// One hostile change each; every one is refused before any module is mapped, naming what failed.
struct Hostile : Vorex::Testing::NamedCase {
    // Edits the packaged files in memory before they are written to the built-in package. The
    // fixture is passed in because a function pointer cannot capture it, and some changes need its
    // keys or Resign.
    void (*change)(CodePackageTest& self, std::vector<CB::CodePackageFile>& files);
    // Text that must occur in one of the logged errors. It ties the refusal to the intended check,
    // so a case cannot pass by failing somewhere else.
    const char* logged;
    // Matches the default version in Description(). A case that sets another value makes the
    // expected version differ from the one in the signed manifest.
    const char* resVersion = "1";
};

// XOR with a non-zero value is certain to change the middle byte while the length stays the same,
// so a size comparison would not notice. The bytes must not be empty.
void Flip(std::vector<std::uint8_t>& bytes) {
    bytes[bytes.size() / 2] ^= 0x5a;
}

// Removes the file from the package but leaves any manifest entry for it in place. A path that
// does not occur changes nothing.
std::vector<CB::CodePackageFile>& Drop(std::vector<CB::CodePackageFile>& files, const std::string& path) {
    files.erase(std::remove_if(files.begin(), files.end(), [&](const auto& f) { return f.virtualPath == path; }),
                files.end());
    return files;
}

const std::string kCodes = "Assets/HotUpdateDlls/HotUpdateDll/Codes.dll.bytes";
const std::string kScripts = "Assets/HotUpdateDlls/HotUpdateDll/Scripts.dll.bytes";

// Each row gives the test name, the change, the expected error and, where it is not "1", the
// resource version. Rows that alter the manifest's content sign it again, so that the load gets
// past the signature and reaches the check under test.
const Hostile kHostile[] = {
    {{"ModuleChangedAfterSigning"},
     [](CodePackageTest&, auto& files) { Flip(CodePackageTest::FileOf(files, kCodes).bytes); },
     TarselHotfixController::kFileMismatch},
    {{"ExtraModuleChangedAfterSigning"},
     [](CodePackageTest&, auto& files) { Flip(CodePackageTest::FileOf(files, kScripts).bytes); },
     TarselHotfixController::kFileMismatch},
    {{"SettingsChangedAfterSigning"},
     [](CodePackageTest&, auto& files) { Flip(CodePackageTest::FileOf(files, CB::CodePackager::kSettingsFile).bytes); },
     TarselHotfixController::kFileMismatch},
    {{"ManifestChanged"},
     [](CodePackageTest&, auto& files) {
         auto& manifest = CodePackageTest::FileOf(files, CodeManifest::kManifestFile).bytes;
         // One space before the last byte leaves the JSON values as they were, so this case
         // depends on the signature covering the exact bytes and not the parsed content.
         manifest.insert(manifest.end() - 1, ' ');
     },
     TarselHotfixController::kManifestBadSignature},
    {{"SignedByAnotherKey"},
     [](CodePackageTest& self, auto& files) {
         auto other = self.DescriptionFor(self.OtherKey());
         // Must be a named copy: FileOf takes a modifiable vector and returns a reference into it.
         auto original = self.Original();
         files = CB::CodePackager::Package(other);
         // The package still ships the original public key.
         CodePackageTest::FileOf(files, CodeManifest::kPublicKeyFile).bytes =
             CodePackageTest::FileOf(original, CodeManifest::kPublicKeyFile).bytes;
     },
     TarselHotfixController::kManifestBadSignature},
    {{"NoSignature"},
     [](CodePackageTest&, auto& files) { Drop(files, CodeManifest::kSignatureFile); },
     TarselHotfixController::kManifestMissing},
    {{"NoManifest"},
     [](CodePackageTest&, auto& files) { Drop(files, CodeManifest::kManifestFile); },
     TarselHotfixController::kManifestMissing},
    {{"NoPublicKey"},
     [](CodePackageTest&, auto& files) { Drop(files, CodeManifest::kPublicKeyFile); },
     TarselHotfixController::kManifestMissing},
    {{"ManifestOfAnotherVersion"}, [](CodePackageTest&, auto&) {}, TarselHotfixController::kManifestVersion, "2"},
    {{"FileAbsentFromManifest"},
     [](CodePackageTest& self, auto& files) {
         // A manifest (properly signed) that leaves the main module out.
         auto manifest = *CodeManifest::Parse(CodePackageTest::FileOf(files, CodeManifest::kManifestFile).bytes);
         // Only the entry goes; the module itself stays in the package. The load therefore meets a
         // file that is present but not vouched for.
         manifest.files.erase(std::remove_if(manifest.files.begin(), manifest.files.end(),
                                             [](const auto& f) { return f.path == kCodes; }),
                              manifest.files.end());
         self.Resign(files, manifest);
     },
     TarselHotfixController::kFileNotInManifest},
    {{"DecipheredImageNotTheSigned"},
     [](CodePackageTest& self, auto& files) {
         auto manifest = *CodeManifest::Parse(CodePackageTest::FileOf(files, CodeManifest::kManifestFile).bytes);
         // The hash of the stored file is left correct, so the module passes the first file check.
         // Only the hash of the deciphered image, replaced by 64 zeros (the length of a SHA-256 in
         // hex), fails to match.
         for (auto& f : manifest.files)
             if (f.path == kCodes)
                 f.plainSha256 = std::string(64, '0');
         self.Resign(files, manifest);
     },
     TarselHotfixController::kPlainMismatch},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one CodePackageTest already has.
class HostileCodeTest : public CodePackageTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileCodeTest, LoadsNothing) {
    auto files = Original();
    // Has to come before BuildAndStart, which writes these files into the package that the engine
    // then opens.
    GetParam().change(*this, files);
    // The version goes into the local configuration here and to the controller below, so the two
    // agree and only the manifest can differ.
    BuildAndStart(files, GetParam().resVersion);
    auto screen = MakePatchScreen(false);
    // True means that the routine ended within the frame budget, not that the code was loaded; a
    // refused load ends it too.
    ASSERT_TRUE(RunCodeLoading(screen, GetParam().resVersion));
    EXPECT_TRUE(ErrorContains(GetParam().logged));
    for (const auto& module : CodeModules::Loaded())
        EXPECT_NE(module->Name(), "Codes");
    // In the excepted case only the entry for Codes was altered. Scripts comes earlier in the list
    // with valid hashes, so it may already be loaded when Codes is refused.
    if (std::string(GetParam().name) != "DecipheredImageNotTheSigned") {
        EXPECT_TRUE(CodeModules::Loaded().empty());
    }
    // No type of the main module and no update delegate: the game was not started.
    EXPECT_EQ(CodeLoader::TryGetType("CodesMain"), nullptr);
    EXPECT_FALSE(CodeLoader::Update);
}

INSTANTIATE_TEST_SUITE_P(Changes, HostileCodeTest, ::testing::ValuesIn(kHostile), Vorex::Testing::CaseName{});

// A manifest signed by another key, with that key's public half dropped into writable storage: the key is read
// from the built-in package only, so the forgery is refused.
TEST_F(CodeLoadingTest, AWritableCopyOfThePublicKeyIsNotTrusted) {
    auto files = Original();
    auto other = DescriptionFor(OtherKey());
    auto forged = CB::CodePackager::Package(other);
    // Manifest and signature by the other key in the package; its public key only in writable storage.
    FileOf(files, CodeManifest::kManifestFile).bytes = FileOf(forged, CodeManifest::kManifestFile).bytes;
    // Manifest and signature are replaced together, so they match each other under the other key.
    // Which public key is read then decides the outcome.
    FileOf(files, CodeManifest::kSignatureFile).bytes = FileOf(forged, CodeManifest::kSignatureFile).bytes;
    BuildAndStart(files);
    const auto forgedKey = FileOf(forged, CodeManifest::kPublicKeyFile).bytes;
    // Follows BuildAndStart because the writable storage belongs to the engine created there.
    Core::FileSystem::VFileSystem::WriteBytes(CodeManifest::kPublicKeyFile, forgedKey);
    // Proves that the planted key is in effect: an ordinary read returns it although the package
    // still holds the original. Without this check, the refusal below could simply mean that the
    // write had no effect.
    ASSERT_EQ(Core::FileSystem::VFileSystem::ReadAllBytes(CodeManifest::kPublicKeyFile), forgedKey);
    auto screen = MakePatchScreen(false);
    ASSERT_TRUE(RunCodeLoading(screen));
    EXPECT_TRUE(ErrorContains(TarselHotfixController::kManifestBadSignature));
    EXPECT_TRUE(CodeModules::Loaded().empty());
}

TEST_F(CodeLoadingTest, SettingsDecipherWithTheBuildKeyOnly) {
    const auto files = Original();
    // FileOf takes a modifiable vector, hence the cast; the element is only read. The reference
    // points into `files`, which has to outlive it.
    const auto& stored = FileOf(const_cast<std::vector<CB::CodePackageFile>&>(files), CB::CodePackager::kSettingsFile);
    const auto settings = TarselHotfixSettings::FromStored(stored.bytes);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->DllEncryptKey, kDllKey);
    EXPECT_EQ(settings->HotfixAssemblies, (std::vector<std::string>{"Scripts", "Codes"}));
    // Losing one byte must make the whole text unreadable, giving null rather than partly filled
    // settings. Plain JSON is refused in the same way, as it was never enciphered.
    auto damaged = stored.bytes;
    damaged.pop_back();
    EXPECT_EQ(TarselHotfixSettings::FromStored(damaged), nullptr);
    EXPECT_EQ(TarselHotfixSettings::FromStored(Vorex::Testing::ToBytes("{}")), nullptr);
    // The deciphered text parses alone, as the code loading reads it once deciphered.
    const auto key = TarselHotfixSettings::Key();
    const auto plain =
        Core::EncryptUtil::AesDecrypt(std::span<const std::uint8_t>(stored.bytes), std::span<const std::uint8_t>(key));
    ASSERT_TRUE(plain);
    const auto fromPlain = TarselHotfixSettings::FromPlain(*plain);
    ASSERT_TRUE(fromPlain);
    EXPECT_EQ(fromPlain->DllEncryptKey, kDllKey);
    // The counterpart of the "{}" check above: FromPlain does not decipher, so the stored form
    // gives null.
    EXPECT_EQ(TarselHotfixSettings::FromPlain(stored.bytes), nullptr);
}

TEST_F(CodeLoadingTest, CodesInAssetsStartsAModuleAlreadyLoaded) {
    BuildAndStart(Original());
    auto screen = MakePatchScreen(false);
    // Nothing is loaded yet, so there is no entry point to start. The same call succeeds further
    // down, once Codes is loaded.
    EXPECT_FALSE(screen.controller->CodesInAssets());
    EXPECT_TRUE(ErrorContains(TarselHotfixController::kNoEntry));
    CodeModules::SetServices(CodeLoader::Services());
    const auto codes = SampleModule("2", "Codes");
    // The hash is taken from the very bytes being loaded, so it matches by construction; this test
    // is about starting the module, not verifying it.
    CodeModules::LoadFromBytes("Codes", codes, CodeManifest::Sha256Hex(codes));
    EXPECT_TRUE(screen.controller->CodesInAssets());
    EXPECT_TRUE(CodeLoader::TryGetType("CodesMain"));
    EXPECT_TRUE(CodeLoader::Update);
}

// Needs no package or engine, so it uses no fixture and resets the process state itself at both
// ends.
TEST(CodeLoaderTest, TypeTableKeepsTheLaterTypeOfAName) {
    Vorex::Testing::FreshProcess();
    // Two separate objects under one name, so the pointer comparison below tells which of them the
    // table kept.
    auto first = std::make_shared<Platform::CodeLoad::CodeType>("Game.Version", std::vector<VxCodeMethod>{});
    auto second = std::make_shared<Platform::CodeLoad::CodeType>("Game.Version", std::vector<VxCodeMethod>{});
    CodeLoader::AddTypes({first});
    CodeLoader::AddTypes({second});
    EXPECT_EQ(CodeLoader::GetType("Game.Version"), second);
    EXPECT_EQ(CodeLoader::GetTypes().size(), 1u);
    EXPECT_EQ(CodeLoader::TryGetType("Unknown"), nullptr);
    // An unknown name gives null from TryGetType but an exception from GetType.
    EXPECT_THROW(CodeLoader::GetType("Unknown"), std::out_of_range);
    // An empty function is enough: the check after Clear only asks whether a delegate is still
    // set.
    CodeLoader::Update = [](float) {};
    CodeLoader::Clear();
    EXPECT_TRUE(CodeLoader::GetTypes().empty());
    EXPECT_TRUE(CodeLoader::Update); // the delegates stay
    Vorex::Testing::FreshProcess();
}

} // namespace
} // namespace Vorex::Shell::Testing
