#include "engine/core/Command.h"

#include "engine/render/DataStructPool.h"

namespace ElvoraEngine {

std::unique_ptr<Command> Command::NewCommand() {
    return DataStructPool<Command>::Instance().Allocation();
}

void Command::Recycle(std::unique_ptr<Command> command) {
    DataStructPool<Command>::Instance().Recycle(std::move(command));
}

} // namespace ElvoraEngine
