// The battle-script module searcher over outside bytes: the first byte picks the size the loader reports
// (negative, zero, short, exact, above the count), the bytes up to the first newline are the module name, the rest
// the module. Whatever they hold, require ends in a value or a script error with the stack balanced. The state's
// os and io are removed, its instructions and memory bounded, so a module that loops or grows only fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <lauxlib.h>

#include "app-core/battle-script/Env.h"

namespace {

using namespace OrbGame::BattleScript;

constexpr std::int64_t kMemoryBudget = 64 << 20;
// Signed: blocks made before the count started are freed through it too.
std::int64_t g_used = 0;
// Only the module's run is bounded: the harness's own calls outside protection must not meet a refusal.
bool g_bounded = false;

void* BoundedAlloc(void*, void* block, std::size_t oldSize, std::size_t newSize) {
    const std::int64_t old = block ? static_cast<std::int64_t>(oldSize) : 0;
    const std::int64_t wanted = static_cast<std::int64_t>(newSize);
    if (newSize == 0) {
        std::free(block);
        g_used -= old;
        return nullptr;
    }
    if (g_bounded && wanted > old && g_used + (wanted - old) > kMemoryBudget)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown)
        g_used = g_used - old + wanted;
    return grown;
}

void StopLongRuns(lua_State* L, lua_Debug*) {
    luaL_error(L, "instruction budget spent");
}

// A fresh state per input, so that no input runs in what an earlier one left.
std::unique_ptr<Env> MakeState() {
    auto env = std::make_unique<Env>();
    lua_State* L = env->L();
    env->DoString("os = nil io = nil");
    g_used = 0;
    lua_setallocf(L, &BoundedAlloc, nullptr);
    lua_sethook(L, &StopLongRuns, LUA_MASKCOUNT, 1'000'000);
    return env;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto state = MakeState();
    Env& env = *state;
    lua_State* L = env.L();
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t newline = input.find('\n');
    const std::string name = input.substr(0, newline);
    const std::string body = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    const std::int32_t sizes[] = {-1, 0, static_cast<std::int32_t>(body.size() / 2),
                                  static_cast<std::int32_t>(body.size()), static_cast<std::int32_t>(body.size() + 7)};
    const std::int32_t reported = sizes[data[0] % 5];
    StaticCallbacks::Loader([&](std::string&) {
        return ScriptChunk{std::vector<std::uint8_t>(body.begin(), body.end()), reported, (data[0] & 0x80) != 0};
    });
    StaticCallbacks::AdmitPrecompiled(false);
    const int top = env.Top();
    const int handler = env.PreparePcall("require");
    lua_pushlstring(L, name.data(), name.size());
    g_bounded = true;
    env.PCall(1, 0, handler);
    g_bounded = false;
    if (env.Top() != top)
        std::abort();
    return 0;
}
