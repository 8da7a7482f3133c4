// client/app/LuaSample.h
//
// LuaSample — the client run's battle scripts: the script manager with a loader that reads modules through the
// virtual file system (so a patched script wins over the built-in one), the entry module "entry_point" booted
// from LuaProject, the script's global OnFrame called once per frame through PreparePcall/PCall, OnQuit called and
// the environment destroyed at the quit notice. Script output reaches the console as "LuaBattleScript: " lines.
// VfsScriptLoader — module "a.b" is LuaProject/a/b.lua. Its bytes are "covered" (may be a precompiled chunk when
// the manager admits them) only when the built-in package holds the same bytes or the signed code manifest lists
// the path with their size and digest, its signature checked with the built-in key as the code load checks it.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app-core/battle-script/ScriptManager.h"
#include "framework/core/base/Delegate.h"
#include "platform/codeload/CodeManifest.h"

namespace Vorex::Client {

class VfsScriptLoader : public OrbGame::BattleScript::BattleScriptLoader {
public:
    static constexpr const char* kScriptRoot = "LuaProject/";

    // The virtual path of module `scriptName`.
    static std::string PathOf(const std::string& scriptName);
    // The manifest in `manifest` when `signature` is its Ed25519 signature by `publicKeyPem`; otherwise none.
    static std::optional<Platform::CodeLoad::CodeManifest> VerifiedManifest(std::span<const std::uint8_t> manifest,
                                                                            std::span<const std::uint8_t> signature,
                                                                            std::string_view publicKeyPem);
    // Whether `manifest` lists `path` with the size and stored digest of `bytes`.
    static bool ListedWithDigest(const Platform::CodeLoad::CodeManifest* manifest, const std::string& path,
                                 std::span<const std::uint8_t> bytes);

    // Reads the signed code manifest of the virtual file system once (none when it is missing or does not verify).
    VfsScriptLoader();
    OrbGame::BattleScript::ScriptChunk Load(const std::string& scriptName) override;

private:
    std::optional<Platform::CodeLoad::CodeManifest> m_manifest;
};

class LuaSample {
public:
    // Makes the manager, boots "entry_point" and registers the per-frame call and the quit notice.
    static std::unique_ptr<LuaSample> Start();
    ~LuaSample();
    LuaSample(const LuaSample&) = delete;
    LuaSample& operator=(const LuaSample&) = delete;

private:
    LuaSample() = default;
    void Frame();
    void Quit();

    OrbGame::BattleScript::ScriptManager m_manager;
    Core::Action m_frame;
    Core::Action m_quit;
    int m_consoleSink = -1;
    bool m_running = false;
};

} // namespace Vorex::Client
