#include "app-core/battle-script/Userdata.h"

#include <stdexcept>

#include <lauxlib.h>

#include "app-core/battle-script/Env.h"
#include "platform/process/ProcessReset.h"

namespace OrbGame::BattleScript {

namespace {

// The upvalue positions as constant pseudo-indices: a field read is the hottest host path of all.
constexpr int kGetters = lua_upvalueindex(Userdata::GETTER_IDX);
constexpr int kMethods = lua_upvalueindex(Userdata::METHOD_IDX);
constexpr int kSetters = lua_upvalueindex(Userdata::SETTER_IDX);

int MethodBody(lua_State* L) {
    if (!lua_isnil(L, kMethods)) {
        lua_pushvalue(L, 2);
        if (lua_rawget(L, kMethods) != LUA_TNIL)
            return 1;
        lua_pop(L, 1);
    }
    return 0;
}

// The closure over a getter table; RegisterIndexer gives a description without getters the one below instead, so
// that a field read does not first ask whether upvalue 1 is nil.
int IndexBody(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, kGetters) == LUA_TFUNCTION) {
        lua_pushvalue(L, 1);
        // A failing getter leaves its error value, which is what the read returns.
        lua_pcall(L, 1, 1, 0);
        return 1;
    }
    lua_pop(L, 1);
    return MethodBody(L);
}

// Upvalue 1 is nil: methods only.
int IndexWithoutGettersBody(lua_State* L) {
    return MethodBody(L);
}
constexpr lua_CSFunction kIndexWithoutGetters = HostFunction<&IndexWithoutGettersBody>();

int NewIndexBody(lua_State* L) {
    const int setters = kSetters;
    if (!lua_isnil(L, setters)) {
        lua_pushvalue(L, 2);
        if (lua_rawget(L, setters) == LUA_TFUNCTION) {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 3);
            if (lua_pcall(L, 2, 0, 0) != LUA_OK)
                lua_pop(L, 1);
            return 0;
        }
        lua_pop(L, 1);
    }
    // The key's text without calling into the script (a __tostring could raise here).
    const int kind = lua_type(L, 2);
    lua_pushvalue(L, 2);
    const char* key = kind == LUA_TSTRING || kind == LUA_TNUMBER ? lua_tostring(L, -1) : luaL_typename(L, 2);
    lua_pushstring(L, "cannot set ");
    lua_pushstring(L, key);
    lua_pushstring(L, ", no such field");
    lua_concat(L, 3);
    return kRaiseTop;
}

} // namespace

const lua_CSFunction Userdata::__index = HostFunction<&IndexBody>();
const lua_CSFunction Userdata::__newIndex = HostFunction<&NewIndexBody>();

Userdata::Userdata(int type, std::string_view className)
    : m_type(type), m_metatableName(std::string(className) + "_" + std::to_string(type)) {}

void Userdata::Store(std::unique_ptr<FunctionMap>& map, const std::string& name, lua_CSFunction function) {
    if (!map)
        map = std::make_unique<FunctionMap>();
    (*map)[name] = function;
}

void Userdata::RegisterGetField(const std::string& name, lua_CSFunction getFunction) {
    Store(getFunctions, name, getFunction);
}

void Userdata::RegisterSetField(const std::string& name, lua_CSFunction setFunction) {
    Store(setFunctions, name, setFunction);
}

void Userdata::RegisterMethod(const std::string& name, lua_CSFunction methodFunction) {
    Store(methodFunctions, name, methodFunction);
}

void Userdata::RegisterMetaOp(const std::string& name, lua_CSFunction metOpFunctions) {
    Store(metaOpFunctions, name, metOpFunctions);
}

void Userdata::RegisterFunctions(lua_State* L, const FunctionMap& map) {
    for (const auto& [name, function] : map) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name.c_str());
    }
}

void Userdata::RegisterIndexer(lua_State* L) const {
    const auto pushTable = [L](const std::unique_ptr<FunctionMap>& map) {
        if (!map || map->empty()) {
            lua_pushnil(L);
            return;
        }
        lua_createtable(L, 0, static_cast<int>(map->size()));
        RegisterFunctions(L, *map);
    };
    if (luaL_newmetatable(L, m_metatableName.c_str())) {
        const bool getters = getFunctions && !getFunctions->empty();
        pushTable(getFunctions);
        pushTable(methodFunctions);
        lua_pushcclosure(L, getters ? __index : kIndexWithoutGetters, 2);
        lua_setfield(L, -2, "__index");
        pushTable(setFunctions);
        lua_pushcclosure(L, __newIndex, 1);
        lua_setfield(L, -2, "__newindex");
        if (metaOpFunctions)
            RegisterFunctions(L, *metaOpFunctions);
    }
    lua_setmetatable(L, -2);
}

int Userdata::CallFunction(lua_State* L, UserdataCallFunction function) const {
    const void* block = luaL_testudata(L, 1, m_metatableName.c_str());
    if (block == nullptr || lua_rawlen(L, 1) < sizeof(UserdataPtr))
        throw std::invalid_argument(FormatText(kNotThisKind, m_metatableName));
    const std::int32_t entityId = static_cast<const UserdataPtr*>(block)->entityId;
    lua_remove(L, 1);
    return function(L, entityId);
}

const bool UserdataFactory::s_resetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::AppCore, "BattleScript.UserdataFactory", [] {
        userdatas.clear();
        generalUserdatas.clear();
    });

void UserdataFactory::Register(std::shared_ptr<Userdata> data) {
    const int type = data->type();
    userdatas[type] = std::move(data);
}

void UserdataFactory::RegisterGeneral(std::shared_ptr<Userdata> data) {
    const int type = data->type();
    generalUserdatas[type] = std::move(data);
}

std::shared_ptr<Userdata> UserdataFactory::Get(int type) {
    const auto it = userdatas.find(type);
    return it == userdatas.end() ? nullptr : it->second;
}

std::shared_ptr<Userdata> UserdataFactory::GetGeneral(int type) {
    const auto it = generalUserdatas.find(type);
    return it == generalUserdatas.end() ? nullptr : it->second;
}

} // namespace OrbGame::BattleScript
