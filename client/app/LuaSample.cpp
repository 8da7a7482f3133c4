/*
 * Feeds Lua scripts from the virtual file system to the script manager and runs them as part of
 * the client's frames. The loader marks a script as covered when it equals the built-in copy or is
 * listed in a manifest whose signature was verified. The sample installs that loader, creates the
 * Lua environment and forwards updates and the quit notice to the globals OnFrame and OnQuit. One
 * running flag gates these calls, and a failed frame clears it for good.
 */
#include "client/app/LuaSample.h"

#include <algorithm>

#include "framework/core/base/DevelopmentSetting.h"
#include "framework/core/crypto/SignatureUtil.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/Time.h"
#include "platform/log/ConsoleText.h"
#include "platform/log/Log.h"

namespace Vorex::Client {

using OrbGame::BattleScript::ScriptChunk;
using OrbGame::BattleScript::ScriptExeEnv;
using OrbGame::BattleScript::ScriptManager;
using OrbGame::BattleScript::StaticCallbacks;
using Platform::CodeLoad::CodeManifest;
namespace FS = Core::FileSystem;

// Every dot becomes a folder separator: "ui.main" gives "ui/main.lua" under the script root.
std::string VfsScriptLoader::PathOf(const std::string& scriptName) {
    std::string relative = scriptName;
    std::replace(relative.begin(), relative.end(), '.', '/');
    return kScriptRoot + relative + ".lua";
}

std::optional<CodeManifest> VfsScriptLoader::VerifiedManifest(std::span<const std::uint8_t> manifest,
                                                              std::span<const std::uint8_t> signature,
                                                              std::string_view publicKeyPem) {
    // The signature is checked over the raw bytes before parsing, so a manifest that fails it is
    // never parsed.
    if (!Core::SignatureUtil::VerifyEd25519(manifest, signature, publicKeyPem))
        return std::nullopt;
    return CodeManifest::Parse(manifest);
}

bool VfsScriptLoader::ListedWithDigest(const CodeManifest* manifest, const std::string& path,
                                       std::span<const std::uint8_t> bytes) {
    // Without a manifest nothing is listed. The size is compared before the digest, so the hash is
    // computed only when the sizes agree.
    const auto* entry = manifest ? manifest->Find(path) : nullptr;
    return entry && entry->size == bytes.size() && entry->storedSha256 == CodeManifest::Sha256Hex(bytes);
}

VfsScriptLoader::VfsScriptLoader() {
    const auto manifest = FS::VFileSystem::ReadAllBytes(CodeManifest::kManifestFile);
    const auto signature = FS::VFileSystem::ReadAllBytes(CodeManifest::kSignatureFile);
    // The key comes from the built-in package itself, as for the code load: a writable copy could be anyone's.
    const auto key = FS::InnerPackage::ExistsFile(CodeManifest::kPublicKeyFile)
                         ? FS::InnerPackage::ReadAllBytes(CodeManifest::kPublicKeyFile)
                         : std::nullopt;
    // All three files are needed. If one is missing or the signature fails, m_manifest stays empty
    // and only scripts equal to their built-in copy are covered.
    if (manifest && signature && key)
        m_manifest = VerifiedManifest(*manifest, *signature, std::string(key->begin(), key->end()));
}

ScriptChunk VfsScriptLoader::Load(const std::string& scriptName) {
    const std::string path = PathOf(scriptName);
    ScriptChunk chunk;
    chunk.bytes = FS::VFileSystem::ReadAllBytes(path);
    if (!chunk.bytes)
        return chunk;
    chunk.size = static_cast<std::int32_t>(chunk.bytes->size());
    // The bytes served above may come from a writable copy, so they are compared with the built-in
    // file itself. A script changed by an update differs here and needs a manifest entry to be
    // covered.
    const auto builtIn = FS::InnerPackage::ExistsFile(path) ? FS::InnerPackage::ReadAllBytes(path) : std::nullopt;
    chunk.covered = (builtIn && *builtIn == *chunk.bytes) ||
                    ListedWithDigest(m_manifest ? &*m_manifest : nullptr, path, *chunk.bytes);
    return chunk;
}

std::unique_ptr<LuaSample> LuaSample::Start() {
    std::unique_ptr<LuaSample> sample(new LuaSample());
    // Script output reaches the console like the game's own lines, whatever the run's verbosity.
    sample->m_consoleSink = Platform::Log::AddSink([](const Platform::LogEntry& entry) {
        if (entry.level == Platform::LogLevel::Info && entry.message.starts_with(StaticCallbacks::kPrintPrefix))
            Platform::WriteConsoleLine(entry, stderr);
    });
    // Loader and settings are in place before Create, so that scripts loaded from then on go
    // through them.
    ScriptManager::SetLoader(std::make_shared<VfsScriptLoader>());
    sample->m_manager.SetSettings(
        {.admitPrecompiled = false, .developmentSetting = Core::DevelopmentSetting::IsDevelopmentBuild()});
    sample->m_manager.Create(nullptr, -1, ScriptExeEnv::IsSingle, false);
    sample->m_running = true;
    auto& hub = Core::VorexCore::Instance();
    // The callbacks capture the raw object address, which stays the same when the returned
    // unique_ptr is moved; the destructor unregisters them while the hub still exists.
    LuaSample* self = sample.get();
    sample->m_frame = Core::Action(self, [self] { self->Frame(); });
    sample->m_quit = Core::Action(&self->m_quit, [self] { self->Quit(); });
    hub.RegisterUpdate(sample->m_frame);
    hub.RegisterOnApplicationQuit(sample->m_quit);
    return sample;
}

void LuaSample::Frame() {
    if (!m_running)
        return;
    lua_State* L = m_manager.LuaEnvPtr();
    try {
        // The order follows Lua's stack: the function is prepared first, then its one argument is
        // pushed, then the call names 1 argument and 0 results.
        const int handler = m_manager.PrepareGlobalMethod("OnFrame");
        lua_pushnumber(L, Platform::Time::DeltaTime());
        if (m_manager.CallGlobalMethod(1, 0, handler) != 0)
            m_running = false; // logged by the call; one error, not one per frame
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
        m_running = false;
    }
}

void LuaSample::Quit() {
    // Reached from the quit notice and again from the destructor. The flag lets OnQuit run at most
    // once, and not at all after a failed frame, while Destroy is called both times and so has to
    // accept a repeat.
    if (m_manager.luaEnv() && m_running) {
        try {
            const int handler = m_manager.PrepareGlobalMethod("OnQuit");
            m_manager.CallGlobalMethod(0, 0, handler);
        } catch (const std::exception& e) {
            // Logged and not passed on, so that the environment is still destroyed below.
            Platform::Log::Error(e.what());
        }
    }
    m_running = false;
    m_manager.Destroy();
}

LuaSample::~LuaSample() {
    // After the quit notice the hub is gone with its lists; before it, the callbacks come off.
    if (!Core::VorexCore::IsApplicationQuit()) {
        auto& hub = Core::VorexCore::Instance();
        hub.UnRegisterUpdate(m_frame);
        hub.UnRegisterOnApplicationQuit(m_quit);
    }
    // Comes before the loader and the sink are removed, so that OnQuit can still load scripts and
    // its prints still reach the console.
    Quit();
    ScriptManager::SetLoader(nullptr);
    Platform::Log::RemoveSink(m_consoleSink);
}

} // namespace Vorex::Client
