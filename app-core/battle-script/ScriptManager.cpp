#include "app-core/battle-script/ScriptManager.h"

#include <stdexcept>

#include <lauxlib.h>
#include <lualib.h>

#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace OrbGame::BattleScript {

namespace {

int SocketRefusedBody(lua_State* L) {
    lua_pushstring(L, ScriptManager::kSocketRefused);
    return kRaiseTop;
}

} // namespace

void AbstractScriptRegister::RegisterFunction(ScriptManager& mgr, const std::string& name, lua_CSFunction opener) {
    mgr.RegLuaModule(name, opener);
}

const bool ScriptManager::s_resetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::AppCore, "BattleScript.ScriptManager", [] {
        _Instance.reset();
        _loader.reset();
        s_OpenIndex = 0;
    });

ScriptManager::ScriptManager() {
    StaticCallbacks::Loader([](std::string& filepath) -> ScriptChunk {
        if (_loader)
            return _loader->Load(filepath);
        return {};
    });
}

ScriptManager& ScriptManager::Instance() {
    if (!_Instance)
        _Instance = std::make_unique<ScriptManager>();
    return *_Instance;
}

void ScriptManager::SetInstance(std::unique_ptr<ScriptManager> instance) {
    _Instance = std::move(instance);
}

void ScriptManager::SetLoader(std::shared_ptr<BattleScriptLoader> loader) {
    _loader = std::move(loader);
}

bool ScriptManager::HasLoader() {
    return _loader != nullptr;
}

void ScriptManager::Create(AbstractScriptRegister* reg, int debugPort, ScriptExeEnv exeEnv, bool isNewbie) {
    // A second Create closes the first state, so nothing its scripts hold outlives it.
    Destroy();
    m_luaEnv = std::make_unique<Env>();
    StaticCallbacks::AdmitPrecompiled(m_settings.admitPrecompiled);
    InstallSocketLibrary();
    m_luaEnv->EnableGenerationGC();
    Platform::Log::Info(kWillRegister);
    if (reg)
        reg->OnRegister(*this);
    Platform::Log::Info(kAfterRegister);
    Boot(HARD_CODED_ENTRY, debugPort, exeEnv, isNewbie);
}

void ScriptManager::InstallSocketLibrary() {
    lua_State* L = m_luaEnv->L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_getfield(L, -1, LUA_LOADLIBNAME);
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, m_settings.developmentSetting ? StaticCallbacks::LoadSocketCore
                                                       : HostFunction<&SocketRefusedBody>());
    lua_setfield(L, -2, kSocketLibrary);
    lua_pop(L, 3);
}

void ScriptManager::RunRequire(const std::string& luaModule) {
    lua_State* L = m_luaEnv->L();
    const int handler = load_error_func(L, m_luaEnv->ErrorFuncRef());
    // A raw lookup: a metatable the scripts put on _G cannot raise outside the protected call.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(L, "require");
    lua_rawget(L, -2);
    lua_remove(L, -2);
    lua_pushlstring(L, luaModule.data(), luaModule.size());
    if (lua_pcall(L, 1, 0, handler) != LUA_OK) {
        m_luaEnv->ThrowExceptionFromError(handler - 1);
        lua_settop(L, handler - 1);
        return;
    }
    lua_remove(L, handler);
}

void ScriptManager::Boot(const std::string& luaModule, int debugPort, ScriptExeEnv, bool isNewbie) {
    try {
        Env& env = LiveEnv();
        lua_State* L = env.L();
        // A failing set (a raising __newindex on _G) leaves its message: the top is put back either way.
        const int top = lua_gettop(L);
        lua_pushboolean(L, 1);
        xlua_setglobal(L, "IsClient");
        lua_settop(L, top);
        env.PrepareGlobal("mode", std::string("client"));
        lua_pushboolean(L, isNewbie ? 1 : 0);
        xlua_setglobal(L, "IsNewbie");
        lua_settop(L, top);
        m_debugPort = debugPort;
        // The debugger port opens a listener in the scripts: development builds only.
        if (debugPort > 0 && m_settings.developmentSetting)
            env.PrepareGlobal("EMMY_PORT", debugPort);
        env.DoString(std::string_view(init_battle_script_lua), "Init");
        if (!luaModule.empty())
            RunRequire(luaModule);
    } catch (const std::exception& e) {
        Platform::Log::Error(FormatText(kBootFailed, luaModule, e.what()));
    }
}

void ScriptManager::Destroy() {
    if (!m_luaEnv)
        return;
    try {
        m_luaEnv->Dispose();
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
    m_luaEnv.reset();
}

lua_State* ScriptManager::LuaEnvPtr() const {
    return m_luaEnv ? m_luaEnv->L() : nullptr;
}

int ScriptManager::Top() const {
    return m_luaEnv ? m_luaEnv->Top() : 0;
}

Env& ScriptManager::LiveEnv() const {
    // Before Create and after Destroy there is no state: a use fails as a use of a disposed environment does.
    if (!m_luaEnv) [[unlikely]]
        throw std::logic_error(Env::kDisposed);
    return *m_luaEnv;
}

int ScriptManager::PrepareGlobalMethod(const std::string& methodName) {
    return LiveEnv().PreparePcall(methodName);
}

int ScriptManager::CallGlobalMethod(int argCount, int resultCount, int errFunc) {
    return LiveEnv().PCall(argCount, resultCount, errFunc);
}

void ScriptManager::BeginOpenLibs(lua_State* L) {
    lua_newtable(L);
}

void ScriptManager::PushLibFuncs(lua_State* L, const std::vector<std::pair<std::string, lua_CSFunction>>& funcs) {
    for (const auto& [name, function] : funcs) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name.c_str());
    }
}

void ScriptManager::SetIntField(lua_State* L, int value, const std::string& name) {
    xlua_pushinteger(L, value);
    lua_setfield(L, -2, name.c_str());
}

void ScriptManager::EndOpenLibs(lua_State* L) {
    xlua_pushinteger(L, s_OpenIndex);
    lua_setfield(L, -2, "_OPENINDEX");
    ++s_OpenIndex;
}

int ScriptManager::RegLuaModule(const std::string& moduleName, lua_CSFunction opener) {
    return LiveEnv().RegLuaModule(moduleName, opener);
}

} // namespace OrbGame::BattleScript
