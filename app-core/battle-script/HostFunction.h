// app-core/battle-script/HostFunction.h
//
// HostFunction — the one way a C++ body becomes a function the script engine calls. The engine is built as C, so
// a script error is a long jump that skips C++ destructors: a body must not hold an object with a destructor
// across a call that may raise. The trampoline made here for each body runs it, catches any C++ exception, and
// raises the exception's text as a script error only after the body has unwound. A body that wants to raise the
// value it left on top of the stack returns kRaiseTop instead of raising itself.
// Threads: the thread that owns the state.
#pragma once
#include <exception>
#include <string>

#include "platform/natives/xlua/xlua.h"

namespace OrbGame::BattleScript {

// The engine's host-function shape: (state) -> number of results left on the stack.
using lua_CSFunction = lua_CFunction;

// Returned by a body: raise the value on top of the stack as the script error.
inline constexpr int kRaiseTop = -0x7fffffff;

namespace detail {
// The text of the last caught exception, kept outside the body's frame so that nothing with a destructor is alive
// when the trampoline raises it.
std::string& PendingErrorText();
int RaisePending(lua_State* L);
} // namespace detail

template <int (*Body)(lua_State*)> int Trampoline(lua_State* L) {
    int results = 0;
    bool failed = false;
    try {
        results = Body(L);
    } catch (const std::exception& e) {
        detail::PendingErrorText() = e.what();
        failed = true;
    } catch (...) {
        detail::PendingErrorText() = "unknown host exception";
        failed = true;
    }
    if (failed)
        return detail::RaisePending(L);
    if (results == kRaiseTop)
        return lua_error(L);
    return results;
}

// The trampoline of `Body`, to hand to the engine (pushes, registrations, library tables).
template <int (*Body)(lua_State*)> constexpr lua_CSFunction HostFunction() {
    return &Trampoline<Body>;
}

} // namespace OrbGame::BattleScript
