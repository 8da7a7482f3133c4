/* platform/natives/xlua/xlua.h
 *
 * The native script engine "xlua": the extension entry points that the battle-script host calls beside the stock
 * Lua 5.4 C API (global get and set with a status, integer and byte-string pushes, raw table access, length, the
 * upvalue index, the searcher list of `require`, buffer loading, the traceback error handler, the library opener).
 * Written over the standard Lua 5.4 C API only. Every function takes the state first and runs on the thread that
 * owns that state. Functions marked "may raise" raise a Lua error (a long jump) on failure, like the stock API;
 * the others never do.
 */
#ifndef XLUA_H
#define XLUA_H
#include <stddef.h>
#include <stdint.h>

#include <lua.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define XLUA_API __attribute__((visibility("default")))
#else
#define XLUA_API
#endif

/* Results of the status-returning entry points. */
typedef enum XluaResult {
    XLUA_OK = 0,          /* the operation completed */
    XLUA_ERROR = 1,       /* a metamethod or the allocator failed; the error message is on top of the stack */
    XLUA_BAD_ARGUMENT = 2, /* a null name or a negative size */
    XLUA_RESULT_LAST = 3  /* not a result */
} XluaResult;

/*
 * Name:    luaopen_xlua
 * Does:    opens Lua's standard libraries in the state.
 * Returns: 0 (nothing left on the stack). May raise.
 */
XLUA_API int luaopen_xlua(lua_State* L);

/*
 * Name:    xlua_getglobal
 * Does:    pushes the global `name`, in protected mode (a failing __index of _G does not jump).
 * Returns: XLUA_OK with the value pushed; otherwise a non-zero XluaResult with the error message pushed.
 */
XLUA_API int xlua_getglobal(lua_State* L, const char* name);

/*
 * Name:    xlua_setglobal
 * Does:    pops the top value into the global `name`, in protected mode.
 * Returns: XLUA_OK with the value popped; otherwise a non-zero XluaResult, the value popped and the error
 *          message pushed.
 */
XLUA_API int xlua_setglobal(lua_State* L, const char* name);

/*
 * Name:    xlua_pushinteger
 * Does:    pushes the 32-bit integer `n` as a Lua integer.
 * Returns: nothing.
 */
XLUA_API void xlua_pushinteger(lua_State* L, int32_t n);

/*
 * Name:    xlua_pushlstring
 * Does:    pushes `len` bytes of `s` as a string; a null `s` pushes nil. May raise (out of memory).
 * Returns: nothing.
 */
XLUA_API void xlua_pushlstring(lua_State* L, const char* s, int32_t len);

/*
 * Name:    xlua_rawgeti / xlua_rawseti
 * Does:    raw t[n] of the table at `idx`: push it, or pop the top into it (may raise: out of memory).
 * Returns: xlua_rawgeti the type of the pushed value; xlua_rawseti nothing.
 */
XLUA_API int xlua_rawgeti(lua_State* L, int idx, int64_t n);
XLUA_API void xlua_rawseti(lua_State* L, int idx, int64_t n);

/*
 * Name:    xlua_objlen
 * Does:    the raw length of the value at `idx` (string bytes, table border, userdata block size).
 * Returns: that length; 0 for other kinds.
 */
XLUA_API int32_t xlua_objlen(lua_State* L, int idx);

/*
 * Name:    xlua_upvalueindex
 * Does:    the pseudo-index of the running C closure's upvalue `i` (1 based).
 * Returns: that index.
 */
XLUA_API int xlua_upvalueindex(int i);

/*
 * Name:    xlua_getloaders
 * Does:    pushes the searcher list of `require` (package.searchers), or nil when the package library is not open.
 * Returns: nothing. Never raises: the lookups are raw.
 */
XLUA_API void xlua_getloaders(lua_State* L);

/*
 * Name:    xluaL_loadbuffer
 * Does:    compiles `size` bytes as the chunk `name`, text or precompiled (luaL_loadbufferx with mode "bt").
 * Returns: LUA_OK with the chunk pushed, or a load status with the error message pushed.
 * NOTE:    Lua does not verify precompiled chunks; callers that serve outside bytes use xluaL_loadbufferx.
 */
XLUA_API int xluaL_loadbuffer(lua_State* L, const char* buff, size_t size, const char* name);

/*
 * Name:    xluaL_loadbufferx
 * Does:    xluaL_loadbuffer with the mode of luaL_loadbufferx ("t": text only, "b", "bt").
 * Returns: as xluaL_loadbuffer.
 */
XLUA_API int xluaL_loadbufferx(lua_State* L, const char* buff, size_t size, const char* name, const char* mode);

/*
 * Name:    get_error_func_ref
 * Does:    stores the error handler (message, "\n" and the stack traceback) in the state's registry.
 * Returns: its registry reference (LUA_NOREF when the allocator failed).
 */
XLUA_API int get_error_func_ref(lua_State* L);

/*
 * Name:    load_error_func
 * Does:    pushes the handler stored under `ref`.
 * Returns: its absolute stack index.
 */
XLUA_API int load_error_func(lua_State* L, int ref);

/*
 * Name:    luaopen_socket_core
 * Does:    opens the socket library of the system's Lua modules (loaded once from XLUA_SOCKET_CORE_PATH).
 * Returns: 1 with the library table pushed. Raises a script error when the module cannot be loaded.
 */
XLUA_API int luaopen_socket_core(lua_State* L);

#ifdef __cplusplus
}
#endif
#endif
