// app-core/battle-script/Userdata.h
//
// Userdata — the description of one kind of host object that scripts handle as userdata: which field names have a
// getter or a setter, which names are methods, which metamethods it has. RegisterIndexer turns it into the state's
// metatable `metatableName` (the description class's full name, "_", the type number), built once per state: later
// registrations into the description do not change a metatable already built. A field read calls the getter in
// protected mode (a failing getter's error value is the value read), then looks for a method, else nil; assigning
// a name without a setter raises "cannot set <key>, no such field"; a failing setter is ignored.
// CallFunction checks that index 1 is a userdata of this description's metatable holding an entity id before it
// reads it, so a method called with "." or on another kind's value is a script error, not a foreign read.
// UserdataFactory — the descriptions by type number, one registry for entity kinds and one for general kinds.
// Threads: the thread that owns the state.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app-core/battle-script/HostFunction.h"

namespace OrbGame::BattleScript {

enum class UserdataFunctionType : std::int32_t { Getter = 0, Setter = 1, Method = 2, MetaOp = 3 };

// The payload of an entity userdata block.
struct UserdataPtr {
    std::int32_t entityId = 0;
};

class Userdata {
public:
    using UserdataCallFunction = int (*)(lua_State* L, std::int32_t entityId);
    using FunctionMap = std::unordered_map<std::string, lua_CSFunction>;

    static constexpr int GETTER_IDX = 1;
    static constexpr int SETTER_IDX = 1;
    static constexpr int METHOD_IDX = 2;
    static constexpr const char* kNoSuchField = "cannot set {0}, no such field";
    static constexpr const char* kNotThisKind = "expected a {0} as the first argument (call the method with ':')";

    // `className`: the full name of the description's class (a derived description passes its own).
    explicit Userdata(int type, std::string_view className = "OrbGame.BattleScript.Userdata");
    virtual ~Userdata() = default;

    int type() const { return m_type; }
    const std::string& metatableName() const { return m_metatableName; }

    void RegisterGetField(const std::string& name, lua_CSFunction getFunction);
    void RegisterSetField(const std::string& name, lua_CSFunction setFunction);
    void RegisterMethod(const std::string& name, lua_CSFunction methodFunction);
    void RegisterMetaOp(const std::string& name, lua_CSFunction metOpFunctions);

    // The userdata value on top: gives it this description's metatable (made in this state on the first call).
    void RegisterIndexer(lua_State* L) const;

    // For host method bodies: checks index 1, reads its entity id, removes it so the script's arguments start at 1,
    // and returns function(L, entityId). Throws std::invalid_argument when index 1 is not a userdata of this
    // description with an id (the trampoline raises it as the script error).
    int CallFunction(lua_State* L, UserdataCallFunction function) const;

    static const lua_CSFunction __index;
    static const lua_CSFunction __newIndex;

private:
    static void RegisterFunctions(lua_State* L, const FunctionMap& map);
    static void Store(std::unique_ptr<FunctionMap>& map, const std::string& name, lua_CSFunction function);

    int m_type;
    std::unique_ptr<FunctionMap> getFunctions;
    std::unique_ptr<FunctionMap> setFunctions;
    std::unique_ptr<FunctionMap> methodFunctions;
    std::unique_ptr<FunctionMap> metaOpFunctions;
    std::string m_metatableName;
};

class UserdataFactory {
public:
    static void Register(std::shared_ptr<Userdata> data);
    static void RegisterGeneral(std::shared_ptr<Userdata> data);
    // The description of `type`, or null.
    static std::shared_ptr<Userdata> Get(int type);
    static std::shared_ptr<Userdata> GetGeneral(int type);

private:
    static inline std::unordered_map<int, std::shared_ptr<Userdata>> userdatas;
    static inline std::unordered_map<int, std::shared_ptr<Userdata>> generalUserdatas;
    static const bool s_resetRegistered; // both registries emptied by Platform::ProcessReset (layer AppCore)
};

// Markers read by the game code when it fills descriptions; no behaviour of their own.
struct UserdataRegisterAttribute {
    std::string name;
    UserdataFunctionType type;
};
struct EntityUserDataAttribute {
    int type;
};
struct GeneralUserDataAttribute {
    std::string type;
};
struct CallAttribute {
    std::string name;
};
struct CallIgnoreAttribute {};

} // namespace OrbGame::BattleScript
