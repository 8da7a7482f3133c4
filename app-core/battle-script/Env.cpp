/*
 * Runs battle scripts in a Lua state that each Env owns: the constructor opens the libraries,
 * replaces print, inserts the host's module searcher and narrows the chunk loaders. Scripts run
 * either through DoString or by PreparePcall, pushed arguments and PCall, where the handler index
 * from the first step must reach the last. Failed calls cut the stack back and turn the Lua error
 * into text, which ScriptException throws or drops depending on its static switch. That switch,
 * the module loader and the builtin table are shared between states.
 */
#include "app-core/battle-script/Env.h"

#include <algorithm>

#include <lauxlib.h>

#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/text/FormatText.h"

namespace OrbGame::BattleScript {

namespace detail {
// The text lives outside the callback's own frame, so a Lua raise that jumps over C++ frames
// leaves no local string undestroyed. Each thread has its own.
std::string& PendingErrorText() {
    thread_local std::string text;
    return text;
}

// No local here may need a destructor, because lua_error does not return.
int RaisePending(lua_State* L) {
    ReturnPending(L);
    return lua_error(L);
}

int ReturnPending(lua_State* L) {
    const std::string& text = PendingErrorText();
    // Passing the length keeps text with embedded zero bytes whole.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}
} // namespace detail

namespace {

// Run by the searcher's and print's trampolines: a host failure gets the callback's tag before it is raised.
template <int (*Body)(lua_State*), const char* Where> int Tagged(lua_State* L) {
    try {
        return Body(L);
    } catch (const std::exception& e) {
        // Only the text survives the rewrap, not the exception's type. Anything not derived from
        // std::exception passes through untagged.
        throw std::runtime_error(std::string(Where) + e.what());
    }
}

// Named arrays are needed because a string literal cannot be a template argument.
constexpr char kPrintWhere[] = "LuaBattleScript C++ exception in print:";
constexpr char kSearcherWhere[] = "C++ exception in LoadFromCustomLoaders:";
constexpr char kBuiltinWhere[] = "C++ exception in LoadBuiltinLib:";

int PrintBody(lua_State* L) {
    const int count = lua_gettop(L);
    // tostring is looked up on each call, so a script's replacement of it is honoured.
    if (xlua_getglobal(L, "tostring") != XLUA_OK || !lua_isfunction(L, -1)) {
        lua_settop(L, count);
        lua_pushstring(L, StaticCallbacks::kNoTostring);
        return kRaiseTop;
    }
    // The function sits just above the arguments, at count + 1, and stays there while the loop
    // pushes copies of it.
    const int tostring = lua_gettop(L);
    std::string line = StaticCallbacks::kPrintPrefix;
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, tostring);
        lua_pushvalue(L, i);
        // Protected, so an error in a script's tostring comes back as a status instead of jumping
        // past the local string. The error value is then on top, ready to be raised.
        if (lua_pcall(L, 1, 1, 0) != LUA_OK)
            return kRaiseTop;
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        if (text == nullptr)
            return RaiseText("'tostring' must return a string to 'print'");
        if (i > 1)
            line += '\t';
        line.append(text, length);
        // Popping each result keeps the stack height the same for every argument. print(1, "a")
        // thus logs the prefix, then 1, a tab and a.
        lua_pop(L, 1);
    }
    Platform::Log::Info(line);
    return 0;
}

std::string ModuleName(lua_State* L) {
    // Only a string: converting a number in place would allocate, and could raise, inside the body.
    if (lua_type(L, 1) != LUA_TSTRING)
        throw std::invalid_argument("the module name is not a string");
    std::size_t length = 0;
    const char* name = lua_tolstring(L, 1, &length);
    return std::string(name, length);
}

// Has the three outcomes require knows: a function is the module's chunk, a returned text means
// not found here and lets require ask the next searcher, and a raised error ends the require.
int SearcherBody(lua_State* L) {
    const std::string name = ModuleName(L);
    if (!StaticCallbacks::_Loader)
        throw std::runtime_error(FormatText(StaticCallbacks::kNoLoader, name));
    // The loader gets its own copy, so the messages and the chunk name below keep the name as the
    // script wrote it.
    std::string asked = name;
    const ScriptChunk chunk = StaticCallbacks::_Loader(asked);
    if (!chunk.bytes)
        return ReturnText(FormatText(StaticCallbacks::kNotFound, name));
    const auto& bytes = *chunk.bytes;
    // A negative or too large size means the whole buffer: for 10 bytes, 4 gives 4, while -1 and
    // 12 both give 10.
    const std::size_t size =
        chunk.size < 0 || static_cast<std::size_t>(chunk.size) > bytes.size() ? bytes.size() : chunk.size;
    std::string chunkName = name;
    // Affects only the name Lua shows in messages, so a.b appears as a/b. The loader was asked
    // with the dots.
    std::replace(chunkName.begin(), chunkName.end(), '.', '/');
    // Lua does not verify precompiled chunks: only covered bytes may be one, and only when the host admits them.
    const char* mode = StaticCallbacks::PrecompiledAdmitted() && chunk.covered ? "bt" : "t";
    if (xluaL_loadbufferx(L, reinterpret_cast<const char*>(bytes.data()), size, chunkName.c_str(), mode) != LUA_OK) {
        const char* why = lua_tostring(L, -1);
        // The text is copied before the pop, since Lua may free the string once it is off the
        // stack.
        const std::string message = FormatText(StaticCallbacks::kLoadError, name, why ? why : "");
        lua_pop(L, 1);
        return RaiseText(message);
    }
    return 1;
}

int BuiltinBody(lua_State* L) {
    const std::string name = ModuleName(L);
    if (const lua_CSFunction opener = Env::FindBuildin(name)) {
        lua_pushcfunction(L, opener); // a light C function: nothing allocated
        return 1;
    }
    // Returned rather than raised, so require goes on to its other searchers.
    return ReturnText(FormatText(StaticCallbacks::kNoBuiltin, name));
}

int RequirefBody(lua_State* L) {
    // Can raise, so RegLuaModule calls this body under lua_pcall with the name at 1 and the opener
    // at 2. The last argument also stores the module as a global.
    luaL_requiref(L, lua_tostring(L, 1), lua_tocfunction(L, 2), 1);
    return 0;
}

// Downloaded scripts get text chunks only, whatever mode they ask for, and no way to native code.
constexpr std::string_view kHardening = R"(local rawload, rawloadfile = load, loadfile
load = function(chunk, name, mode, ...) return rawload(chunk, name, 't', ...) end
loadfile = function(name, mode, ...) return rawloadfile(name, 't', ...) end
dofile = function(name) local f = assert(rawloadfile(name, 't')) return f() end
package.loadlib = nil
package.cpath = ''
)";

} // namespace

const lua_CSFunction StaticCallbacks::LScriptPrint = HostFunction<&Tagged<&PrintBody, kPrintWhere>>();
const lua_CSFunction StaticCallbacks::LoadLuaBattleScript = HostFunction<&Tagged<&SearcherBody, kSearcherWhere>>();
const lua_CSFunction StaticCallbacks::LoadBuiltinLib = HostFunction<&Tagged<&BuiltinBody, kBuiltinWhere>>();
const lua_CSFunction StaticCallbacks::LoadSocketCore = &luaopen_socket_core;

std::string FormatText(std::string_view pattern, std::string_view arg0, std::string_view arg1) {
    return Platform::FormatText(pattern, {arg0, arg1});
}

// Returns normally when the switch is off, so code after a call must still give its caller a
// result.
void ScriptException::Throw(const std::string& message) {
    if (throwException)
        throw ScriptException(message);
}

// Lua calls this for an error outside a protected call. Throwing is the way to leave it without
// ending the process: Lua aborts when a panic function returns.
int StaticCallbacks::LScriptPanic(lua_State* L) {
    const char* text = lua_tostring(L, -1);
    ScriptException::Throw(FormatText(kPanic, text ? text : ""));
    return -1;
}

// Reads the error value but leaves it on the stack for the caller to remove. A table, for example,
// gives "(error object is a table value)".
std::string StaticCallbacks::LScriptStackTrace(lua_State* L) {
    try {
        std::size_t length = 0;
        if (const char* text = lua_tolstring(L, -1, &length))
            return std::string(text, length);
        return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(kStackTraceFailed) + e.what());
        return {};
    }
}

// Initialised at load time only for its side effect of registering the reset. The reset restores
// the static state, with raising back on, and does not touch existing Env objects.
const bool Env::s_resetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::AppCore, "BattleScript.Env", [] {
        buildin_initer.clear();
        StaticCallbacks::Loader(nullptr);
        StaticCallbacks::AdmitPrecompiled(false);
        ScriptException::throwException = true;
    });

Env::Env() {
    rawL = luaL_newstate();
    if (rawL == nullptr)
        throw std::runtime_error("cannot create a lua state");
    // The destructor does not run when a constructor throws, so the catch block has to close the
    // state itself.
    try {
        // Opening the libraries inside a protected call turns an error or lack of memory into a
        // status.
        lua_pushcfunction(rawL, &luaopen_xlua);
        if (lua_pcall(rawL, 0, 0, 0) != LUA_OK)
            throw std::runtime_error("cannot open the lua libraries");
        lua_atpanic(rawL, &StaticCallbacks::LScriptPanic);
        lua_pushcfunction(rawL, StaticCallbacks::LScriptPrint);
        if (xlua_setglobal(rawL, "print") != XLUA_OK)
            throw std::runtime_error(kSetGlobalFailed);
        // Position 1 holds Lua's preload searcher, so at 2 the host's loader is asked before Lua
        // searches for files.
        AddSearcher(StaticCallbacks::LoadLuaBattleScript, 2);
        // Must follow the opening of the libraries, whose functions it wraps, and precede the
        // first script, which could otherwise keep a reference to the unwrapped ones.
        if (luaL_loadbufferx(rawL, kHardening.data(), kHardening.size(), "=host", "t") != LUA_OK ||
            lua_pcall(rawL, 0, 0, 0) != LUA_OK)
            throw std::runtime_error("cannot restrict the lua libraries");
        if (xlua_getglobal(rawL, "_G") != XLUA_OK)
            throw std::runtime_error(kGetGFailed);
        lua_pop(rawL, 1);
        const int ref = get_error_func_ref(rawL);
        if (ref == LUA_NOREF || ref == LUA_REFNIL)
            throw std::runtime_error("cannot keep the error handler");
        // Stored last. DoString, RegLuaModule and PreparePcall fetch their error handler through
        // this registry reference.
        errorFuncRef = ref;
    } catch (...) {
        lua_close(rawL);
        rawL = nullptr;
        disposed = true;
        throw;
    }
}

Env::~Env() {
    Dispose(true);
}

void Env::ThrowDisposed() {
    throw std::logic_error(kDisposed);
}

int Env::Top() const {
    return lua_gettop(L());
}

void Env::AddSearcher(lua_CSFunction searcher, int index) {
    lua_State* state = L();
    xlua_getloaders(state);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        throw std::runtime_error(kNoSearcher);
    }
    const int n = xlua_objlen(state, -1);
    // Negative positions count from the end: with 4 searchers, -1 becomes 5 and appends, and -2
    // becomes 4.
    if (index < 0)
        index = index + n + 2;
    // Walks from the end so that no entry is overwritten before it is moved. With 4 entries and
    // index 2, 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
    for (int i = n; i >= index; --i) {
        xlua_rawgeti(state, -1, i);
        xlua_rawseti(state, -2, i + 1);
    }
    lua_pushcfunction(state, searcher);
    xlua_rawseti(state, -2, index);
    lua_pop(state, 1);
}

// Only compiles: on success the function stays on top of the stack for the caller to run, and on
// failure the height is as before. The mode admits text chunks only.
int Env::LoadChunk(std::span<const std::uint8_t> chunk, const std::string& chunkName) {
    lua_State* state = L();
    const int oldTop = lua_gettop(state);
    if (xluaL_loadbufferx(state, reinterpret_cast<const char*>(chunk.data()), chunk.size(), chunkName.c_str(), "t") !=
        LUA_OK)
        ThrowExceptionFromError(oldTop);
    return 0;
}

int Env::LoadString(std::span<const std::uint8_t> chunk, const std::string& chunkName) {
    return LoadChunk(chunk, chunkName);
}

int Env::LoadString(std::string_view chunk, const std::string& chunkName) {
    return LoadChunk({reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()}, chunkName);
}

int Env::DoString(std::span<const std::uint8_t> chunk, const std::string& chunkName) {
    lua_State* state = L();
    // The handler goes below the chunk, so its index stays valid however many results the call
    // leaves.
    const int handler = load_error_func(state, errorFuncRef);
    int status =
        xluaL_loadbufferx(state, reinterpret_cast<const char*>(chunk.data()), chunk.size(), chunkName.c_str(), "t");
    if (status == LUA_OK)
        status = lua_pcall(state, 0, LUA_MULTRET, handler);
    if (status != LUA_OK) {
        // handler - 1 is the height before this call. A chunk that fails to compile takes the same
        // path without being run. The return below is reached only with raising off.
        ThrowExceptionFromError(handler - 1);
        return -1;
    }
    // The results slide down by one: with the handler at 4 and results at 5 and 6, they end at 4
    // and 5.
    lua_remove(state, handler);
    return 0;
}

int Env::DoString(std::string_view chunk, const std::string& chunkName) {
    return DoString(std::span(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()), chunkName);
}

int Env::RegLuaModule(const std::string& moduleName, lua_CSFunction opener) {
    lua_State* state = L();
    const int handler = load_error_func(state, errorFuncRef);
    // The opener is foreign code and may raise, so it runs through RequirefBody inside the
    // protected call, not directly.
    lua_pushcfunction(state, HostFunction<&RequirefBody>());
    lua_pushlstring(state, moduleName.data(), moduleName.size());
    lua_pushcfunction(state, opener);
    if (lua_pcall(state, 2, 0, handler) != LUA_OK) {
        ThrowExceptionFromError(handler - 1);
        return 0;
    }
    lua_remove(state, handler);
    return 0;
}

int Env::PrepareGlobal(const std::string& key, const std::string& val) {
    lua_State* state = L();
    const int top = lua_gettop(state);
    lua_pushlstring(state, val.data(), val.size());
    const int status = xlua_setglobal(state, key.c_str());
    // Restores the height whether or not the failed assignment left something behind. The status
    // goes back to the caller and nothing is thrown.
    lua_settop(state, top);
    return status;
}

int Env::PrepareGlobal(const std::string& key, int val) {
    lua_State* state = L();
    const int top = lua_gettop(state);
    xlua_pushinteger(state, val);
    const int status = xlua_setglobal(state, key.c_str());
    lua_settop(state, top);
    return status;
}

// On success leaves the handler with the function above it and returns the handler's index. The
// caller pushes the arguments next and hands that index to PCall.
int Env::PreparePcall(const std::string& methodName) {
    lua_State* state = L();
    lua_rawgeti(state, LUA_REGISTRYINDEX, errorFuncRef);
    const int handler = lua_gettop(state);
    // Without a metatable on _G the lookup cannot raise outside a protected call (a metatable would be asked only
    // for an absent name); lua_getglobal also reuses the engine's cache of the name's text.
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    const bool plainGlobals = !lua_getmetatable(state, -1);
    // Drops the globals table and, if there was one, its metatable, so the handler is on top
    // again.
    lua_settop(state, handler);
    if (plainGlobals && lua_getglobal(state, methodName.c_str()) == LUA_TFUNCTION) [[likely]]
        return handler;
    return PrepareThroughMetatable(methodName, handler);
}

int Env::PrepareThroughMetatable(const std::string& methodName, int handler) {
    // Not a plain global: ask through _G's metatable, protected.
    lua_State* state = rawL;
    // Clears the value the direct lookup may have pushed, so the function lands right above the
    // handler.
    lua_settop(state, handler);
    if (xlua_getglobal(state, methodName.c_str()) == XLUA_OK && lua_isfunction(state, -1))
        return handler;
    // Takes the handler off too, so a failed preparation leaves the stack as it found it. The 0
    // returned with raising off is not a valid index, and PCall recognises it.
    lua_settop(state, handler - 1);
    ScriptException::Throw(kNoGlobalFunction + methodName);
    return 0;
}

int Env::PCall(int argCount, int resultCount, int errFunc) {
    lua_State* state = L();
    // The engine does not check indices: a handler index that is not below the function and its arguments (0 from
    // a PreparePcall that found nothing with raising off, or a stale one) would corrupt the stack.
    if (errFunc < 1 || argCount < 0 || errFunc + 1 + argCount > lua_gettop(state)) [[unlikely]]
        return PCallUnprepared(argCount, errFunc);
    const int status = lua_pcall(state, argCount, resultCount, errFunc);
    if (status == LUA_OK) [[likely]] {
        // Removing the handler moves the results down, so the first one sits at errFunc.
        lua_remove(state, errFunc);
        return 0;
    }
    return PCallFailed(status, errFunc);
}

// Logs and returns -1 whatever the raising switch says, because nothing was run and there is no
// Lua error to pass on.
int Env::PCallUnprepared(int argCount, int errFunc) {
    lua_State* state = rawL;
    const int top = lua_gettop(state);
    // The handler and what was pushed above it go, as after a failed call; without a handler only the arguments.
    const int keep = errFunc >= 1 && errFunc <= top ? errFunc - 1 : std::max(0, top - std::max(0, argCount));
    // For errFunc 0, a top of 3 and two arguments, 1 slot is kept. The clamps stop a negative
    // count or one above the top from giving a wrong height.
    lua_settop(state, keep);
    Platform::Log::Error(std::string(kErrorPrefix) + kNotPrepared);
    return -1;
}

// A script error does not leave PCall as a ScriptException: with raising on it is caught, logged
// and returned as -1, and with raising off the Lua status is returned without a log line.
int Env::PCallFailed(int status, int errFunc) {
    try {
        ThrowExceptionFromError(errFunc - 1);
    } catch (const ScriptException& e) {
        Platform::Log::Error(e.what());
        return -1;
    }
    return status;
}

void Env::AddBuildin(const std::string& name, lua_CSFunction initer) {
    // The first registration of a name stays, and a later one with the same name is ignored.
    buildin_initer.try_emplace(name, initer);
}

lua_CSFunction Env::FindBuildin(const std::string& name) {
    const auto it = buildin_initer.find(name);
    return it == buildin_initer.end() ? nullptr : it->second;
}

void Env::ThrowExceptionFromError(int oldTop) {
    lua_State* state = L();
    // The text must be copied before settop, which removes the error value it is read from.
    const std::string text = StaticCallbacks::LScriptStackTrace(state);
    lua_settop(state, oldTop);
    ScriptException::Throw(kErrorPrefix + text);
}

// Takes off only the error value and the handler and keeps what lies between them, unlike the cut
// to a given height above.
void Env::ThrowExceptionFromErrorRemoveErrFunc(int errFunc) {
    lua_State* state = L();
    const std::string text = StaticCallbacks::LScriptStackTrace(state);
    lua_pop(state, 1);
    lua_remove(state, errFunc);
    ScriptException::Throw(kErrorPrefix + text);
}

void Env::Dispose() {
    lua_gc(L(), LUA_GCCOLLECT);
    Dispose(false);
}

// The flag makes a second call do nothing, so the destructor after an explicit Dispose does not
// close the state twice. The argument is not read.
void Env::Dispose(bool) {
    if (disposed)
        return;
    lua_close(rawL);
    rawL = nullptr;
    disposed = true;
}

void Env::FullGc() {
    lua_gc(L(), LUA_GCCOLLECT);
}

void Env::StopGc() {
    lua_gc(L(), LUA_GCSTOP);
}

void Env::RestartGc() {
    lua_gc(L(), LUA_GCRESTART);
}

bool Env::GcStep(int data) {
    // True when the step finished a collection cycle.
    return lua_gc(L(), LUA_GCSTEP, data) != 0;
}

int Env::EnableGenerationGC() {
    // The zeros leave both generational parameters unchanged, and the result is the mode in use
    // before.
    return lua_gc(L(), LUA_GCGEN, 0, 0);
}

int Env::Memory() const {
    return lua_gc(L(), LUA_GCCOUNT);
}

std::int64_t Env::LuaMemory() const {
    lua_State* state = L();
    // Lua reports whole kilobytes and the remaining bytes apart: 3 and 100 give 3172. Widening
    // before the multiplication avoids int overflow.
    return static_cast<std::int64_t>(lua_gc(state, LUA_GCCOUNT)) * 1024 + lua_gc(state, LUA_GCCOUNTB);
}

// Lua returns the old value of these settings only when a new one is set, so this sets 200 for a
// moment and puts the old value back.
int Env::ProbeGc(int option) {
    lua_State* state = L();
    const int previous = lua_gc(state, option, 200);
    lua_gc(state, option, previous);
    return previous;
}

int Env::GcPause() {
    return ProbeGc(LUA_GCSETPAUSE);
}

void Env::SetGcPause(int value) {
    lua_gc(L(), LUA_GCSETPAUSE, value);
}

int Env::GcStepmul() {
    return ProbeGc(LUA_GCSETSTEPMUL);
}

void Env::SetGcStepmul(int value) {
    lua_gc(L(), LUA_GCSETSTEPMUL, value);
}

} // namespace OrbGame::BattleScript
