// Userdata descriptions: getters, setters, methods and metamethods through the state's metatable, built once per
// state and kind, the failing getter and setter, the factory, and method calls whose first argument is not this
// kind's object.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app-core/battle-script/Userdata.h"
#include "app-core/battle-script/tests/ScriptTestSupport.h"

namespace {

using namespace OrbGame::BattleScript;
using BattleScriptTesting::Eval;

// Becomes part of the metatable name: the tests below expect "Battle.EntityUserdata_3" in error
// texts, so changing the number breaks them.
constexpr int kEntityKind = 3;

// One description shared by all the tests, because MoveBody is a plain function and must find it
// without being handed one. A registration made in one test therefore stays for the tests that run
// after it.
std::shared_ptr<Userdata>& Entities() {
    static auto description = std::make_shared<Userdata>(kEntityKind, "Battle.EntityUserdata");
    return description;
}

// Needs the object at stack index 1 and reads its block without a check, so it fits only callbacks
// that get this kind's object first.
std::int32_t IdOf(lua_State* L) {
    return static_cast<UserdataPtr*>(lua_touserdata(L, 1))->entityId;
}

int GetId(lua_State* L) {
    lua_pushinteger(L, IdOf(L));
    return 1;
}
int GetBroken(lua_State* L) {
    return luaL_error(L, "getter broke");
}
// The new value stands at index 2, directly after the object. A value that is no integer raises in
// luaL_checkinteger before the id is changed.
int SetId(lua_State* L) {
    static_cast<UserdataPtr*>(lua_touserdata(L, 1))->entityId = static_cast<std::int32_t>(luaL_checkinteger(L, 2));
    return 0;
}
int SetBroken(lua_State* L) {
    return luaL_error(L, "setter broke");
}
// A method: the script's arguments start at 1 once the object is taken off.
int Move(lua_State* L, std::int32_t entityId) {
    // lua_gettop runs before the result is pushed, so it counts only the script's arguments. For
    // a:Move(true, 'x') on entity 11 the text is "11:2:boolean".
    lua_pushfstring(L, "%d:%d:%s", static_cast<int>(entityId), lua_gettop(L), luaL_typename(L, 1));
    return 1;
}
int MoveBody(lua_State* L) {
    return Entities()->CallFunction(L, &Move);
}
int ToString(lua_State* L) {
    lua_pushfstring(L, "entity %d", static_cast<int>(IdOf(L)));
    return 1;
}

// RegisterIndexer gives its metatable to the userdata on top of the stack; lua_setglobal then pops
// the object into a global, which also keeps it from being collected.
void PushEntity(lua_State* L, const Userdata& description, std::int32_t id, const char* global) {
    static_cast<UserdataPtr*>(lua_newuserdatauv(L, sizeof(UserdataPtr), 0))->entityId = id;
    description.RegisterIndexer(L);
    lua_setglobal(L, global);
}

class UserdataTest : public ::testing::Test {
protected:
    // Runs before the first SetUp pushes an entity. That order matters, since a state's metatable
    // holds only what was registered when it was built.
    static void SetUpTestSuite() {
        Userdata& d = *Entities();
        d.RegisterGetField("id", HostFunction<&GetId>());
        d.RegisterGetField("broken", HostFunction<&GetBroken>());
        d.RegisterSetField("id", HostFunction<&SetId>());
        d.RegisterSetField("broken", HostFunction<&SetBroken>());
        d.RegisterMethod("Move", HostFunction<&MoveBody>());
        d.RegisterMetaOp("__tostring", HostFunction<&ToString>());
    }
    // Each test has its own Env and its own two objects, so the id 40 assigned to a in one test is
    // not seen in another.
    void SetUp() override {
        PushEntity(env.L(), *Entities(), 11, "a");
        PushEntity(env.L(), *Entities(), 12, "b");
    }
    Env env;
};

TEST_F(UserdataTest, FieldsMethodsAndMetamethods) {
    // 11 + 12: the objects share one metatable, yet the getter reads each one's own block.
    EXPECT_EQ(Eval(env, "return a.id + b.id"), "23");
    EXPECT_EQ(Eval(env, "return a:Move(true, 'x')"), "11:2:boolean");
    EXPECT_EQ(Eval(env, "a.id = 40 return a.id"), "40");
    EXPECT_EQ(Eval(env, "return tostring(b)"), "entity 12");
    EXPECT_EQ(Eval(env, "return tostring(a.unknown)"), "nil");
    EXPECT_EQ(Eval(env, "return tostring(getmetatable(a) == getmetatable(b))"), "true");
    EXPECT_EQ(Eval(env, "return type(a.Move)"), "function");
}

TEST_F(UserdataTest, FailingGetterIsTheValueReadAndFailingSetterIsIgnored) {
    // The error does not reach the script as a raise: its message is what the field read yields.
    EXPECT_NE(Eval(env, "return a.broken").find("getter broke"), std::string::npos);
    EXPECT_EQ(Eval(env, "a.broken = 1 return 'went on'"), "went on");
}

TEST_F(UserdataTest, AssigningWithoutASetterRaises) {
    EXPECT_EQ(Eval(env, "local ok, e = pcall(function() a.name = 1 end) return e"), "cannot set name, no such field");
    // A key that is not a string is named by its type, here "table".
    EXPECT_NE(Eval(env, "local ok, e = pcall(function() a[{}] = 1 end) return e").find("cannot set table, no such"),
              std::string::npos);
}

// The method's first argument is checked before the entity id is read from it.
TEST_F(UserdataTest, MethodCallOnAnythingButThisKindIsAScriptError) {
    // Another kind number and name, so its objects carry a different metatable although their
    // blocks have the same layout.
    Userdata other(kEntityKind + 1, "Battle.OtherUserdata");
    PushEntity(env.L(), other, 99, "foreign");
    lua_State* L = env.L();
    // The right metatable on a block too small for an id.
    lua_newuserdatauv(L, 1, 0);
    // Finds the metatable by name in the state's registry, where it already is because SetUp
    // pushed entities of this kind.
    luaL_setmetatable(L, Entities()->metatableName().c_str());
    lua_setglobal(L, "tiny");
    const int top = env.Top();
    // In order: a number, no argument at all, another kind's object, a block that is too small and
    // a string.
    for (const char* call : {"a.Move(1, 2)", "a.Move()", "a.Move(foreign)", "a.Move(tiny)", "a.Move('a')"}) {
        const std::string error = Eval(env, std::string("local ok, e = pcall(function() return ") + call +
                                                " end) return tostring(ok) .. ' ' .. e");
        EXPECT_NE(error.find("false"), std::string::npos) << call;
        EXPECT_NE(error.find("expected a Battle.EntityUserdata_3 as the first argument"), std::string::npos)
            << call << ": " << error;
        // A refused call must leave nothing behind on the stack.
        EXPECT_EQ(env.Top(), top);
    }
}

TEST_F(UserdataTest, MetatableIsBuiltOncePerState) {
    // SetUp has already built this state's metatable for a and b, so a getter added now cannot
    // reach c.
    Entities()->RegisterGetField("late", HostFunction<&GetId>());
    PushEntity(env.L(), *Entities(), 13, "c");
    EXPECT_EQ(Eval(env, "return tostring(c.late)"), "nil");
    // A new state builds it afresh, with the late getter.
    Env fresh;
    PushEntity(fresh.L(), *Entities(), 14, "d");
    EXPECT_EQ(Eval(fresh, "return d.late"), "14");
}

TEST(Userdata, MetatableNamesAndMethodOnlyDescriptions) {
    Env env;
    const Userdata first(5, "Battle.First");
    // Same kind number as first but another name, which is enough to give the two separate
    // metatables in one state.
    Userdata second(5, "Battle.Second");
    EXPECT_EQ(first.metatableName(), "Battle.First_5");
    second.RegisterMethod("Move", HostFunction<&MoveBody>());
    PushEntity(env.L(), first, 1, "x");
    PushEntity(env.L(), second, 2, "y");
    EXPECT_EQ(Eval(env, "return tostring(getmetatable(x) ~= getmetatable(y))"), "true");
    EXPECT_EQ(Eval(env, "return type(y.Move) .. tostring(y.other)"), "functionnil");
    EXPECT_NE(Eval(env, "local ok, e = pcall(function() y.Move = 1 end) return e").find("cannot set Move"),
              std::string::npos);
}

// The registries live outside the test, so kind 70 stays registered afterwards. The second
// Register under 70 replaces the first, and the general registry is separate: it knows 70 only
// after RegisterGeneral.
TEST(UserdataFactory, RegistriesReplaceAndLookUp) {
    auto firstKind = std::make_shared<Userdata>(70, "Battle.A");
    auto replacement = std::make_shared<Userdata>(70, "Battle.B");
    UserdataFactory::Register(firstKind);
    UserdataFactory::Register(replacement);
    EXPECT_EQ(UserdataFactory::Get(70), replacement);
    EXPECT_EQ(UserdataFactory::Get(71), nullptr);
    EXPECT_EQ(UserdataFactory::GetGeneral(70), nullptr);
    UserdataFactory::RegisterGeneral(firstKind);
    EXPECT_EQ(UserdataFactory::GetGeneral(70), firstKind);
}

} // namespace
