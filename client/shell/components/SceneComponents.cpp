/*
 * Counts frames per second, looks up numbers by tag and applies frame rate, game speed and
 * position to the engine. CountFrame keeps no state of its own: its callers pass in their
 * counters, and the FPS label draws the text it last published. The tag table is built from
 * timeCells by the first lookup and then reused, so later edits to the cells show only after
 * Clear.
 */
#include "client/shell/components/SceneComponents.h"

#include <stdexcept>

#include "client/shell/foundation/TextFormat.h"
#include "framework/core/utility/TimeUtil.h"
#include "platform/engine/Application.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/imgui/GUI.h"

namespace Vorex::Shell {

void CountFrame(int nowSecond, int& second, std::string& sfps, int& fps) {
    if (nowSecond == second) {
        fps += 1;
        return;
    }
    // Starting from second = -1, frames at seconds 10, 10, 10, 11 publish "0" at the first and "2"
    // at the last, since the frame that opens a second is left out.
    sfps = std::to_string(fps);
    fps = 0;
    second = nowSecond;
}

void TagTimes::Build() {
    dTimes.emplace();
    for (const ETagCell& cell : timeCells) {
        if (dTimes->count(cell.stringTag))
            throw std::invalid_argument(FormatText(kRepeatedTag, {cell.stringTag}));
        dTimes->emplace(cell.stringTag, cell.intArgument);
    }
}

int TagTimes::GetTime(const std::string& tag) {
    if (!dTimes)
        Build();
    auto it = dTimes->find(tag);
    if (it == dTimes->end())
        throw std::out_of_range(FormatText(kNoTag, {tag}));
    return it->second;
}

int TagTimes::GetTime(const std::string& tag, int defaultValue) {
    // The default covers an absent tag only; a repeated tag still raises from the build.
    if (!dTimes)
        Build();
    auto it = dTimes->find(tag);
    return it == dTimes->end() ? defaultValue : it->second;
}

void FPS::Awake() {
    Platform::GUI::AddCallback(std::static_pointer_cast<Platform::Behaviour>(shared_from_this()), [this] { OnGUI(); });
}

void FPS::Update() {
    CountFrame(DateTime::Now().Second(), second, sfps, fps);
}

void FPS::OnGUI() {
    Platform::GUIStyle style;
    style.fontSize = fontsize;
    Platform::GUI::Label(Platform::Rect{static_cast<float>(x), static_cast<float>(y), 200, 60}, sfps, style);
}

void BaseComponent::Start() {
    Platform::Application::SetTargetFrameRate(m_FrameRate);
    Platform::Time::SetTimeScale(m_GameSpeed);
}

void BaseComponent::SetDubugFrameRate(int value) {
    m_FrameRate = value;
    Platform::Application::SetTargetFrameRate(value);
}

void BaseComponent::SetGameSpeed(float value) {
    m_GameSpeed = value < 0 ? 0 : value;
    Platform::Time::SetTimeScale(m_GameSpeed);
}

void DontDestroyOnLoad::Start() {
    Platform::Object::DontDestroyOnLoad(GetSceneObject());
}

void ArrowFollow::Follow() {
    auto owner = GetSceneObject();
    // Without a target the object keeps the place it has.
    if (!Target || !owner)
        return;
    const Platform::Vector3 at = Target->GetPosition();
    owner->GetTransform()->SetPosition({at.x + offset.x, at.y + offset.y, at.z + offset.z});
}

} // namespace Vorex::Shell
