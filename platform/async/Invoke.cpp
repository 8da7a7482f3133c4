/*
 * Keeps named delayed calls as routines, in a table from each behaviour's address to its pending
 * entries. Invoke starts a routine that waits and then calls the method; cancelling stops that
 * routine. Ended routines don't remove themselves from the table, so the functions here go through
 * Live first, which drops them.
 */
#include "platform/async/Invoke.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"
#include "platform/process/ProcessReset.h"

namespace Platform::Invoker {
namespace {

struct Pending {
    std::string name;
    RoutineHandle routine;
};

// Pending calls by owner. Main thread only. Entries whose routine ended are dropped when the owner is next asked.
std::unordered_map<const Behaviour*, std::vector<Pending>>& Table() {
    static std::unordered_map<const Behaviour*, std::vector<Pending>> table;
    return table;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Invoker", [] { Table().clear(); });

// Returns null when nothing is pending. The pointer leads into the table, so it is good only until
// the owner's entry is erased.
std::vector<Pending>* Live(const Behaviour& owner) {
    auto it = Table().find(&owner);
    if (it == Table().end())
        return nullptr;
    std::erase_if(it->second, [](const Pending& p) { return !IsRoutineRunning(p.routine); });
    if (it->second.empty()) {
        Table().erase(it);
        return nullptr;
    }
    return &it->second;
}

Routine CallAfter(double seconds, std::function<void()> method) {
    // std::max(0.0, NaN) gives 0.0, so neither a negative nor a NaN delay reaches WaitForSeconds,
    // which throws for NaN.
    co_yield WaitForSeconds(std::max(0.0, seconds));
    method();
}

} // namespace

void Invoke(Behaviour& owner, std::string methodName, double seconds, std::function<void()> method) {
    if (!method)
        return;
    Live(owner);
    auto handle = StartRoutine(owner, CallAfter(seconds, std::move(method)));
    // A refused start gives an empty handle, and then nothing is recorded.
    if (handle.IsValid() && IsRoutineRunning(handle))
        Table()[&owner].push_back({std::move(methodName), handle});
}

void CancelInvoke(const Behaviour& owner, std::string_view methodName) {
    auto* pending = Live(owner);
    if (!pending)
        return;
    for (auto& p : *pending)
        if (p.name == methodName)
            StopRoutine(p.routine);
    // Drops the entries just stopped, and the owner's whole list if none is left.
    Live(owner);
}

void CancelInvoke(const Behaviour& owner) {
    auto* pending = Live(owner);
    if (!pending)
        return;
    for (auto& p : *pending)
        StopRoutine(p.routine);
    Table().erase(&owner);
}

bool IsInvoking(const Behaviour& owner, std::string_view methodName) {
    auto* pending = Live(owner);
    return pending &&
           std::any_of(pending->begin(), pending->end(), [&](const Pending& p) { return p.name == methodName; });
}

bool IsInvoking(const Behaviour& owner) {
    return Live(owner) != nullptr;
}

} // namespace Platform::Invoker
