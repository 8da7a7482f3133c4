// framework/asset/bundle/SceneCommand.h
//
// Scene commands — the bundle loader's scene requests, queued and run one at a time in request order. A command
// is Pending when queued, Doing while the loader's routine executes it and Done once finished; finishing calls its
// callback (if any) with (true, 1.0, param). Routine-driven commands (RoutineLoad, RoutineUnload) have no callback:
// the caller's routine stamps FrameId each frame it waits, and the loader drops a command whose stamp went stale.
// Callbacks that throw are swallowed, so a faulty callback never stalls the queue.
// Threads: main thread only.
#pragma once
#include <any>
#include <cstdint>
#include <string>

#include "framework/asset/AssetFwd.h"
#include "platform/engine/SceneManager.h"

namespace Vorex::Framework::Asset {

class SceneCommandBase {
public:
    enum class CommandState : std::int32_t { Pending = 0, Doing = 1, Done = 2 };
    enum class CommandType : std::int32_t { AsyncLoad = 0, RoutineLoad = 1, AsyncUnload = 2, RoutineUnload = 3 };

    SceneCommandBase(std::string scenePath, CommandType type);
    virtual ~SceneCommandBase() = default;

    const std::string& ScenePath() const { return _scenePath; }
    const std::string& SceneName() const { return _sceneName; }
    CommandState State() const { return _state; }
    CommandType CmdType() const { return _commandType; }
    std::int32_t FrameId() const { return _frameId; }
    void SetFrameId(std::int32_t frameId) { _frameId = frameId; }
    bool IsRoutineDriven() const {
        return _commandType == CommandType::RoutineLoad || _commandType == CommandType::RoutineUnload;
    }

    virtual void BeginExecuteCommand();
    virtual void FinishCommand();
    virtual void UpdateCommandProgress(float percent);

    static const char* TypeName(CommandType type);
    static const char* StateName(CommandState state);

    // Calls `callback` with (isDone, progress, param), swallowing what it throws.
    static void Report(const SceneCallback& callback, bool isDone, float progress, const std::any& param);

protected:
    std::string _scenePath;

private:
    std::string _sceneName;
    CommandState _state = CommandState::Pending;
    CommandType _commandType;
    std::int32_t _frameId = 0;
};

class SceneLoadCommand : public SceneCommandBase {
public:
    static constexpr const char* kToString =
        "SceneLoadCommand - type:{0}, sceneName:{1}, state:{2}, mode:{3}, frameId:{4}, param:{5}";

    // AsyncLoad: the caller waits for `callback`.
    SceneLoadCommand(std::string scenePath, Platform::LoadSceneMode loadMode, SceneCallback callback, std::any param);
    // RoutineLoad: the caller's routine drives it.
    SceneLoadCommand(std::string scenePath, Platform::LoadSceneMode loadMode);

    Platform::LoadSceneMode LoadMode() const { return _loadMode; }
    void UpdateCommandProgress(float percent) override;
    void FinishCommand() override;
    std::string ToString() const;

private:
    Platform::LoadSceneMode _loadMode;
    SceneCallback _callback;
    std::any _param;
};

class SceneUnloadCommand : public SceneCommandBase {
public:
    static constexpr std::int32_t kNoScene = 0; // the engine gives no scene this handle

    SceneUnloadCommand(std::string scenePath, SceneCallback callback, std::any param);
    explicit SceneUnloadCommand(std::string scenePath);
    SceneUnloadCommand(std::int32_t scene, std::string scenePath, SceneCallback callback, std::any param);
    SceneUnloadCommand(std::int32_t scene, std::string scenePath);

    // The engine's handle of the scene to unload, or kNoScene when the command names it by path.
    std::int32_t Scene() const { return _scene; }
    void FinishCommand() override;

private:
    SceneCallback _callback;
    std::any _param;
    std::int32_t _scene = kNoScene;
};

} // namespace Vorex::Framework::Asset
