// platform/engine/EngineLogFrames.h
//
// EngineLogFrames — the engine's main-thread log event (Engine::logMessageReceived) with the call stack as captured
// frames (CallStack::Capture; empty for the levels without a stack) instead of its text, for a listener that names
// the frames later, off the main thread: CallStack::Text gives the text logMessageReceived carries. Raised by the
// engine right after logMessageReceived, under the same rules (main thread only, while the engine lives, messages
// logged by a callback not raised again); cleared when the engine goes.
// Threads: the main thread.
#pragma once
#include <string>

#include "platform/engine/CallStack.h"
#include "platform/engine/CallbackList.h"
#include "platform/log/Log.h"

namespace Platform {

class EngineLogFrames {
public:
    static inline CallbackList<const std::string&, const CallStack::Frames&, LogLevel> received;
};

} // namespace Platform
