// The code loading of a signed release, in one run: the patch screen's StartLoad_HotfixCodes over a built-in package
// written by the content builder (the sample game's modules packaged, enciphered and signed, the main module padded
// to VOREX_BENCH_MIB, default 20, so that the work per byte shows): the code manifest verified, every file fetched
// through the asset manager and checked against the manifest, the settings, the metadata and the modules deciphered,
// the modules mapped from sealed memory files and StartGame called. The peer is `openssl dgst -sha256` plus
// `openssl enc -d -aes-256-ecb` of the stored main module: two processes, the file read from the page cache, the
// output written to a file; it checks nothing (its digest is printed, not compared), verifies no signature and maps
// nothing, so it does one digest and one deciphering of the biggest file where ours does the whole load. Every
// output is checked: ours by the game started from the loaded modules with no error logged, the peer's deciphered
// file against the plain image. Set-up (the engine, the framework and the asset manager started over the package, a
// fresh writable folder) and tear-down (quit, the process-wide reset) stay outside the timed region. Rounds are
// paired (bench/PairedRuns.h).
//   CodeLoadBench
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/PairedRuns.h"
#include "client/shell/CodeLoader.h"
#include "client/shell/ShellStartup.h"
#include "client/shell/hotfix/TarselHotfixController.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/asset/resources/ResourceLoader.h"
#include "framework/core/crypto/EncryptUtil.h"
#include "platform/async/Routine.h"
#include "platform/codeload/CodeModules.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/storage/BuiltinPackage.h"
#include "tools/content-builder/CodePackager.h"
#include "tools/content-builder/PackageBuilder.h"

namespace {

namespace fs = std::filesystem;
namespace CB = Vorex::Tools::ContentBuilder;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kKey = "bench-dll-key";
constexpr const char* kMainModule = "Assets/HotUpdateDlls/HotUpdateDll/Codes.dll.bytes";

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "CodeLoadBench: %s\n", what);
        std::exit(1);
    }
}

Bytes ToBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

struct Fixture {
    fs::path folder;
    std::string package;
    fs::path storedMain; // the peer's input
    Bytes plainMain;
    std::string keyHex;
};

Fixture Make() {
    Fixture f;
    f.folder = fs::temp_directory_path() / ("vorex-code-load-bench-" + std::to_string(::getpid()));
    fs::remove_all(f.folder);
    fs::create_directories(f.folder);
    const fs::path pem = f.folder / "signing.pem";
    Check(std::system(("openssl genpkey -algorithm ed25519 -out " + pem.string() + " 2>/dev/null").c_str()) == 0,
          "openssl made no signing key");
    const Bytes key = Platform::FileSystem::ReadAllBytes(pem.string());

    // The loader maps what the module's program headers name and ignores the bytes after them.
    const std::string modules = VOREX_SAMPLE_CODE_DIR "/v1/";
    f.plainMain = Platform::FileSystem::ReadAllBytes(modules + "Codes.so");
    const char* mib = std::getenv("VOREX_BENCH_MIB");
    const std::size_t padding = static_cast<std::size_t>(mib ? std::atoi(mib) : 20) << 20;
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < padding; ++i) {
        x = x * 1103515245u + 12345u;
        f.plainMain.push_back(static_cast<std::uint8_t>(x >> 24));
    }

    CB::CodePackageDescription code;
    code.resourceVersion = "1";
    code.dllEncryptKey = kKey;
    code.modules = {{"Scripts", Platform::FileSystem::ReadAllBytes(modules + "Scripts.so")}, {"Codes", f.plainMain}};
    code.aotModules = {"mscorlib", "System"};
    code.privateKeyPem = std::string(key.begin(), key.end());
    CB::PackageDescription package;
    package.files.push_back(
        {Vorex::Framework::Asset::AssetManagerSetting::FilePath(), ToBytes(R"({"assetLoaderType":1})")});
    for (const auto& file : CB::CodePackager::Package(code)) {
        if (!file.asset) {
            package.files.push_back({file.virtualPath, file.bytes});
            continue;
        }
        // The resources folder's name of an asset: its lower-cased file name. Enciphered bytes do not deflate.
        std::string name = file.virtualPath.substr(file.virtualPath.find_last_of('/') + 1);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        package.rawEntries.push_back({"resources/" + name, file.bytes, false});
        if (file.virtualPath == kMainModule) {
            f.storedMain = f.folder / "Codes.dll.bytes";
            std::ofstream(f.storedMain, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.bytes.data()),
                       static_cast<std::streamsize>(file.bytes.size()));
        }
    }
    Check(!f.storedMain.empty(), "the packager wrote no main module");
    CB::PackageOptions options;
    options.basePath = (f.folder / "base.apk").string();
    CB::PackageBuilder::Build(package, options);
    f.package = options.basePath;

    static constexpr char kHex[] = "0123456789abcdef";
    for (auto b : Vorex::Core::EncryptUtil::DeriveKeyBytes(kKey, 32)) {
        f.keyHex.push_back(kHex[b >> 4]);
        f.keyHex.push_back(kHex[b & 15]);
    }
    return f;
}

// One code loading on a fresh engine and writable folder: from the routine's start to its end.
double OurLoad(const Fixture& f) {
    const fs::path writable = f.folder / "persistent";
    fs::remove_all(writable);
    double seconds = 0;
    {
        Platform::EngineOptions options;
        options.app.dataPath = f.package;
        options.app.persistentDataPath = writable.string();
        Platform::Engine engine(options);
        Platform::BuiltinPackage::Open();
        Vorex::Shell::ShellStartup::Init();
        Vorex::Framework::Asset::ResourceLoader::RegistBuilder();
        Vorex::Framework::Asset::AssetManager::Init();
        Platform::LogCapture log;
        auto screen = Platform::SceneObject::Create("TarselHotfixController");
        auto controller = screen->AddComponent<Vorex::Shell::TarselHotfixController>();
        controller->SetEnabled(false); // no update: only the code loading runs
        controller->codeResVersion = "1";
        int frames = 0;
        seconds = Vorex::Bench::SecondsOf([&] {
            const auto handle = Platform::StartRoutine(*controller, controller->StartLoad_HotfixCodes());
            for (; frames < 1000 && Platform::IsRoutineRunning(handle); ++frames)
                engine.Step(0.02f);
        });
        Check(frames < 1000, "the code loading did not end");
        Check(Vorex::Shell::CodeLoader::Update && Platform::CodeLoad::CodeModules::Loaded().size() == 2,
              "the game did not start from the loaded modules");
        Check(log.Count(Platform::LogLevel::Error) == 0 && log.Count(Platform::LogLevel::Exception) == 0,
              "the code loading logged an error");
        engine.Quit();
        Platform::BuiltinPackage::Close();
    }
    Check(Platform::ProcessReset::ResetAll().empty(), "a process-wide reset failed");
    return seconds;
}

double PeerLoad(const Fixture& f) {
    const fs::path out = f.folder / "Codes.dll";
    const std::string in = f.storedMain.string();
    const std::string command = "openssl dgst -sha256 " + in + " >/dev/null && openssl enc -d -aes-256-ecb -K " +
                                f.keyHex + " -in " + in + " -out " + out.string();
    int status = -1;
    const double seconds = Vorex::Bench::SecondsOf([&] { status = std::system(command.c_str()); });
    Check(status == 0 && Platform::FileSystem::ReadAllBytes(out.string()) == f.plainMain,
          "openssl's deciphered file is not the plain image");
    fs::remove(out);
    return seconds;
}

} // namespace

int main() {
    const Fixture f = Make();
    const std::string what = "code loading, main module " + std::to_string(f.plainMain.size() >> 20) + " MiB";
    auto& pairs = Vorex::Bench::AllPairs()[what];
    for (int round = 0, rounds = Vorex::Bench::PairCount(15); round < rounds; ++round) {
        pairs.AddOurs(OurLoad(f));
        pairs.AddPeer(PeerLoad(f));
    }
    pairs.Print(what, "ours (manifest, every file fetched, checked, deciphered; modules mapped; StartGame)",
                "peer (openssl dgst + enc -d of the stored main module)");
    fs::remove_all(f.folder);
    return 0;
}
