// Code modules loaded from bytes: the sample game's real shared objects, a digest that does not match, bytes that
// are no module, two versions of one module in one process, and a module the caller writes in pieces.
#include "platform/codeload/CodeModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/codeload/CodeManifest.h"
#include "platform/io/FileSystem.h"
#include "platform/nativeload/NativeLibrary.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/FreshProcess.h"

namespace Platform::CodeLoad {
namespace {

// Global so that the print callback below reaches it without a capture.
std::vector<std::string> g_printed;

const VxCodeServices* RecordingServices() {
    // Static, so the pointer handed out stays valid across tests. Only the text callback does
    // anything: functions passed to the other callbacks are dropped and never run from here, and
    // the last entry answers null to whatever it is asked.
    static const VxCodeServices services = {
        VX_CODE_ABI_VERSION,
        [](const char* text) { g_printed.emplace_back(text); },
        [](VxCodeFloatFn) {},
        [](VxCodeFloatFn) {},
        [](VxCodeVoidFn) {},
        [](VxCodeVoidFn) {},
        [](VxCodeBoolFn) {},
        [](VxCodeBoolFn) {},
        [](VxCodeTextFn) {},
        [](VxCodeTextFn) {},
        [](const char*) -> const void* { return nullptr; },
    };
    return &services;
}

std::vector<std::uint8_t> Module(const char* version, const char* name) {
    // Module("1", "Codes") reads v1/Codes.so under the sample code folder.
    return FileSystem::ReadAllBytes(std::string(VOREX_SAMPLE_CODE_DIR) + "/v" + version + "/" + name + ".so");
}

class CodeModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is cleared after the reset, so anything printed while it ran is dropped too,
        // and the services are set last, for the test about to start.
        Vorex::Testing::FreshProcess();
        g_printed.clear();
        CodeModules::SetServices(RecordingServices());
    }
    // Leaves no loaded modules behind for the next test; several tests here count Loaded() or
    // expect it to be empty.
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST_F(CodeModulesTest, LoadsFromBytesAndListsTypesInLoadOrder) {
    const auto scripts = Module("1", "Scripts");
    const auto codes = Module("1", "Codes");
    // The digest is taken from the very bytes passed in, so the check passes and the test is about
    // what follows it.
    CodeModules::LoadFromBytes("Scripts", scripts, CodeManifest::Sha256Hex(scripts));
    const auto main = CodeModules::LoadFromBytes("Codes", codes, CodeManifest::Sha256Hex(codes));

    ASSERT_EQ(CodeModules::Loaded().size(), 2u);
    EXPECT_EQ(CodeModules::Loaded()[0]->Name(), "Scripts");
    EXPECT_EQ(CodeModules::Loaded()[1], main);
    // Nothing was invoked up to here: the modules print these lines while they load, one each, in
    // load order.
    EXPECT_EQ(g_printed, (std::vector<std::string>{"[scripts v1] scripts ready", "[game v1] Codes loaded"}));
    ASSERT_TRUE(main->GetType("CodesMain"));
    EXPECT_TRUE(main->GetType("CodesMain")->HasMethod("StartGame"));
    // An unknown type is an ordinary answer (null), while invoking an unknown method throws.
    EXPECT_EQ(main->GetType("Nothing"), nullptr);
    EXPECT_THROW(main->GetType("Game.Version")->InvokeStatic("Missing"), std::runtime_error);
}

// The loader knows a module by its path: a second module must not come back as the first one.
TEST_F(CodeModulesTest, DeclaredClassesEnterTheTypeRegistryWithTheirBasesAndFactories) {
    const auto codes = Module("2", "Codes");
    CodeModules::LoadFromBytes("Codes", codes, CodeManifest::Sha256Hex(codes));
    // The registry is searched by the full dotted name; Name() further down gives the last part
    // only.
    const auto* base = Reflection::TypeRegistry::Find("Game.Tests.BP_Base");
    const auto* pass = Reflection::TypeRegistry::Find("Game.Tests.SamplePassCase");
    ASSERT_TRUE(base && pass);
    EXPECT_EQ(pass->BaseType(), base);
    EXPECT_EQ(pass->Name(), "SamplePassCase");
    auto object = pass->CreateInstance();
    // An instance made through the registry is a CodeObject underneath, which is how its methods
    // can be asked for and invoked by name.
    auto* code = dynamic_cast<CodeObject*>(object.get());
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->HasMethod("Start") && code->HasMethod("OnDestroy"));
    code->Invoke("Start"); // no runner offers the node table here: the case does nothing
    EXPECT_THROW(code->Invoke("Missing"), std::runtime_error);

    static const VxCodeInstanceMethod none[] = {{"Start", nullptr}};
    // The base named here is registered nowhere, so the declaration throws and must leave no trace
    // of the class.
    static const VxCodeClass orphan[] = {{"Orphan.Case", "No.Such.Base", nullptr, nullptr, none, 1}};
    EXPECT_THROW(CodeModules::DeclareClasses("Orphans", orphan), std::logic_error);
    EXPECT_EQ(Reflection::TypeRegistry::Find("Orphan.Case"), nullptr) << "a refused table keeps nothing";
    int table = 0;
    CodeModules::ProvideService("Table", &table);
    EXPECT_EQ(CodeModules::FindService("Table"), &table);
    // Providing null withdraws the service. It has to happen before the test returns, since the
    // registered address is that of a local variable.
    CodeModules::ProvideService("Table", nullptr);
    EXPECT_EQ(CodeModules::FindService("Table"), nullptr);
}

TEST_F(CodeModulesTest, TwoVersionsOfOneModuleStayApart) {
    const auto v1 = Module("1", "Codes");
    const auto v2 = Module("2", "Codes");
    const auto first = CodeModules::LoadFromBytes("Codes", v1, CodeManifest::Sha256Hex(v1));
    // Same module name, different bytes: the second load must neither replace the first nor hand
    // it back.
    const auto second = CodeModules::LoadFromBytes("Codes", v2, CodeManifest::Sha256Hex(v2));
    // Drops the lines printed while loading, so only the two Print calls are compared.
    g_printed.clear();
    first->GetType("Game.Version")->InvokeStatic("Print");
    second->GetType("Game.Version")->InvokeStatic("Print");
    EXPECT_EQ(g_printed, (std::vector<std::string>{"[game v1] version 1", "[game v2] version 2"}));
}

TEST_F(CodeModulesTest, RefusesBytesThatAreNotTheVerifiedModule) {
    const auto codes = Module("1", "Codes");
    const auto other = Module("2", "Codes");
    // Both files are real modules; only the digest is the other version's, so the mismatch alone
    // causes the refusal.
    EXPECT_THROW(CodeModules::LoadFromBytes("Codes", codes, CodeManifest::Sha256Hex(other)), DllNotFoundException);
    // Here the digest does match the empty input, and no bytes are still refused.
    EXPECT_THROW(CodeModules::LoadFromBytes("Codes", {}, CodeManifest::Sha256Hex({})), DllNotFoundException);
    const auto garbage = Vorex::Testing::RandomBytes(4096);
    // The digest matches again, so the refusal comes from the bytes not being a module.
    EXPECT_THROW(CodeModules::LoadFromBytes("Codes", garbage, CodeManifest::Sha256Hex(garbage)), DllNotFoundException);
    EXPECT_TRUE(CodeModules::Loaded().empty());
    EXPECT_TRUE(g_printed.empty());
}

// A module the caller writes into the memory file in pieces loads as its bytes do; nothing loads when the fill
// gives up (whatever it wrote), gives nothing, or its bytes do not match.
TEST_F(CodeModulesTest, LoadsAModuleTheCallerWritesIntoTheMemoryFileInPieces) {
    const auto codes = Module("1", "Codes");
    const auto sha = CodeManifest::Sha256Hex(codes);
    // Makes a fill that writes the module piece by piece with the lowest bit of the byte at
    // `flipped` inverted. An index at or past the end, such as codes.size(), flips nothing.
    const auto pieces = [&](std::size_t flipped) {
        return [&codes, flipped](const CodeModules::ImageSink& sink) {
            std::vector<std::uint8_t> piece;
            // The step is the size of the piece just written, so a short last piece ends the loop:
            // 10000 bytes would go as 4093, 4093 and 1814. The odd size makes piece ends drift off
            // 4096-byte boundaries.
            for (std::size_t at = 0; at < codes.size(); at += piece.size()) {
                piece.assign(codes.begin() + at, codes.begin() + std::min(codes.size(), at + 4093));
                // `flipped` counts from the start of the module, so it is turned into an index
                // within this piece.
                if (flipped >= at && flipped < at + piece.size())
                    piece[flipped - at] ^= 0x01;
                // A sink that refuses a piece ends the fill, and the failure is passed on.
                if (!sink(piece))
                    return false;
            }
            return true;
        };
    };
    const auto halfThenFail = [&](const CodeModules::ImageSink& sink) {
        // Writes the first half for real, then reports failure whatever the sink said.
        return sink(std::span(codes).first(codes.size() / 2)) && false;
    };
    // A fill that gives up yields null; the two fills below claim success with wrong content, and
    // those throw.
    EXPECT_EQ(CodeModules::LoadFromImage("Codes", halfThenFail, sha), nullptr);
    EXPECT_THROW(CodeModules::LoadFromImage(
                     "Codes", [](const auto&) { return true; }, sha),
                 DllNotFoundException);
    // A single wrong bit in the very last byte is enough for a refusal.
    EXPECT_THROW(CodeModules::LoadFromImage("Codes", pieces(codes.size() - 1), sha), DllNotFoundException);
    EXPECT_TRUE(CodeModules::Loaded().empty());
    EXPECT_TRUE(g_printed.empty());

    // The same name loads after three failed attempts, so they leave nothing that blocks it.
    const auto main = CodeModules::LoadFromImage("Codes", pieces(codes.size()), sha);
    ASSERT_TRUE(main);
    ASSERT_EQ(CodeModules::Loaded().size(), 1u);
    EXPECT_EQ(g_printed, (std::vector<std::string>{"[game v1] Codes loaded"}));
}

TEST_F(CodeModulesTest, AcceptsMetadataOfTheRightShapeOnly) {
    MetadataImage image;
    image.assemblyName = "mscorlib";
    // The second section has no bytes; a length of 0 is a valid shape.
    image.sections = {{1, {1, 2, 3}}, {2, {}}};
    EXPECT_EQ(CodeModules::LoadMetadataForAOTAssembly(image.Write(), HomologousImageMode::SuperSet),
              LoadImageErrorCode::OK);
    EXPECT_EQ(CodeModules::LoadMetadataForAOTAssembly(Vorex::Testing::ToBytes("MZ.."), HomologousImageMode::SuperSet),
              LoadImageErrorCode::BAD_IMAGE_FORMAT);
    // Only the accepted image adds its name; the refused one leaves no entry.
    EXPECT_EQ(CodeModules::AcceptedMetadata(), (std::vector<std::string>{"mscorlib"}));
}

} // namespace
} // namespace Platform::CodeLoad
