// app-core/battle-script/Env.h
//
// Env — one script state of the battle-script engine and everything the host does with it: chunks loaded and run,
// globals set, global script functions called in protected mode with the engine's traceback handler, script
// failures turned into ScriptException ("LScript error - " + the handler's text), collector controls, and closing.
// Every operation leaves the stack as it found it unless it says what it leaves. After Dispose every use fails
// with std::logic_error "this lua env had disposed!".
// ScriptException — the host error of a script failure; with ScriptException::throwException off, Throw does
// nothing and each operation returns the code its comment gives.
// StaticCallbacks — the host functions the engine calls back: print, panic, the battle-script module searcher.
// The statics here (built-in openers, loader, precompiled admission, throwException) go back to their start with
// Platform::ProcessReset (layer AppCore).
// Threads: one thread owns an Env and the statics here; nothing is synchronised.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app-core/battle-script/HostFunction.h"

namespace OrbGame::BattleScript {

class ScriptException : public std::runtime_error {
public:
    explicit ScriptException(const std::string& message) : std::runtime_error(message) {}
    // Raises a ScriptException with `message`, unless throwException is off.
    static void Throw(const std::string& message);
    static inline bool throwException = true;
};

// What a battle-script loader answers for one module name: no bytes means "not found". `size` bytes are used
// unless it is negative or above the byte count (then all). `covered`: the bytes come from the built-in package
// or are listed with their digest in the signed code manifest, so a precompiled chunk may be admitted.
struct ScriptChunk {
    std::optional<std::vector<std::uint8_t>> bytes;
    std::int32_t size = 0;
    bool covered = false;
};

class StaticCallbacks {
public:
    // The loader form: the name by reference (a changed name is not used afterwards).
    using LScriptCustomLoader = std::function<ScriptChunk(std::string& filepath)>;

    static constexpr const char* kHostTag = "C++";
    static constexpr const char* kPrintPrefix = "LuaBattleScript: ";
    static constexpr const char* kNoLoader = "lua file {0} not found loader";
    static constexpr const char* kNotFound = "\n\tno such file '{0}' in CustomLoaders!";
    static constexpr const char* kLoadError = "error loading module {0} from CustomLoader, {1}";
    static constexpr const char* kNoBuiltin = "\n\tno such builtin lib '{0}'";
    static constexpr const char* kPanic = "unprotected error in call to Lua API ({0})";
    static constexpr const char* kStackTraceFailed = "LScriptStackTrace : ";
    static constexpr const char* kNoTostring = "can not get tostring in print:";

    static void Loader(LScriptCustomLoader loader) { _Loader = std::move(loader); }
    // Precompiled chunks are refused unless this is on, and then admitted only when the loader says `covered`.
    static void AdmitPrecompiled(bool on) { s_admitPrecompiled = on; }
    static bool PrecompiledAdmitted() { return s_admitPrecompiled; }

    static int LScriptPanic(lua_State* L);
    static const lua_CSFunction LScriptPrint;
    static const lua_CSFunction LoadLuaBattleScript;
    static const lua_CSFunction LoadBuiltinLib;
    static const lua_CSFunction LoadSocketCore;
    // The text on top of the stack ("" when it cannot be read; logged).
    static std::string LScriptStackTrace(lua_State* L);

    static inline LScriptCustomLoader _Loader;

private:
    static inline bool s_admitPrecompiled = false;
};

class Env {
public:
    static constexpr const char* kDisposed = "this lua env had disposed!";
    static constexpr const char* kErrorPrefix = "LScript error - ";
    static constexpr const char* kNoGlobalFunction = "LScript: can't find global function ";
    static constexpr const char* kSetGlobalFailed = "call xlua_setglobal fail!";
    static constexpr const char* kGetGFailed = "get _G fail!";
    static constexpr const char* kNoSearcher = "Can not set searcher!";
    static constexpr const char* kNotPrepared = "PCall without a function prepared by PreparePcall";

    // Marks host members meant for the editor only (a marker without fields).
    struct EditorOnly {};

    // Creates the state: standard libraries, host print, panic handler, the battle-script searcher at position 2.
    // Fails with std::runtime_error and one of the construction texts above.
    Env();
    ~Env();
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    lua_State* L() const {
        if (rawL == nullptr) [[unlikely]]
            ThrowDisposed();
        return rawL;
    }
    int Top() const;
    int ErrorFuncRef() const { return errorFuncRef; }

    // Compiles `chunk` (text only) and leaves it on the stack; a failure raises, stack restored. Returns 0.
    int LoadString(std::span<const std::uint8_t> chunk, const std::string& chunkName = "chunk");
    int LoadString(std::string_view chunk, const std::string& chunkName = "chunk");
    // Compiles and runs `chunk` (text only); its results stay on the stack. A failure raises, stack restored;
    // returns 0, or -1 when the failure was not raised.
    int DoString(std::span<const std::uint8_t> chunk, const std::string& chunkName = "chunk");
    int DoString(std::string_view chunk, const std::string& chunkName = "chunk");

    // luaL_requiref with the global flag: `opener` is called with the name; its result becomes global `moduleName`.
    int RegLuaModule(const std::string& moduleName, lua_CSFunction opener);
    // The engine's status of setting the global (0 on success).
    int PrepareGlobal(const std::string& key, const std::string& val);
    int PrepareGlobal(const std::string& key, int val);

    // Pushes the handler and the global function `methodName`; returns the handler's index. A missing function
    // raises kNoGlobalFunction + name with the stack restored (0 when not raised).
    int PreparePcall(const std::string& methodName);
    // Calls what PreparePcall left plus `argCount` pushed arguments. 0: the results start at `errFunc`. A failure is
    // logged at error level, everything since PreparePcall dropped, and -1 returned (the engine's status when
    // raising is off). A handler index not below the function and its arguments (0 from a PreparePcall that found
    // nothing with raising off) calls nothing: the arguments (and a handler there) are dropped, kNotPrepared is
    // logged after kErrorPrefix and -1 returned.
    int PCall(int argCount, int resultCount, int errFunc);

    // Adds a searcher entry for LoadBuiltinLib; the first registration of a name wins.
    static void AddBuildin(const std::string& name, lua_CSFunction initer);
    static lua_CSFunction FindBuildin(const std::string& name);

    // Raise "LScript error - " + the text on top, after cutting the stack to `oldTop` (or removing `errFunc`).
    void ThrowExceptionFromError(int oldTop);
    void ThrowExceptionFromErrorRemoveErrFunc(int errFunc);

    // A full collection, then close. A second Dispose() fails with kDisposed; Dispose(bool) twice does nothing.
    void Dispose();
    void Dispose(bool dispose);
    bool Disposed() const { return disposed; }

    void FullGc();
    void StopGc();
    void RestartGc();
    bool GcStep(int data);
    int EnableGenerationGC();
    int Memory() const;
    std::int64_t LuaMemory() const;
    int GcPause();
    void SetGcPause(int value);
    int GcStepmul();
    void SetGcStepmul(int value);

private:
    [[noreturn]] static void ThrowDisposed();
    // The cold ends of PreparePcall and PCall, kept out of line so the frame path stays short.
    [[gnu::cold, gnu::noinline]] int PrepareThroughMetatable(const std::string& methodName, int handler);
    [[gnu::cold, gnu::noinline]] int PCallFailed(int status, int errFunc);
    [[gnu::cold, gnu::noinline]] int PCallUnprepared(int argCount, int errFunc);
    int LoadChunk(std::span<const std::uint8_t> chunk, const std::string& chunkName);
    void AddSearcher(lua_CSFunction searcher, int index);
    int ProbeGc(int option);

    lua_State* rawL = nullptr;
    int errorFuncRef = -1;
    bool disposed = false;
    static inline std::unordered_map<std::string, lua_CSFunction> buildin_initer;
    // The process-wide state of the host's statics (these, StaticCallbacks', ScriptException's) in ProcessReset.
    static const bool s_resetRegistered;
};

// "{0}" (and "{1}") of a fixed text filled in.
std::string FormatText(std::string_view pattern, std::string_view arg0, std::string_view arg1 = {});

} // namespace OrbGame::BattleScript
