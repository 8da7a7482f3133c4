// platform/async/Invoke.h
//
// The engine's delayed call of a behaviour's method by its name: Invoke schedules `method` under `methodName`
// to run once after `seconds` of scaled game time; CancelInvoke takes back the pending calls of one name or
// all of a behaviour's. Each pending call is a routine on the behaviour (platform/async/Routine.h), so it
// follows the routine rules: it runs on the main thread in the Update phase, is checked from the next frame
// on, and ends unrun when the behaviour is destroyed or its object leaves the active hierarchy.
// Threads: main thread only.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

class Behaviour;

namespace Invoker {
// Several calls of one name may be pending at once, as with the engine. A negative delay counts as 0.
void Invoke(Behaviour& owner, std::string methodName, double seconds, std::function<void()> method);
void CancelInvoke(const Behaviour& owner, std::string_view methodName);
void CancelInvoke(const Behaviour& owner);
bool IsInvoking(const Behaviour& owner, std::string_view methodName);
bool IsInvoking(const Behaviour& owner);
} // namespace Invoker

} // namespace Platform
