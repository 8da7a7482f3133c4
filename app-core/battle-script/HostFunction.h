// app-core/battle-script/HostFunction.h
//
// HostFunction — the one way a C++ body becomes a function the script engine calls. The engine is built as C, so
// a script error is a long jump that skips C++ destructors: a body must not hold an object with a destructor
// across a call that may raise. The trampoline made here for each body runs it, catches any C++ exception, and
// raises the exception's text as a script error only after the body has unwound. A body that wants to raise the
// value it left on top of the stack returns kRaiseTop instead of raising itself; a body that has a text to return
// or raise (made in C++ strings) hands it over with ReturnText or RaiseText, so that even the push, which may raise
// on a memory error, happens after the body's objects are gone.
// Threads: the thread that owns the state.
#pragma once
#include <exception>
#include <string>
#include <string_view>

#include "platform/natives/xlua/xlua.h"

namespace OrbGame::BattleScript {

// The engine's host-function shape: (state) -> number of results left on the stack.
using lua_CSFunction = lua_CFunction;

// Returned by a body: raise the value on top of the stack as the script error.
inline constexpr int kRaiseTop = -0x7fffffff;
// Returned by ReturnText and RaiseText: the trampoline pushes the pending text as the one result, or raises it.
inline constexpr int kReturnPending = -0x7ffffffe;
inline constexpr int kRaisePending = -0x7ffffffd;

namespace detail {
// The text of the last caught exception or handed-over result, kept outside the body's frame so that nothing with
// a destructor is alive when the trampoline pushes it.
std::string& PendingErrorText();
int RaisePending(lua_State* L);
int ReturnPending(lua_State* L);
} // namespace detail

// For a body: `return ReturnText(text);` makes `text` the function's one result; `return RaiseText(text);` raises it.
inline int ReturnText(std::string_view text) {
    detail::PendingErrorText().assign(text);
    return kReturnPending;
}
inline int RaiseText(std::string_view text) {
    detail::PendingErrorText().assign(text);
    return kRaisePending;
}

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
    if (failed || results == kRaisePending)
        return detail::RaisePending(L);
    if (results == kReturnPending)
        return detail::ReturnPending(L);
    if (results == kRaiseTop)
        return lua_error(L);
    return results;
}

// The trampoline of `Body`, to hand to the engine (pushes, registrations, library tables).
template <int (*Body)(lua_State*)> constexpr lua_CSFunction HostFunction() {
    return &Trampoline<Body>;
}

} // namespace OrbGame::BattleScript
