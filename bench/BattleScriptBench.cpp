// The battle-script host against raw Lua in the same state (Lua itself is the peer; goal: ours within 1.2x):
//   - a global script function called each frame through PreparePcall/PCall against lua_getglobal + lua_pcall;
//   - a userdata field read through the description's __index closure (protected getter call) against a plain C
//     __index returning the same value, in ns per read;
//   - require of 1,000 small modules through the loader searcher against the same bytes compiled by
//     package.preload loaders.
// Beside each row a second peer does in raw Lua the work the host is meant to do besides the plain call (the
// traceback handler pushed and removed; the getter looked up and called in protected mode; a searcher asked after
// the preload searcher, compiling under the slash-separated chunk name), so the second ratio is what the host
// itself adds.
// Paired, alternating rounds through bench/PairedRuns.h; every side's result is checked against the other's.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lauxlib.h>

#include "app-core/battle-script/ScriptManager.h"
#include "app-core/battle-script/Userdata.h"
#include "bench/PairedRuns.h"

namespace {

using namespace OrbGame::BattleScript;
using Vorex::Bench::Pairs;

constexpr int kFrames = 200'000;
constexpr int kReads = 2'000'000;
constexpr int kModules = 1000;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "outputs differ: %s\n", what);
        std::exit(1);
    }
}

double GlobalNumber(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

void FrameCalls(int rounds) {
    Env env;
    env.DoString("n = 0 function OnFrame(dt) n = n + dt end");
    lua_State* L = env.L();
    const std::string onFrame = "OnFrame";
    const int ref = env.ErrorFuncRef();
    Pairs pairs, stated;
    std::int64_t steadyBytes = 0;
    for (int r = 0; r < rounds; ++r) {
        env.DoString("n = 0");
        const double oursSeconds = Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kFrames; ++i) {
                const int handler = env.PreparePcall(onFrame);
                lua_pushnumber(L, 1);
                env.PCall(1, 0, handler);
            }
        });
        pairs.AddOurs(oursSeconds);
        stated.AddOurs(oursSeconds);
        const double ours = GlobalNumber(L, "n");
        env.DoString("n = 0");
        pairs.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kFrames; ++i) {
                lua_getglobal(L, "OnFrame");
                lua_pushnumber(L, 1);
                lua_pcall(L, 1, 0, 0);
            }
        }));
        const double peer = GlobalNumber(L, "n");
        env.DoString("n = 0");
        stated.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kFrames; ++i) {
                lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
                const int handler = lua_gettop(L);
                lua_getglobal(L, "OnFrame");
                lua_pushnumber(L, 1);
                lua_pcall(L, 1, 0, handler);
                lua_remove(L, handler);
            }
        }));
        Check(ours == kFrames && peer == kFrames && GlobalNumber(L, "n") == kFrames && env.Top() == 0, "frame calls");
    }
    // A steady frame allocates nothing: the collector stopped, the state's bytes before and after 1,000 frames.
    env.StopGc();
    const std::int64_t before = env.LuaMemory();
    for (int i = 0; i < 1000; ++i) {
        const int handler = env.PreparePcall("OnFrame");
        lua_pushnumber(L, 1);
        env.PCall(1, 0, handler);
    }
    steadyBytes = env.LuaMemory() - before;
    env.RestartGc();
    pairs.Print(std::to_string(kFrames) + " frames of OnFrame(dt), PreparePcall/PCall vs lua_getglobal + lua_pcall",
                "host", "raw lua");
    std::printf("  goal: ratio at most 1.2; state bytes allocated over 1000 steady frames: %lld\n",
                static_cast<long long>(steadyBytes));
    stated.Print("  the same frames vs raw lua with the traceback handler pushed, passed and removed", "host",
                 "raw lua + handler");
}

int GetId(lua_State* L) {
    lua_pushinteger(L, static_cast<UserdataPtr*>(lua_touserdata(L, 1))->entityId);
    return 1;
}

int PlainIndex(lua_State* L) {
    lua_pushinteger(L, static_cast<UserdataPtr*>(lua_touserdata(L, 1))->entityId);
    return 1;
}

// A C __index doing what the host's must: the getter looked up in the table of upvalue 1, called protected.
int GetterIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TFUNCTION)
        return 0;
    lua_pushvalue(L, 1);
    lua_pcall(L, 1, 1, 0);
    return 1;
}

void FieldReads(int rounds) {
    Env env;
    lua_State* L = env.L();
    Userdata description(1, "Bench.Entity");
    description.RegisterGetField("id", HostFunction<&GetId>());
    static_cast<UserdataPtr*>(lua_newuserdatauv(L, sizeof(UserdataPtr), 0))->entityId = 3;
    description.RegisterIndexer(L);
    lua_setglobal(L, "ours");
    static_cast<UserdataPtr*>(lua_newuserdatauv(L, sizeof(UserdataPtr), 0))->entityId = 3;
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &PlainIndex);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "peer");
    static_cast<UserdataPtr*>(lua_newuserdatauv(L, sizeof(UserdataPtr), 0))->entityId = 3;
    lua_createtable(L, 0, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, HostFunction<&GetId>()); // the same getter as the host's
    lua_setfield(L, -2, "id");
    lua_pushcclosure(L, &GetterIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "stated");
    env.DoString("function sum(u, n) local s = 0 for i = 1, n do s = s + u.id end return s end");
    const auto run = [&](const char* value) {
        lua_getglobal(L, "sum");
        lua_getglobal(L, value);
        lua_pushinteger(L, kReads);
        lua_pcall(L, 2, 1, 0);
        const lua_Integer s = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return s;
    };
    Pairs pairs, stated;
    for (int r = 0; r < rounds; ++r) {
        lua_Integer ours = 0, peer = 0, withGetter = 0;
        const double oursSeconds = Vorex::Bench::SecondsOf([&] { ours = run("ours"); });
        pairs.AddOurs(oursSeconds);
        stated.AddOurs(oursSeconds);
        pairs.AddPeer(Vorex::Bench::SecondsOf([&] { peer = run("peer"); }));
        stated.AddPeer(Vorex::Bench::SecondsOf([&] { withGetter = run("stated"); }));
        Check(ours == 3LL * kReads && peer == ours && withGetter == ours, "field reads");
    }
    pairs.Print(std::to_string(kReads) + " userdata field reads, __index closure with protected getter vs plain C "
                                         "__index",
                "host", "raw lua");
    std::printf("  per read: host %.1f ns, raw lua %.1f ns; goal: ratio at most 1.2\n",
                pairs.Ours().median / kReads * 1e9, pairs.Peer().median / kReads * 1e9);
    stated.Print("  the same reads vs a C __index that calls the getter of its upvalue table protected", "host",
                 "raw lua + protected getter");
    std::printf("  per read: raw lua + protected getter %.1f ns\n", stated.Peer().median / kReads * 1e9);
}

std::string ModuleName(int i) {
    return "mods.m" + std::to_string(i);
}

std::string ModuleSource(int i) {
    return "local M = {} M.id = " + std::to_string(i) + " function M.get() return M.id end return M";
}

struct MemoryLoader : BattleScriptLoader {
    ScriptChunk Load(const std::string& name) override {
        const auto it = modules.find(name);
        if (it == modules.end())
            return {};
        return {it->second, static_cast<std::int32_t>(it->second.size()), false};
    }
    std::map<std::string, std::vector<std::uint8_t>> modules;
};

// The peer's preload loader: compiles the module's bytes (an upvalue) and runs it, as a searcher's chunk runs.
int PreloadBody(lua_State* L) {
    std::size_t size = 0;
    const char* bytes = lua_tolstring(L, lua_upvalueindex(1), &size);
    if (luaL_loadbufferx(L, bytes, size, lua_tostring(L, 1), "t") != LUA_OK)
        return lua_error(L);
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// The second peer's searcher, in the host's place (after the preload searcher): the module's bytes from the table of
// upvalue 1, compiled as text under the slash-separated chunk name.
int RawSearcher(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_pushvalue(L, 1);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TSTRING) {
        lua_pushfstring(L, "\n\tno such file '%s' in CustomLoaders!", name);
        return 1;
    }
    std::size_t size = 0;
    const char* bytes = lua_tolstring(L, -1, &size);
    const char* chunkName = luaL_gsub(L, name, ".", "/");
    if (luaL_loadbufferx(L, bytes, size, chunkName, "t") != LUA_OK)
        return lua_error(L);
    return 1;
}

lua_Integer RequireAll(lua_State* L) {
    lua_getglobal(L, "requireAll");
    lua_pushinteger(L, kModules);
    lua_pcall(L, 1, 1, 0);
    const lua_Integer sum = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return sum;
}

void Requires(int rounds) {
    auto loader = std::make_shared<MemoryLoader>();
    for (int i = 0; i < kModules; ++i) {
        const std::string source = ModuleSource(i);
        loader->modules[ModuleName(i)] = std::vector<std::uint8_t>(source.begin(), source.end());
    }
    ScriptManager manager; // installs the loader function of the searcher
    ScriptManager::SetLoader(loader);
    const char* requireAll = "function requireAll(n) local s = 0 for i = 0, n - 1 do s = s + "
                             "require('mods.m' .. i).get() end return s end";
    const lua_Integer expected = static_cast<lua_Integer>(kModules) * (kModules - 1) / 2;
    Pairs pairs, stated;
    for (int r = 0; r < rounds; ++r) {
        {
            Env env;
            env.DoString(requireAll);
            lua_Integer sum = 0;
            const double oursSeconds = Vorex::Bench::SecondsOf([&] { sum = RequireAll(env.L()); });
            pairs.AddOurs(oursSeconds);
            stated.AddOurs(oursSeconds);
            Check(sum == expected, "searcher requires");
        }
        {
            Env env;
            env.DoString(requireAll);
            lua_State* L = env.L();
            lua_getglobal(L, "package");
            lua_getfield(L, -1, "preload");
            for (int i = 0; i < kModules; ++i) {
                const std::string source = ModuleSource(i);
                lua_pushlstring(L, source.data(), source.size());
                lua_pushcclosure(L, &PreloadBody, 1);
                lua_setfield(L, -2, ModuleName(i).c_str());
            }
            lua_pop(L, 2);
            lua_Integer sum = 0;
            pairs.AddPeer(Vorex::Bench::SecondsOf([&] { sum = RequireAll(L); }));
            Check(sum == expected, "preload requires");
        }
        {
            Env env;
            env.DoString(requireAll);
            lua_State* L = env.L();
            xlua_getloaders(L);
            lua_createtable(L, 0, kModules);
            for (int i = 0; i < kModules; ++i) {
                const std::string source = ModuleSource(i);
                lua_pushlstring(L, source.data(), source.size());
                lua_setfield(L, -2, ModuleName(i).c_str());
            }
            lua_pushcclosure(L, &RawSearcher, 1);
            lua_rawseti(L, -2, 2);
            lua_pop(L, 1);
            lua_Integer sum = 0;
            stated.AddPeer(Vorex::Bench::SecondsOf([&] { sum = RequireAll(L); }));
            Check(sum == expected, "raw searcher requires");
        }
    }
    ScriptManager::SetLoader(nullptr);
    pairs.Print("require of " + std::to_string(kModules) + " small modules, loader searcher vs package.preload", "host",
                "raw lua");
    std::printf("  goal: ratio at most 1.2\n");
    stated.Print("  the same requires vs a raw C searcher in the host's place", "host", "raw lua + searcher");
}

} // namespace

int main() {
    const int rounds = Vorex::Bench::PairCount(21);
    FrameCalls(rounds);
    FieldReads(rounds);
    Requires(rounds);
    return 0;
}
