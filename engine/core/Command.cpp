/*
 * Draws commands from one shared pool, returns them there, and runs them so that whatever a
 * handler throws becomes an error log entry instead of ending the caller's loop.
 */
#include "engine/core/Command.h"

#include <exception>
#include <string>

#include "engine/render/DataStructPool.h"
#include "platform/engine/CallStack.h"
#include "platform/log/Log.h"

namespace ElvoraEngine {

std::unique_ptr<Command> Command::NewCommand() {
    return DataStructPool<Command>::Instance().Allocation();
}

// The caller moves its pointer in and holds null afterwards.
void Command::Recycle(std::unique_ptr<Command> command) {
    DataStructPool<Command>::Instance().Recycle(std::move(command));
}

void Command::ExecuteLogged() const {
    try {
        Execute();
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(e.what()) + "\r\n" + Platform::CallStack::Current());
    } catch (...) {
        Platform::Log::Error(std::string("unknown exception") + "\r\n" + Platform::CallStack::Current());
    }
}

} // namespace ElvoraEngine
