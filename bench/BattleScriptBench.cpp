// The battle-script host against raw Lua in the same state (Lua itself is the peer; goal: ours within 1.2x):
//   - a global script function called each frame through PreparePcall/PCall against lua_getglobal + lua_pcall;
//   - a userdata field read through the description's __index closure (protected getter call) against a plain C
//     __index returning the same value, in ns per read;
//   - require of 1,000 small modules through the loader searcher against the same bytes compiled by
//     package.preload loaders.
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
    Pairs pairs;
    std::int64_t steadyBytes = 0;
    for (int r = 0; r < rounds; ++r) {
        env.DoString("n = 0");
        pairs.AddOurs(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kFrames; ++i) {
                const int handler = env.PreparePcall("OnFrame");
                lua_pushnumber(L, 1);
                env.PCall(1, 0, handler);
            }
        }));
        const double ours = GlobalNumber(L, "n");
        env.DoString("n = 0");
        pairs.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kFrames; ++i) {
                lua_getglobal(L, "OnFrame");
                lua_pushnumber(L, 1);
                lua_pcall(L, 1, 0, 0);
            }
        }));
        Check(ours == kFrames && GlobalNumber(L, "n") == kFrames && env.Top() == 0, "frame calls");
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
}

int GetId(lua_State* L) {
    lua_pushinteger(L, static_cast<UserdataPtr*>(lua_touserdata(L, 1))->entityId);
    return 1;
}

int PlainIndex(lua_State* L) {
    lua_pushinteger(L, static_cast<UserdataPtr*>(lua_touserdata(L, 1))->entityId);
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
    Pairs pairs;
    for (int r = 0; r < rounds; ++r) {
        lua_Integer ours = 0, peer = 0;
        pairs.AddOurs(Vorex::Bench::SecondsOf([&] { ours = run("ours"); }));
        pairs.AddPeer(Vorex::Bench::SecondsOf([&] { peer = run("peer"); }));
        Check(ours == 3LL * kReads && peer == ours, "field reads");
    }
    pairs.Print(std::to_string(kReads) + " userdata field reads, __index closure with protected getter vs plain C "
                                         "__index",
                "host", "raw lua");
    std::printf("  per read: host %.1f ns, raw lua %.1f ns; goal: ratio at most 1.2\n",
                pairs.Ours().median / kReads * 1e9, pairs.Peer().median / kReads * 1e9);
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
    Pairs pairs;
    for (int r = 0; r < rounds; ++r) {
        {
            Env env;
            env.DoString(requireAll);
            lua_Integer sum = 0;
            pairs.AddOurs(Vorex::Bench::SecondsOf([&] { sum = RequireAll(env.L()); }));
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
    }
    ScriptManager::SetLoader(nullptr);
    pairs.Print("require of " + std::to_string(kModules) + " small modules, loader searcher vs package.preload", "host",
                "raw lua");
    std::printf("  goal: ratio at most 1.2\n");
}

} // namespace

int main() {
    const int rounds = Vorex::Bench::PairCount(21);
    FrameCalls(rounds);
    FieldReads(rounds);
    Requires(rounds);
    return 0;
}
