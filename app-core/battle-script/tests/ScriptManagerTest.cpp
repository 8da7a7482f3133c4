// The manager and the module searcher: the searcher's place, the loader's size and name rules, missing modules
// and loaders, precompiled chunks, booting with the globals, a hostile module name, replacing an environment,
// the development-only socket library and debugger port, destroying twice, library tables.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app-core/battle-script/Userdata.h"
#include "app-core/battle-script/tests/ScriptTestSupport.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"

namespace {

using namespace OrbGame::BattleScript;
using BattleScriptTesting::Eval;
using BattleScriptTesting::FolderLoader;
using Platform::LogLevel;

// Sets up the loader and an entry script before any environment exists, because Create already
// boots entry_point. A test that needs another entry script must overwrite it before calling
// Create.
class ScriptManagerTest : public ::testing::Test {
protected:
    ScriptManagerTest() {
        ScriptManager::SetLoader(loader);
        // Counts its own runs, so a second boot in the same state would show as 2.
        loader->Write("entry_point", "print('entry ran') booted = (booted or 0) + 1");
    }
    ~ScriptManagerTest() override {
        // The state is closed while the loader and the log still exist. Tests may have destroyed
        // the manager themselves, so this relies on Destroy being repeatable.
        manager.Destroy();
        ScriptManager::SetLoader(nullptr);
    }
    // May be called several times in a test; each call replaces the environment. The ASSERT leaves
    // only this helper, not the calling test.
    void Create(const ScriptManagerSettings& settings = {}, int port = -1) {
        manager.SetSettings(settings);
        manager.Create(nullptr, port, ScriptExeEnv::IsSingle, true);
        ASSERT_NE(manager.luaEnv(), nullptr);
    }
    // The message of `require(name)` failing, or "loaded: " + tostring of its result.
    std::string Require(const std::string& name) {
        return Eval(*manager.luaEnv(), "local ok, r = pcall(require, '" + name +
                                           "') if ok then return 'loaded: ' .. tostring(r) end return r");
    }

    // Declared first and so destroyed last: what the manager logs while it goes away is still
    // captured.
    Platform::LogCapture log;
    std::shared_ptr<FolderLoader> loader = std::make_shared<FolderLoader>();
    ScriptManager manager;
};

TEST_F(ScriptManagerTest, SearcherSitsAfterThePreloadSearcher) {
    Create();
    lua_State* L = manager.LuaEnvPtr();
    xlua_getloaders(L);
    // Lua's own four searchers plus one; a larger count would mean that ours was inserted twice.
    EXPECT_EQ(xlua_objlen(L, -1), 5);
    xlua_rawgeti(L, -1, 2);
    EXPECT_EQ(lua_tocfunction(L, -1), StaticCallbacks::LoadLuaBattleScript);
    // Drops the searcher function and the searchers table.
    lua_pop(L, 2);
    // Preload still answers first; then ours, before any file searcher.
    EXPECT_EQ(Eval(*manager.luaEnv(), "package.preload.pre = function() return 'p' end return require('pre')"), "p");
    loader->Write("string_ext", "return 'from loader'");
    EXPECT_EQ(Require("string_ext"), "loaded: from loader");
}

struct ModuleCase {
    const char* name;
    std::string bytes;
    // The size the loader reports, independent of the real byte count: 0 up to the count takes
    // that many bytes, a negative or larger value takes all of them.
    std::int32_t size;
    const char* expected; // "loaded: ..." or a fragment of the error
};

// "return 'cut'" is 12 characters long, so size 12 ends the chunk before the error call. An empty
// chunk returns nothing, and require then gives true. The raised table reaches Eval unchanged,
// whose tostring calls its __tostring.
const ModuleCase kModules[] = {
    {"WholeBytes", "return 'whole'", 14, "loaded: whole"},
    {"NegativeSizeTakesAll", "return 'all'", -1, "loaded: all"},
    {"SizeAboveCountTakesAll", "return 'all'", 4096, "loaded: all"},
    {"SizeZeroIsAnEmptyChunk", "return 'unused'", 0, "loaded: true"},
    {"EmptyFile", "", 0, "loaded: true"},
    {"SizeCutsTheText", "return 'cut' .. error('not reached')", 12, "loaded: cut"},
    {"Truncated", "return function() return 1", -1,
     "error loading module m from CustomLoader, [string \"m\"]:1: 'end' expected"},
    {"NotUtf8", "return \xff\xfe", -1, "error loading module m from CustomLoader, [string \"m\"]:1: unexpected symbol"},
    {"RaisesWhileRunning", "error('module broke')", -1, "module broke"},
    {"RaisesATable", "error(setmetatable({}, {__tostring = function() return 'tabled' end}))", -1, "tabled"},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class ModuleLoading : public ScriptManagerTest, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(ModuleLoading, FollowsTheSizeRules) {
    Create();
    // Writing after Create is early enough, because the loader opens the file only when the module
    // is required.
    loader->Write("m", GetParam().bytes);
    loader->sizes["m"] = GetParam().size;
    const int top = manager.Top();
    const std::string result = Require("m");
    EXPECT_NE(result.find(GetParam().expected), std::string::npos) << result;
    // Holds for the failing modules too: neither a compile error nor a raised one may leave
    // anything on the stack.
    EXPECT_EQ(manager.Top(), top);
}

INSTANTIATE_TEST_SUITE_P(Loader, ModuleLoading, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptManagerTest, ModuleChunkNameUsesSlashes) {
    Create();
    loader->Write("skill.fire.ball", "return debug.getinfo(1, 'S').source");
    // The chunk name gets slashes, while the loader is still asked with the dotted name. A loader
    // therefore has to map dots to folders itself.
    EXPECT_EQ(Require("skill.fire.ball"), "loaded: skill/fire/ball");
    EXPECT_EQ(loader->asked.back(), "skill.fire.ball");
}

TEST_F(ScriptManagerTest, MissingModuleAndMissingLoader) {
    Create();
    // require joins the texts of all searchers that found nothing, so our line is one part of a
    // longer message.
    const std::string missing = Require("battle.absent");
    EXPECT_NE(missing.find("module 'battle.absent' not found"), std::string::npos) << missing;
    EXPECT_NE(missing.find("\n\tno such file 'battle.absent' in CustomLoaders!"), std::string::npos) << missing;

    // Removes the loader function itself, so the searcher throws instead of reporting a missing
    // file, and the script sees that as an error of require.
    StaticCallbacks::Loader(nullptr);
    const std::string noLoader = Require("battle.any");
    EXPECT_NE(noLoader.find("C++ exception in LoadFromCustomLoaders:lua file battle.any not found loader"),
              std::string::npos)
        << noLoader;
    ScriptManager restored; // its construction installs the manager's loader function again
}

// A precompiled chunk: refused unless admitted, and admitted only when the loader vouches for the bytes.
TEST_F(ScriptManagerTest, PrecompiledChunksNeedAdmissionAndCover) {
    const std::string compiled = BattleScriptTesting::Precompile("return 'compiled'");
    // Empty means that luac5.4 could not be run; the refusals below would then prove nothing.
    ASSERT_FALSE(compiled.empty());
    loader->Write("pre", compiled);
    loader->covered.insert("pre");
    // Default settings: the loader's cover alone is not enough, and the chunk is compiled in text
    // mode.
    Create();
    EXPECT_NE(Require("pre").find("attempt to load a binary chunk (mode is 't')"), std::string::npos);

    Create({.admitPrecompiled = true});
    // The opposite half: admission without cover is refused as well. Both refusals must come
    // before the success, because a loaded module is answered from package.loaded without asking
    // the loader again.
    loader->covered.clear();
    EXPECT_NE(Require("pre").find("attempt to load a binary chunk"), std::string::npos);
    loader->covered.insert("pre");
    EXPECT_EQ(Require("pre"), "loaded: compiled");
    // The admission is static and outlives this manager, so it has to be withdrawn for the tests
    // that follow.
    StaticCallbacks::AdmitPrecompiled(false);
}

TEST_F(ScriptManagerTest, CreateBootsTheEntryWithTheGlobals) {
    Create();
    EXPECT_TRUE(log.Has(LogLevel::Info, ScriptManager::kWillRegister));
    EXPECT_TRUE(log.Has(LogLevel::Info, ScriptManager::kAfterRegister));
    EXPECT_TRUE(log.Has(LogLevel::Info, "LuaBattleScript: Hello, loaded lua BattleScript"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "LuaBattleScript: entry ran"));
    // The parts are "true", "client", "true" and "1"; the last one shows that the entry script ran
    // exactly once.
    EXPECT_EQ(Eval(*manager.luaEnv(), "return tostring(IsClient) .. mode .. tostring(IsNewbie) .. booted"),
              "trueclienttrue1");
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Registers one opener under two names, so that a test can compare two separate openings of the
// same library.
struct InstallingRegister : AbstractScriptRegister {
    static int Open(lua_State* L) {
        // BeginOpenLibs and EndOpenLibs enclose the filling of the library table, which the calls
        // between them find on the stack. Open then returns that table as its single result.
        ScriptManager::BeginOpenLibs(L);
        ScriptManager::PushLibFuncs(L, {{"answer", HostFunction<&Answer>()}});
        // The value comes before the field name.
        ScriptManager::SetIntField(L, 7, "seven");
        ScriptManager::EndOpenLibs(L);
        return 1;
    }
    static int Answer(lua_State* L) {
        lua_pushinteger(L, 42);
        return 1;
    }
    void OnRegister(ScriptManager& mgr) override {
        RegisterFunction(mgr, "first", HostFunction<&Open>());
        RegisterFunction(mgr, "second", HostFunction<&Open>());
    }
};

TEST_F(ScriptManagerTest, RegisteredModulesAreGlobalsWithOpenIndexes) {
    InstallingRegister reg;
    // Runs during Create, so it proves that registered modules are already globals at boot: 42 + 7
    // = 49.
    loader->Write("entry_point", "seen = first.answer() + first.seven");
    manager.Create(&reg, -1, ScriptExeEnv::IsPVP, false);
    Env& env = *manager.luaEnv();
    EXPECT_EQ(Eval(env, "return seen"), "49");
    // Only the difference is compared, because the counter is shared by the whole process and
    // earlier tests may have moved it.
    EXPECT_EQ(Eval(env, "return second._OPENINDEX - first._OPENINDEX"), "1");
    EXPECT_EQ(Eval(env, "return tostring(require('first') == first)"), "true");
}

TEST_F(ScriptManagerTest, BootFailuresAreLoggedAndBootReturns) {
    loader->Write("entry_point", "error('entry broke')");
    // Create must still leave a usable environment when the entry script fails; the helper asserts
    // it.
    Create();
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "BootLScript entry_point Exception:LScript error - "));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "entry broke"));
    EXPECT_EQ(manager.Top(), 0);

    log.Clear();
    // With an empty name the greeting is printed but no module is loaded: the loader's list still
    // holds only the entry_point request from Create.
    manager.Boot("", 0, ScriptExeEnv::IsHall, false);
    EXPECT_TRUE(log.Has(LogLevel::Info, "LuaBattleScript: Hello, loaded lua BattleScript"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(loader->asked.size(), 1u);
}

// The module name is an argument of require, never source: quotes and line breaks are only a missing module.
TEST_F(ScriptManagerTest, HostileModuleNameIsJustNotFound) {
    Create();
    // Each name would break out of a different kind of Lua string if it were pasted into source:
    // quoted, single-line and long-bracket.
    for (const std::string name : {"a')print('pwned')--", "b\nprint('pwned')", "c]]print('pwned')--[["}) {
        log.Clear();
        manager.Boot(name, -1, ScriptExeEnv::IsSingle, false);
        // Only Info is searched, since print logs there; the error entries rightly contain the
        // word as part of the module name.
        EXPECT_FALSE(log.HasContaining(LogLevel::Info, "pwned"));
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "BootLScript " + name + " Exception:LScript error - "));
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "module '" + name + "' not found"));
        EXPECT_EQ(loader->asked.back(), name);
        EXPECT_EQ(manager.Top(), 0);
    }
}

TEST_F(ScriptManagerTest, BootSurvivesScriptsThatTookRequireAway) {
    Create();
    // Reading require now raises instead of giving nil, and so does assigning a new global. Boot
    // has to do its lookup protected, or the error would escape into the host.
    manager.luaEnv()->DoString("require = nil setmetatable(_G, {__index = function(_, k) error('no ' .. k) end, "
                               "__newindex = function(_, k) error('read-only ' .. k) end})");
    manager.Boot("battle.main", -1, ScriptExeEnv::IsSingle, false);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "BootLScript battle.main Exception:LScript error - "));
    EXPECT_EQ(manager.Top(), 0);
}

TEST_F(ScriptManagerTest, CreateAgainClosesTheOldState) {
    // The global keeps the table alive, so its finalizer runs only when the state closes. __gc
    // must already be in the metatable when setmetatable is called, or Lua does not mark the
    // object for finalization.
    loader->Write("entry_point", "holder = setmetatable({}, {__gc = function() print('old state closed') end})");
    Create();
    const Env* first = manager.luaEnv();
    // Checked before the second Create, so that the later entry can only come from closing the
    // first state.
    EXPECT_FALSE(log.HasContaining(LogLevel::Info, "old state closed"));
    Create();
    EXPECT_TRUE(log.Has(LogLevel::Info, "LuaBattleScript: old state closed"));
    EXPECT_NE(manager.luaEnv(), nullptr);
    (void)first;
}

TEST_F(ScriptManagerTest, DestroyTwiceDoesNothingTheSecondTime) {
    Create();
    manager.Destroy();
    EXPECT_EQ(manager.luaEnv(), nullptr);
    EXPECT_EQ(manager.LuaEnvPtr(), nullptr);
    // The fixture's destructor adds yet another call.
    manager.Destroy();
    EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
}

// Create is never called here, so the manager has no environment at all; the error must be the
// same as for a disposed one.
TEST_F(ScriptManagerTest, UsesWithoutAnEnvironmentFailAsDisposed) {
    for (const auto& use : std::initializer_list<std::function<void()>>{[&] { manager.PrepareGlobalMethod("OnFrame"); },
                                                                        [&] { manager.CallGlobalMethod(0, 0, 1); },
                                                                        [&] { manager.RegLuaModule("m", nullptr); }}) {
        try {
            use();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), Env::kDisposed);
        }
    }
    // Boot differs from the calls above: it logs the failure and returns instead of throwing.
    manager.Boot("battle.main", -1, ScriptExeEnv::IsSingle, false);
    EXPECT_TRUE(log.Has(LogLevel::Error, std::string("BootLScript battle.main Exception:") + Env::kDisposed + " "));
}

// A library without functions, enough to consume one open index.
int OpenEmpty(lua_State* L) {
    ScriptManager::BeginOpenLibs(L);
    ScriptManager::EndOpenLibs(L);
    return 1;
}

// The host's process-wide statics come back as a new process has them.
TEST(BattleScriptStatics, FreshProcessPutsThemBack) {
    Env::AddBuildin("reset.lib", &OpenEmpty);
    UserdataFactory::Register(std::make_shared<Userdata>(77));
    // Another number and the other registry: entity kinds and general kinds are kept and emptied
    // separately.
    UserdataFactory::RegisterGeneral(std::make_shared<Userdata>(78));
    ScriptManager::SetLoader(std::make_shared<FolderLoader>());
    StaticCallbacks::AdmitPrecompiled(true);
    // Set without a guard on purpose of the check: it is FreshProcess that must bring it back to
    // true.
    ScriptException::throwException = false;
    ScriptManager::Instance().SetSettings({.admitPrecompiled = true});
    {
        Env env;
        // Opening a library advances the shared counter, so the "0" at the end can only come from
        // the reset.
        env.RegLuaModule("opened", &OpenEmpty);
    }
    Vorex::Testing::FreshProcess();

    EXPECT_EQ(Env::FindBuildin("reset.lib"), nullptr);
    EXPECT_EQ(UserdataFactory::Get(77), nullptr);
    EXPECT_EQ(UserdataFactory::GetGeneral(78), nullptr);
    EXPECT_FALSE(ScriptManager::HasLoader());
    EXPECT_FALSE(StaticCallbacks::PrecompiledAdmitted());
    EXPECT_FALSE(StaticCallbacks::_Loader);
    EXPECT_TRUE(ScriptException::throwException);
    EXPECT_FALSE(ScriptManager::Instance().Settings().admitPrecompiled); // a new instance
    Env env;
    env.RegLuaModule("opened", &OpenEmpty);
    EXPECT_EQ(Eval(env, "return opened._OPENINDEX"), "0");
}

struct PortCase {
    const char* name;
    int port;
    bool development;
    // The global as text; "nil" means that it was not set.
    const char* emmyPort;
};

const PortCase kPorts[] = {
    {"Zero", 0, true, "nil"},
    {"Negative", -5, true, "nil"},
    {"ReleaseBuild", ScriptManager::LOCAL_PLAYER_DEBUG_PORT, false, "nil"},
    {"DevelopmentBuild", ScriptManager::LOCAL_PLAYER_DEBUG_PORT, true, "9966"},
};

class DebugPort : public ScriptManagerTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(DebugPort, GlobalOnlyForAPositivePortInDevelopment) {
    Create({.developmentSetting = GetParam().development}, GetParam().port);
    // The manager keeps the port it was given, even a negative one; only publishing it to scripts
    // depends on the sign and the development setting.
    EXPECT_EQ(manager.debugPort(), GetParam().port);
    EXPECT_EQ(Eval(*manager.luaEnv(), "return EMMY_PORT"), GetParam().emmyPort);
}

INSTANTIATE_TEST_SUITE_P(Ports, DebugPort, ::testing::ValuesIn(kPorts),
                         [](const auto& info) { return std::string(info.param.name); });

// The first Create uses default settings, under which both names are refused with the same text.
// The second makes a new state with the development setting, where the library really opens and
// tcp is a function.
TEST_F(ScriptManagerTest, SocketLibraryOnlyInDevelopment) {
    Create();
    EXPECT_NE(Require("socket.core").find(ScriptManager::kSocketRefused), std::string::npos);
    EXPECT_NE(Require("socket").find(ScriptManager::kSocketRefused), std::string::npos);
    Create({.developmentSetting = true});
    EXPECT_EQ(Eval(*manager.luaEnv(), "return type(require('socket.core').tcp)"), "function");
}

} // namespace
