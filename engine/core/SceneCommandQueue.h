// engine/core/SceneCommandQueue.h
//
// SceneCommandQueue — the commands the worker hands to the main thread (engine-object work: renderer switches,
// material writes, copies, destruction, asset proxy loads and releases). First in, first out; one lock, which the
// main thread holds for a whole drain, so a command queued during a drain waits and runs at the next one. A
// command that throws is logged (message, "\r\n", stack trace) and the drain goes on. The actor manager drains it
// once per tick.
// Threads: Enqueue from any thread (the worker); Drain on the main thread only.
#pragma once
#include <deque>
#include <memory>
#include <mutex>

#include "engine/core/Command.h"

namespace ElvoraEngine {

class SceneCommandQueue {
public:
    static SceneCommandQueue& Instance();

    void Enqueue(CommandFuntion pAction, CommandObject pObject, const CommandParameters& parameters);
    // Runs every queued command in order; returns how many ran.
    std::size_t Drain();
    std::size_t Count() const;

private:
    mutable std::recursive_mutex m_lock; // guards m_commands; held by Drain throughout (re-entrant for its commands)
    std::deque<std::unique_ptr<Command>> m_commands;
};

} // namespace ElvoraEngine
