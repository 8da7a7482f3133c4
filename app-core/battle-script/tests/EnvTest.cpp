// The environment: chunks, protected calls of global functions, the failure texts and the stack they leave, print,
// collector probes, disposal, the codes with raising off, host functions that throw, and what downloaded scripts
// may not reach.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app-core/battle-script/tests/ScriptTestSupport.h"
#include "platform/log/Log.h"

namespace {

using namespace OrbGame::BattleScript;
using BattleScriptTesting::Eval;

// Scope guard for the codes-instead-of-exceptions mode. The flag is one static for the whole
// process, so the destructor resets it even when an ASSERT leaves the test early. It writes true
// rather than the former value: a nested guard would switch raising back on when the inner one
// ends.
struct RaisingOff {
    RaisingOff() { ScriptException::throwException = false; }
    ~RaisingOff() { ScriptException::throwException = true; }
};

TEST(Env, DoStringRunsAndLeavesTheTop) {
    Env env;
    const int top = env.Top();
    EXPECT_EQ(env.DoString("x = 1 + 1"), 0);
    EXPECT_EQ(env.Top(), top);
    // Eval runs a second chunk in the same state, which still sees the global x; integer addition
    // gives "2", not "2.0".
    EXPECT_EQ(Eval(env, "return x"), "2");
    // Results stay on the stack; LoadString leaves the compiled chunk.
    EXPECT_EQ(env.DoString("return 1, 2"), 0);
    // A chunk's results are all left for the caller, here two, so whoever calls DoString directly
    // must drop them with lua_settop.
    EXPECT_EQ(env.Top(), top + 2);
    lua_settop(env.L(), top);
    EXPECT_EQ(env.LoadString("return 3"), 0);
    EXPECT_TRUE(lua_isfunction(env.L(), -1));
    lua_settop(env.L(), top);
}

// Hostile chunks: every failure is a ScriptException with the prefix and what the engine said, the top restored.
struct FailureCase {
    const char* name;
    const char* chunk;
    // Searched for anywhere in the message; the prefix is checked separately.
    const char* fragment;
};

// The recursion case adds to the result of f(), so it is no tail call and each level keeps a frame
// until the stack limit; a plain "return f()" would loop forever. The print case goes through the
// host on each round: print converts its argument, __tostring prints again. The last chunk starts
// with the signature of precompiled Lua chunks.
const FailureCase kFailures[] = {
    {"DoesNotCompile", "x = = 1", "unexpected symbol"},
    {"StringError", "error('boom')", "boom"},
    {"TableError", "error({})", "(error object is a table value)"},
    {"NilError", "error(nil)", "(error object is a nil value)"},
    {"DeepRecursion", "local function f() return 1 + f() end return f()", "stack overflow"},
    {"PrintRecursesThroughHost",
     "local t = setmetatable({}, {__tostring = function(self) print(self) return 'x' end}) print(t)", "print"},
    {"BinaryChunk", "\x1bLua", "attempt to load a binary chunk"},
};

class EnvFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(EnvFailure, RaisesWithTheHandlersTextAndRestoresTheTop) {
    Env env;
    // A marker under the failing call. Checking its value as well as the height catches a path
    // that pops one slot too many and pushes something else in its place.
    lua_pushinteger(env.L(), 7);
    const int top = env.Top();
    try {
        env.DoString(GetParam().chunk);
        FAIL() << "no exception";
    } catch (const ScriptException& e) {
        const std::string message = e.what();
        // rfind with position 0 can match only at the start, so this is a "starts with" test.
        EXPECT_EQ(message.rfind(Env::kErrorPrefix, 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().fragment), std::string::npos) << message;
    }
    EXPECT_EQ(env.Top(), top);
    EXPECT_EQ(lua_tointeger(env.L(), -1), 7);
    // The state goes on working.
    EXPECT_EQ(Eval(env, "return 40 + 2"), "42");
}

INSTANTIATE_TEST_SUITE_P(Hostile, EnvFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Env, FailedCompileByLoadStringNamesTheChunk) {
    Env env;
    const int top = env.Top();
    try {
        // The second argument is the chunk name, which Lua puts into its syntax errors.
        env.LoadString("return +", "battle/main");
        FAIL() << "no exception";
    } catch (const ScriptException& e) {
        EXPECT_NE(std::string(e.what()).find("battle/main"), std::string::npos) << e.what();
    }
    EXPECT_EQ(env.Top(), top);
}

TEST(Env, PreparePcallAndPCall) {
    Platform::LogCapture log;
    Env env;
    env.DoString("function add(a, b) return a + b end function fail() error('bad frame') end");
    const int top = env.Top();

    // PreparePcall pushes the error handler and then the function, and returns the handler's
    // index. The arguments follow, giving handler, add, 2, 3.
    const int handler = env.PreparePcall("add");
    EXPECT_EQ(handler, top + 1);
    lua_pushinteger(env.L(), 2);
    lua_pushinteger(env.L(), 3);
    ASSERT_EQ(env.PCall(2, 1, handler), 0);
    // PCall takes the handler away as well, so the first result ends up in the handler's old slot:
    // 2 + 3 = 5 at top + 1.
    EXPECT_EQ(lua_tointeger(env.L(), handler), 5);
    lua_settop(env.L(), top);

    const int failing = env.PreparePcall("fail");
    lua_pushinteger(env.L(), 1);
    // With raising on, a failing script function is still logged and answered with -1, not thrown.
    // The surplus argument is harmless, since a Lua function drops what it has no parameter for.
    EXPECT_EQ(env.PCall(1, 0, failing), -1);
    EXPECT_EQ(env.Top(), top);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "LScript error - "));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "bad frame"));
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "stack traceback"));

    // One name is unset and the other holds a number; both must give the same message and leave
    // nothing pushed.
    for (const char* missing : {"nothing", "top"}) {
        env.DoString("top = 1");
        try {
            env.PreparePcall(missing);
            FAIL() << missing;
        } catch (const ScriptException& e) {
            EXPECT_EQ(std::string(e.what()), std::string(Env::kNoGlobalFunction) + missing);
        }
        EXPECT_EQ(env.Top(), top);
    }
}

TEST(Env, PreparePcallFindsFunctionsThroughAGlobalsMetatable) {
    Env env;
    // 'late' is never stored in _G itself, so only a lookup that honours metamethods finds it. Any
    // other unset name makes that lookup raise.
    env.DoString("setmetatable(_G, {__index = function(_, k) if k == 'late' then return function() return 9 end end "
                 "error('no ' .. k) end})");
    const int top = env.Top();
    const int handler = env.PreparePcall("late");
    ASSERT_EQ(env.PCall(0, 1, handler), 0);
    EXPECT_EQ(lua_tointeger(env.L(), -1), 9);
    lua_settop(env.L(), top);
    // A raising __index is a missing function, not a jump out of the host.
    EXPECT_THROW(env.PreparePcall("other"), ScriptException);
    EXPECT_EQ(env.Top(), top);
}

TEST(Env, PrintLogsTabJoinedTexts) {
    Platform::LogCapture log;
    Env env;
    env.DoString("print(1, nil, 'a')");
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "LuaBattleScript: 1\tnil\ta"));
    // Without arguments a line is still logged, holding just the prefix.
    env.DoString("print()");
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "LuaBattleScript: "));
    // A failing tostring is the script's error, which its own protected call catches.
    EXPECT_EQ(Eval(env, "local ok, e = pcall(print, setmetatable({}, {__tostring = function() error('no text', 0) "
                        "end})) return tostring(ok) .. ':' .. e"),
              "false:no text");
    // Eval still works after this chunk has removed tostring, because it converts the result from
    // the host side with luaL_tolstring.
    EXPECT_EQ(Eval(env, "tostring = nil local ok, e = pcall(print, 1) return e"), StaticCallbacks::kNoTostring);
}

// Always registered through HostFunction, which turns the C++ exception into a Lua error carrying
// its what() text.
int ThrowingBody(lua_State*) {
    throw std::runtime_error("host side broke");
}

TEST(Env, HostFunctionThrowingIsAScriptError) {
    Env env;
    lua_pushcfunction(env.L(), HostFunction<&ThrowingBody>());
    lua_setglobal(env.L(), "broken");
    EXPECT_EQ(Eval(env, "local ok, e = pcall(broken) return tostring(ok) .. ':' .. e"), "false:host side broke");
    // With no pcall in the script, the same error reaches the host as DoString's own exception.
    EXPECT_THROW(env.DoString("broken()"), ScriptException);
}

TEST(Env, CollectorProbesKeepTheirValues) {
    Env env;
    const int pause = env.GcPause();
    // Lua gives out the pause only as the return value of setting it, so a probe that failed to
    // put it back would read differently the second time.
    EXPECT_EQ(env.GcPause(), pause);
    env.SetGcPause(120);
    EXPECT_EQ(env.GcPause(), 120);
    const int stepmul = env.GcStepmul();
    EXPECT_EQ(env.GcStepmul(), stepmul);
    EXPECT_GT(env.LuaMemory(), 0);
    EXPECT_EQ(env.Memory(), env.LuaMemory() / 1024);
    env.StopGc();
    env.RestartGc();
    env.FullGc();
    // The switch returns the mode that was in force before it: incremental at first, generational
    // on the second call.
    EXPECT_EQ(env.EnableGenerationGC(), LUA_GCINC);
    EXPECT_EQ(env.EnableGenerationGC(), LUA_GCGEN);
}

TEST(Env, EveryUseAfterDisposeFails) {
    Env env;
    env.Dispose();
    EXPECT_TRUE(env.Disposed());
    for (const auto& use : std::initializer_list<std::function<void()>>{
             [&] { env.Top(); }, [&] { env.DoString("x = 1"); }, [&] { env.PreparePcall("f"); }, [&] { env.Dispose(); },
             [&] { env.GcPause(); }}) {
        try {
            use();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), Env::kDisposed);
        }
    }
    // Disposing again with true must be accepted quietly, unlike the plain Dispose() in the list
    // above.
    env.Dispose(true);
}

TEST(Env, RaisingOffGivesThePartsCodes) {
    Platform::LogCapture log;
    Env env;
    RaisingOff off;
    const int top = env.Top();
    // A failed compile gives 0, the same code as success, so with raising off only the stack
    // height tells them apart: a compiled chunk would stand at top + 1.
    EXPECT_EQ(env.LoadString("x = = 1"), 0);
    EXPECT_EQ(env.Top(), top);
    EXPECT_EQ(env.DoString("error('x')"), -1);
    EXPECT_EQ(env.Top(), top);
    // 0 can never be a real handler index, since stack slots count from 1.
    EXPECT_EQ(env.PreparePcall("missing"), 0);
    EXPECT_EQ(env.Top(), top);
    env.DoString("function fail() error('x') end");
    const int handler = env.PreparePcall("fail");
    // In this mode the engine's own status comes through, where the raising mode gives -1 for the
    // same failure.
    EXPECT_EQ(env.PCall(0, 0, handler), LUA_ERRRUN);
    EXPECT_EQ(env.Top(), top);
}

// A handler index that is not below a function and its arguments calls nothing and leaves no trace on the stack.
TEST(Env, PCallWithoutAPreparedFunctionCallsNothing) {
    Platform::LogCapture log;
    Env env;
    env.DoString("calls = 0 function f() calls = calls + 1 end");
    const int top = env.Top();
    {
        RaisingOff off;
        const int handler = env.PreparePcall("missing");
        lua_pushinteger(env.L(), 1);
        // The handler is 0 here, so nothing is called, yet the argument already pushed must still
        // be removed.
        EXPECT_EQ(env.PCall(1, 0, handler), -1);
        EXPECT_EQ(env.Top(), top);
    }
    const int handler = env.PreparePcall("f");
    // With the handler at slot 1 and f at slot 2, one announced argument would place the function
    // at 2 - 1 = 1, which is the handler itself.
    EXPECT_EQ(env.PCall(1, 0, handler), -1); // one argument announced, none pushed
    EXPECT_EQ(env.Top(), top);
    // One entry for each refused call.
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, std::string(Env::kErrorPrefix) + Env::kNotPrepared));
    EXPECT_EQ(Eval(env, "return calls"), "0");
}

// The two openers differ only in the number they return, which shows which one was kept.
int FirstOpener(lua_State* L) {
    lua_pushinteger(L, 1);
    return 1;
}
int SecondOpener(lua_State* L) {
    lua_pushinteger(L, 2);
    return 1;
}

TEST(Env, BuiltinLibsFirstRegistrationWins) {
    // The registration is static and made before the environment exists; it also outlives it, so
    // the name must not clash with other tests.
    Env::AddBuildin("test.first", &FirstOpener);
    Env::AddBuildin("test.first", &SecondOpener);
    Env env;
    lua_pushcfunction(env.L(), StaticCallbacks::LoadBuiltinLib);
    lua_setglobal(env.L(), "builtin");
    EXPECT_EQ(Eval(env, "return builtin('test.first')()"), "1");
    // An unknown name is answered with a text, not an error, as require expects of a searcher that
    // finds nothing.
    EXPECT_EQ(Eval(env, "return builtin('test.none')"), "\n\tno such builtin lib 'test.none'");
    EXPECT_NE(Eval(env, "local ok, e = pcall(builtin, {}) return e").find("C++ exception in LoadBuiltinLib:"),
              std::string::npos);
}

TEST(Env, ScriptsGetTextChunksAndNoNativeLoading) {
    Env env;
    // The script asks for mode 'b', but the message shows that 't' was used: the requested mode
    // cannot admit binary chunks.
    EXPECT_EQ(Eval(env, "local f, e = load(string.dump(function() return 1 end), 'd', 'b') return e"),
              "attempt to load a binary chunk (mode is 't')");
    EXPECT_EQ(Eval(env, "return load('return ...', 'c', 'bt', {})(5)"), "5");
    // y exists only in the table passed as fourth argument, so the chunk's environment must be
    // handed on.
    EXPECT_EQ(Eval(env, "local env = {y = 3} return load('return y', 'c', 't', env)()"), "3");
    EXPECT_EQ(Eval(env, "return tostring(package.loadlib) .. package.cpath"), "nil");
}

TEST(Env, PureChunksAgreeWithTheSystemLua) {
    Env env;
    // The chunks avoid anything that depends on the host. The last one gives "2true": pcall(error)
    // returns false and nil, and the largest integer plus 1 wraps to the smallest.
    for (const char* chunk : {"return string.format('%5.2f|%d|%s', math.pi, 7 // 2, 10 / 4)",
                              "local t = {} for i = 1, 10 do t[#t + 1] = i * i end return table.concat(t, ',')",
                              "return utf8.char(72, 228, 8364) .. #utf8.char(8364)",
                              "return select('#', pcall(error)) .. tostring(math.maxinteger + 1 == math.mininteger)"}) {
        // The closing print() ends the system interpreter's output with a line break, which Eval's
        // text lacks. This needs lua5.4 on the path; otherwise the output is empty and each
        // comparison fails.
        EXPECT_EQ(Eval(env, chunk) + "\n",
                  BattleScriptTesting::RunSystemLua(std::string("io.write((function() ") + chunk + " end)()) print()"))
            << chunk;
    }
}

} // namespace
