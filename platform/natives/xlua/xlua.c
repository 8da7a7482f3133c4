/* The extension entry points of the battle-script engine, over the standard Lua 5.4 C API. */
#include "platform/natives/xlua/xlua.h"

#include <dlfcn.h>

#include <lauxlib.h>
#include <lualib.h>

#ifndef XLUA_SOCKET_CORE_PATH
#define XLUA_SOCKET_CORE_PATH "/usr/lib/x86_64-linux-gnu/lua/5.4/socket/core.so"
#endif

int luaopen_xlua(lua_State* L) {
    luaL_openlibs(L);
    return 0;
}

/* The protected halves of the global access: the name arrives as a light userdata, the value above it. */
static int GetGlobalBody(lua_State* L) {
    lua_getglobal(L, (const char*)lua_touserdata(L, 1));
    return 1;
}

static int SetGlobalBody(lua_State* L) {
    lua_setglobal(L, (const char*)lua_touserdata(L, 1));
    return 0;
}

/* Reading a global can run an __index metamethod, so it happens inside lua_pcall. The name crosses
   as a light userdata because pushing one allocates nothing, while pushing a string could raise
   outside the protected call. */
int xlua_getglobal(lua_State* L, const char* name) {
    if (name == NULL)
        return XLUA_BAD_ARGUMENT;
    lua_pushcfunction(L, GetGlobalBody);
    lua_pushlightuserdata(L, (void*)name);
    return lua_pcall(L, 1, 1, 0) == LUA_OK ? XLUA_OK : XLUA_ERROR;
}

int xlua_setglobal(lua_State* L, const char* name) {
    if (name == NULL) {
        lua_pop(L, 1);
        return XLUA_BAD_ARGUMENT;
    }
    lua_pushcfunction(L, SetGlobalBody);
    /* The value v is already on the stack, so the call is built around it: v, f becomes f, v; then
       f, v, name becomes f, name, v. SetGlobalBody thus finds the name at index 1 and v on top. */
    lua_insert(L, -2);
    lua_pushlightuserdata(L, (void*)name);
    lua_insert(L, -2);
    return lua_pcall(L, 2, 0, 0) == LUA_OK ? XLUA_OK : XLUA_ERROR;
}

void xlua_pushinteger(lua_State* L, int32_t n) {
    lua_pushinteger(L, (lua_Integer)n);
}

void xlua_pushlstring(lua_State* L, const char* s, int32_t len) {
    /* The sign is tested before the cast, since a len of -1 would become a huge size_t. */
    if (s == NULL || len < 0)
        lua_pushnil(L);
    else
        lua_pushlstring(L, s, (size_t)len);
}

int xlua_rawgeti(lua_State* L, int idx, int64_t n) {
    return lua_rawgeti(L, idx, (lua_Integer)n);
}

void xlua_rawseti(lua_State* L, int idx, int64_t n) {
    lua_rawseti(L, idx, (lua_Integer)n);
}

int32_t xlua_objlen(lua_State* L, int idx) {
    const lua_Unsigned n = lua_rawlen(L, idx);
    /* Clamped to fit the result: 2147483648 comes back as 2147483647, not as a negative number. */
    return n > (lua_Unsigned)INT32_MAX ? INT32_MAX : (int32_t)n;
}

int xlua_upvalueindex(int i) {
    return lua_upvalueindex(i);
}

void xlua_getloaders(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    if (lua_getfield(L, -1, LUA_LOADLIBNAME) == LUA_TTABLE) {
        lua_pushliteral(L, "searchers");
        lua_rawget(L, -2);
    } else {
        lua_pushnil(L);
    }
    /* With the globals at slot a, the package value at a+1 and the result at a+2, this moves the
       result to a; the pop then drops a+1, for a net push of one. */
    lua_replace(L, -3);
    lua_pop(L, 1);
}

int xluaL_loadbuffer(lua_State* L, const char* buff, size_t size, const char* name) {
    return luaL_loadbufferx(L, buff, size, name, "bt");
}

int xluaL_loadbufferx(lua_State* L, const char* buff, size_t size, const char* name, const char* mode) {
    return luaL_loadbufferx(L, buff, size, name, mode);
}

/* The message handler: a string (or a value with __tostring) gets the traceback appended; other values stay. */
static int ErrorHandler(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (msg == NULL) {
        /* A __tostring that returns a non-string falls through to the type text, such as "(error
           object is a table value)". */
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            msg = lua_tostring(L, -1);
        else
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    /* Level 1 leaves this handler itself out of the traceback. */
    luaL_traceback(L, L, msg, 1);
    return 1;
}

int get_error_func_ref(lua_State* L) {
    lua_pushcfunction(L, ErrorHandler);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

int load_error_func(lua_State* L, int ref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    /* An absolute index stays right while a function and its arguments are pushed above it, as
       lua_pcall's handler needs. */
    return lua_gettop(L);
}

int luaopen_socket_core(lua_State* L) {
    /* Kept open for the life of the process: the library's functions live in it. */
    static lua_CFunction opener = NULL;
    /* A failed dlopen or dlsym leaves opener null, so a later call tries again. */
    if (opener == NULL) {
        void* module = dlopen(XLUA_SOCKET_CORE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (module != NULL)
            opener = (lua_CFunction)dlsym(module, "luaopen_socket_core");
        if (opener == NULL)
            return luaL_error(L, "cannot load the socket library %s", XLUA_SOCKET_CORE_PATH);
    }
    return opener(L);
}
