// The battle-script loader's cover of precompiled chunks: a chunk counts as covered only when the code manifest's
// signature verifies and the manifest lists the module with its size and digest; the manager then loads it only
// with precompiled chunks admitted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include <lauxlib.h>

#include "client/app/LuaSample.h"
#include "framework/core/crypto/SignatureUtil.h"
#include "platform/testing/TempFolder.h"

namespace {

using namespace OrbGame::BattleScript;
using Platform::CodeLoad::CodeManifest;
using Vorex::Client::VfsScriptLoader;
using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps the compiled chunk's bytes as they are on disk. A file that cannot be opened
// reads as an empty string, which the test below checks for in the compiled module.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A signing key and a precompiled module, made by the system's tools.
struct SignedRelease {
    // A fatal ASSERT_ cannot be used in a constructor, so a tool that fails is only recorded here
    // and construction goes on; the test then stops at its own check that `compiled` is not empty.
    SignedRelease() {
        const std::string key = folder / "key.pem";
        EXPECT_EQ(std::system(("openssl genpkey -algorithm ed25519 -out " + key + " 2>/dev/null").c_str()), 0);
        privateKey = ReadFile(key);
        publicKey = Vorex::Core::SignatureUtil::PublicKeyPem(privateKey);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the source before luac opens it.
        std::ofstream(folder / "rules.lua") << "return 'compiled rules'";
        EXPECT_EQ(std::system(("luac5.4 -o " + (folder / "rules.luac") + " " + (folder / "rules.lua")).c_str()), 0);
        compiled = ToBytes(ReadFile(folder / "rules.luac"));
    }
    // The manifest listing `bytes` at the module's path, and its signature by this key.
    std::pair<Bytes, Bytes> Sign(const Bytes& bytes) const {
        CodeManifest manifest;
        manifest.version = "2";
        manifest.files.push_back({VfsScriptLoader::PathOf("battle.rules"), bytes.size(), CodeManifest::Sha256Hex(bytes),
                                  CodeManifest::Sha256Hex(bytes)});
        const Bytes text = ToBytes(manifest.ToJson());
        // The signature covers exactly these bytes, so they are returned along with it instead of
        // being built again from the manifest.
        return {text, *Vorex::Core::SignatureUtil::SignEd25519(text, privateKey)};
    }

    Vorex::Testing::TempFolder folder;
    std::string privateKey;
    std::string publicKey;
    Bytes compiled;
};

// Serves `bytes` as battle.rules, covered as the client's loader decides it.
struct CoverLoader : BattleScriptLoader {
    // Verifies the manifest afresh on each load, from whatever bytes, signature and key the case
    // has put into the fields. A manifest that does not verify is passed on as a null pointer, so
    // the chunk is still served but goes out as not covered. Any other module name gets an empty
    // chunk.
    ScriptChunk Load(const std::string& name) override {
        if (name != "battle.rules")
            return {};
        const auto manifest = VfsScriptLoader::VerifiedManifest(manifestBytes, signature, publicKey);
        const std::string path = VfsScriptLoader::PathOf(name);
        return {bytes, static_cast<std::int32_t>(bytes.size()),
                VfsScriptLoader::ListedWithDigest(manifest ? &*manifest : nullptr, path, bytes)};
    }
    Bytes bytes, manifestBytes, signature;
    std::string publicKey;
};

// Runs one full life of the manager and returns what `require` gave: the module's value or the
// error text. Loader and settings go in before Create, so the new environment starts with them.
std::string RequireRules(ScriptManager& manager, bool admit, const std::shared_ptr<CoverLoader>& loader) {
    ScriptManager::SetLoader(loader);
    manager.SetSettings({.admitPrecompiled = admit});
    manager.Create(nullptr, -1, ScriptExeEnv::IsSingle, false);
    lua_State* L = manager.LuaEnvPtr();
    // pcall turns a refused load into a message in `r`, and tostring makes either outcome a
    // string, so both come back the same way.
    manager.luaEnv()->DoString("local ok, r = pcall(require, 'battle.rules') return tostring(r)");
    // Copied out at once, because Lua's pointer holds only while the value is on the stack, which
    // the next line clears.
    std::string result = lua_tostring(L, -1);
    lua_settop(L, 0);
    manager.Destroy();
    // The loader and the admit flag are set through static calls and would outlive this manager,
    // so both are put back for the next case.
    ScriptManager::SetLoader(nullptr);
    StaticCallbacks::AdmitPrecompiled(false);
    return result;
}

TEST(VfsScriptLoader, ModulePathsUnderTheScriptRoot) {
    EXPECT_EQ(VfsScriptLoader::PathOf("entry_point"), "LuaProject/entry_point.lua");
    EXPECT_EQ(VfsScriptLoader::PathOf("skill.fire.ball"), "LuaProject/skill/fire/ball.lua");
}

TEST(VfsScriptLoader, PrecompiledChunkLoadsOnlyWhenSignedAndAdmitted) {
    SignedRelease release;
    ASSERT_FALSE(release.compiled.empty());
    const auto [manifest, signature] = release.Sign(release.compiled);
    Bytes changed = release.compiled;
    // Flipping one bit keeps the length, so the size in the manifest still matches and only the
    // digest can tell the chunks apart.
    changed.back() ^= 1;
    Bytes tamperedManifest = manifest;
    tamperedManifest[tamperedManifest.size() / 2] ^= 1;
    SignedRelease otherKey;

    // Each refused row differs from the last row, "Signed", in a single input, so its refusal can
    // be put down to that input.
    struct Case {
        const char* name;
        Bytes bytes, manifest, signature;
        std::string key;
        bool admit;
        const char* expected;
    };
    // Only part of Lua's message, since the result is searched and not compared whole. The rows
    // keep pointers into this string, so it has to outlive them.
    const std::string refused = "attempt to load a binary chunk";
    const Case cases[] = {
        {"SignedButNotAdmitted", release.compiled, manifest, signature, release.publicKey, false, refused.c_str()},
        {"Unsigned", release.compiled, manifest, {}, release.publicKey, true, refused.c_str()},
        {"SignedByAnotherKey", release.compiled, manifest, signature, otherKey.publicKey, true, refused.c_str()},
        {"ManifestChangedAfterSigning", release.compiled, tamperedManifest, signature, release.publicKey, true,
         refused.c_str()},
        {"ChunkChangedAfterSigning", changed, manifest, signature, release.publicKey, true, refused.c_str()},
        {"Signed", release.compiled, manifest, signature, release.publicKey, true, "compiled rules"},
    };
    // One manager serves all rows. The accepted row comes last, which also shows that five
    // refusals leave nothing behind that blocks a later load.
    ScriptManager manager;
    for (const Case& c : cases) {
        auto loader = std::make_shared<CoverLoader>();
        loader->bytes = c.bytes;
        loader->manifestBytes = c.manifest;
        loader->signature = c.signature;
        loader->publicKey = c.key;
        const std::string result = RequireRules(manager, c.admit, loader);
        EXPECT_NE(result.find(c.expected), std::string::npos) << c.name << ": " << result;
    }
}

} // namespace
