// app-core/battle-script/ScriptManager.h
//
// ScriptManager — the single owner of the game's battle-script environment. Create makes a fresh Env (destroying
// one that exists first, so its state is closed), lets the register install the game's host modules, and boots the
// entry module "entry_point" with the globals IsClient, mode and IsNewbie. Boot runs the hello line as chunk
// "Init" and then calls `require` with the module name as a string argument (never pasted into source); its
// failures are logged "BootLScript {0} Exception:{1} " and never leave it. Destroy disposes the Env; a second
// Destroy does nothing. The loader given to SetLoader serves module bytes to the searcher. Without an environment
// (before Create, after Destroy) PrepareGlobalMethod, CallGlobalMethod and RegLuaModule fail with std::logic_error
// "this lua env had disposed!", and Boot logs that failure like any other.
// Settings: precompiled chunks are refused unless admitPrecompiled is on, and then only covered ones (see
// ScriptChunk); the socket library and the debugger-port global exist only with developmentSetting on (the host
// fills it from its development setting).
// BattleScriptLoader — the game's module source. AbstractScriptRegister — the game's module installer.
// Threads: main thread only; nothing is synchronised.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app-core/battle-script/Env.h"

namespace OrbGame::BattleScript {

enum class ScriptExeEnv : std::int32_t { IsPVP = 1, IsHall = 2, IsSingle = 3 };

class BattleScriptLoader {
public:
    virtual ~BattleScriptLoader() = default;
    // The bytes of the module `scriptName` (see ScriptChunk); no bytes: not found.
    virtual ScriptChunk Load(const std::string& scriptName) = 0;
};

class ScriptManager;

class AbstractScriptRegister {
public:
    virtual ~AbstractScriptRegister() = default;
    virtual void OnRegister(ScriptManager& mgr) = 0;
    void Register(ScriptManager& mgr) { OnRegister(mgr); }

protected:
    static void RegisterFunction(ScriptManager& mgr, const std::string& name, lua_CSFunction opener);
};

struct ScriptManagerSettings {
    // Admit precompiled chunks that the loader reports as covered (built-in or signed). Off: text only.
    bool admitPrecompiled = false;
    // The host's development setting: the socket library and the "EMMY_PORT" global exist only with it on.
    bool developmentSetting = false;
};

class ScriptManager {
public:
    static constexpr int LOCAL_PLAYER_DEBUG_PORT = 9966;
    static constexpr int DEFAULT_ENV_INDEX = -2147483646;
    static constexpr const char* init_battle_script_lua = "print('Hello, loaded lua BattleScript')";
    static constexpr const char* HARD_CODED_ENTRY = "entry_point";
    static constexpr const char* kWillRegister = "will  reg  LScriptFunction_Executer";
    static constexpr const char* kAfterRegister = "after reg  LScriptFunction_Executer";
    static constexpr const char* kBootFailed = "BootLScript {0} Exception:{1} ";
    static constexpr const char* kDestroyFailed = "ScriptManager Destroy: ";
    static constexpr const char* kSocketLibrary = "socket.core";
    static constexpr const char* kSocketRefused = "the socket library is available only with the development setting";

    ScriptManager();
    static ScriptManager& Instance();
    static void SetInstance(std::unique_ptr<ScriptManager> instance);

    static void SetLoader(std::shared_ptr<BattleScriptLoader> loader);
    static bool HasLoader();

    void SetSettings(const ScriptManagerSettings& settings) { m_settings = settings; }
    const ScriptManagerSettings& Settings() const { return m_settings; }

    void Create(AbstractScriptRegister* reg, int debugPort, ScriptExeEnv exeEnv, bool isNewbie);
    void Boot(const std::string& luaModule, int debugPort, ScriptExeEnv exeEnv, bool isNewbie);
    void Destroy();

    Env* luaEnv() const { return m_luaEnv.get(); }
    lua_State* LuaEnvPtr() const;
    int Top() const;
    int debugPort() const { return m_debugPort; }

    int PrepareGlobalMethod(const std::string& methodName);
    int CallGlobalMethod(int argCount, int resultCount, int errFunc);

    static void BeginOpenLibs(lua_State* L);
    static void PushLibFuncs(lua_State* L, const std::vector<std::pair<std::string, lua_CSFunction>>& funcs);
    static void SetIntField(lua_State* L, int value, const std::string& name);
    static void EndOpenLibs(lua_State* L);

    int RegLuaModule(const std::string& moduleName, lua_CSFunction opener);

private:
    Env& LiveEnv() const;
    void InstallSocketLibrary();
    void RunRequire(const std::string& luaModule);

    std::unique_ptr<Env> m_luaEnv;
    int m_debugPort = -1;
    ScriptManagerSettings m_settings;
    static inline std::unique_ptr<ScriptManager> _Instance;
    static inline std::shared_ptr<BattleScriptLoader> _loader;
    static inline std::int32_t s_OpenIndex = 0;
    // The instance (its environment closed), the loader and the library-table counter in Platform::ProcessReset.
    static const bool s_resetRegistered;
};

} // namespace OrbGame::BattleScript
