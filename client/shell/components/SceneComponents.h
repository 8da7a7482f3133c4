// client/shell/components/SceneComponents.h
//
// Small scene components the object templates attach: a tag-to-number table (TagTimes), a frame counter (FPS,
// sharing its counting with the debug overlay DebugFileGUI), the frame rate and game speed (BaseComponent), a
// keep-alive (DontDestroyOnLoad) and a target follower (ArrowFollow); and GetAwaiter over an engine operation.
// Values the code only reads come from the object template.
// Threads: main thread.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/shell/helpers/FileOperate.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"

namespace Vorex::Shell {

// One frame of a per-second frame count: a new second publishes the count (as text) and is not counted itself.
void CountFrame(int nowSecond, int& second, std::string& sfps, int& fps);

struct ETagCell {
    std::string stringTag;
    int intArgument = 0;
};

class TagTimes : public Platform::Behaviour {
public:
    // {0}: the tag.
    static constexpr const char* kNoTag = "TagTimes: there is no tag {0}";
    static constexpr const char* kRepeatedTag = "TagTimes: the tag {0} is repeated";

    std::string prefabPath;
    std::vector<ETagCell> timeCells;
    // Built on first use from timeCells; none until then and after Clear.
    std::optional<std::map<std::string, int>> dTimes;

    // An absent tag raises std::out_of_range(kNoTag); a repeated tag stops the build with
    // std::invalid_argument(kRepeatedTag), the entries before it kept until Clear.
    int GetTime(const std::string& tag);
    int GetTime(const std::string& tag, int defaultValue);
    void Clear() { dTimes.reset(); }

private:
    void Build();
};

class FPS : public Platform::Behaviour {
public:
    int second = -1;
    std::string sfps;
    int fps = 0;
    int fontsize = 10;
    int x = 60;
    int y = 60;

    void Awake() override;
    void Update() override;
    void OnGUI();
};

class BaseComponent : public Platform::Behaviour {
public:
    int m_FrameRate = 60;
    float m_GameSpeed = 1;

    void Start() override;
    int DubugFrameRate() const { return m_FrameRate; }
    void SetDubugFrameRate(int value);
    float GameSpeed() const { return m_GameSpeed; }
    // A negative speed counts as 0.
    void SetGameSpeed(float value);
};

class DontDestroyOnLoad : public Platform::Behaviour {
public:
    void Start() override;
};

class ArrowFollow : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::Transform> Target;
    Platform::Vector3 offset{};
    bool isUpdatePos = false;

    void OnEnable() override { Follow(); }
    void Update() override { Follow(); }

private:
    void Follow();
};

class ExtensionMethods {
public:
    static std::unique_ptr<AsyncOperationAwaiter> GetAwaiter(std::shared_ptr<Platform::AsyncOperation> asyncOp) {
        return std::make_unique<AsyncOperationAwaiter>(std::move(asyncOp));
    }
};

} // namespace Vorex::Shell
