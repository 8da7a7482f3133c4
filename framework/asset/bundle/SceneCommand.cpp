/*
 * Carries a scene load or unload request through its states and hands the outcome to the caller's
 * callback. The base class derives a short name from the path and records the state, while the
 * load and unload classes keep a callback with its parameter and pass both to Report. The
 * constructor chosen fixes the command type: the overloads that take a callback make an async
 * command, the others a routine-driven one whose empty callback makes Report do nothing.
 * BeginExecuteCommand belongs before FinishCommand, but neither checks the current state.
 */
#include "framework/asset/bundle/SceneCommand.h"

#include <exception>
#include <typeinfo>

#include "framework/asset/base/AssetsLogger.h"
#include "framework/asset/catalogue/AssetBundleUtils.h"
#include "framework/asset/catalogue/CatalogueText.h"

namespace Vorex::Framework::Asset {

namespace {

// Only the part after the last slash goes to the extension removal: "a/b/Main.unity" passes
// "Main.unity", and a path without a slash passes whole.
std::string NameOfPath(const std::string& scenePath) {
    const auto slash = scenePath.rfind('/');
    return AssetBundleUtils::RemoveSceneFileExtension(slash == std::string::npos ? scenePath
                                                                                 : scenePath.substr(slash + 1));
}

// The parameter as text: strings and numbers as they are, nothing as empty, other objects by their type.
std::string ParamText(const std::any& param) {
    if (!param.has_value())
        return "";
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the
    // checks can run in turn. Types must match exactly: a long is not taken as an int and ends up
    // as its type name.
    if (const auto* s = std::any_cast<std::string>(&param))
        return *s;
    if (const auto* s = std::any_cast<const char*>(&param))
        return *s ? *s : "";
    if (const auto* i = std::any_cast<int>(&param))
        return std::to_string(*i);
    // std::to_string prints six decimals, so 0.5f becomes "0.500000".
    if (const auto* f = std::any_cast<float>(&param))
        return std::to_string(*f);
    if (const auto* d = std::any_cast<double>(&param))
        return std::to_string(*d);
    return param.type().name();
}

} // namespace

// The name is computed from the member, since the parameter has already been moved from. This
// relies on _scenePath being declared before _sceneName.
SceneCommandBase::SceneCommandBase(std::string scenePath, CommandType type)
    : _scenePath(std::move(scenePath)), _sceneName(NameOfPath(_scenePath)), _commandType(type) {}

void SceneCommandBase::BeginExecuteCommand() {
    _state = CommandState::Doing;
}

void SceneCommandBase::FinishCommand() {
    _state = CommandState::Done;
}

void SceneCommandBase::UpdateCommandProgress(float) {}

const char* SceneCommandBase::TypeName(CommandType type) {
    switch (type) {
    case CommandType::AsyncLoad:
        return "AsyncLoad";
    case CommandType::RoutineLoad:
        return "RoutineLoad";
    case CommandType::AsyncUnload:
        return "AsyncUnload";
    case CommandType::RoutineUnload:
        return "RoutineUnload";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "";
}

const char* SceneCommandBase::StateName(CommandState state) {
    switch (state) {
    case CommandState::Pending:
        return "Pending";
    case CommandState::Doing:
        return "Doing";
    case CommandState::Done:
        return "Done";
    }
    return "";
}

void SceneCommandBase::Report(const SceneCallback& callback, bool isDone, float progress, const std::any& param) {
    if (!callback)
        return;
    try {
        callback(isDone, progress, param);
    } catch (...) {
        // a caller's faulty callback must not stall the queue
    }
}

SceneLoadCommand::SceneLoadCommand(std::string scenePath, Platform::LoadSceneMode loadMode, SceneCallback callback,
                                   std::any param)
    : SceneCommandBase(std::move(scenePath), CommandType::AsyncLoad), _loadMode(loadMode),
      _callback(std::move(callback)), _param(std::move(param)) {}

SceneLoadCommand::SceneLoadCommand(std::string scenePath, Platform::LoadSceneMode loadMode)
    : SceneCommandBase(std::move(scenePath), CommandType::RoutineLoad), _loadMode(loadMode) {}

// Unload commands don't override this, so their callback hears only of the finish.
void SceneLoadCommand::UpdateCommandProgress(float percent) {
    Report(_callback, false, percent, _param);
}

void SceneLoadCommand::FinishCommand() {
    // The state becomes Done before the callback runs, so code that looks at the command from
    // inside the callback sees it finished.
    SceneCommandBase::FinishCommand();
    Report(_callback, true, 1.0f, _param);
}

std::string SceneLoadCommand::ToString() const {
    // The arguments follow the order of placeholders {0} to {5} in kToString; change both
    // together.
    return Platform::FormatText(kToString, {TypeName(CmdType()), SceneName(), StateName(State()),
                                            _loadMode == Platform::LoadSceneMode::Single ? "Single" : "Additive",
                                            std::to_string(FrameId()), ParamText(_param)});
}

SceneUnloadCommand::SceneUnloadCommand(std::string scenePath, SceneCallback callback, std::any param)
    : SceneCommandBase(std::move(scenePath), CommandType::AsyncUnload), _callback(std::move(callback)),
      _param(std::move(param)) {}

SceneUnloadCommand::SceneUnloadCommand(std::string scenePath)
    : SceneCommandBase(std::move(scenePath), CommandType::RoutineUnload) {}

SceneUnloadCommand::SceneUnloadCommand(std::int32_t scene, std::string scenePath, SceneCallback callback,
                                       std::any param)
    : SceneCommandBase(std::move(scenePath), CommandType::AsyncUnload), _callback(std::move(callback)),
      _param(std::move(param)), _scene(scene) {}

SceneUnloadCommand::SceneUnloadCommand(std::int32_t scene, std::string scenePath)
    : SceneCommandBase(std::move(scenePath), CommandType::RoutineUnload), _scene(scene) {}

void SceneUnloadCommand::FinishCommand() {
    SceneCommandBase::FinishCommand();
    Report(_callback, true, 1.0f, _param);
}

} // namespace Vorex::Framework::Asset
