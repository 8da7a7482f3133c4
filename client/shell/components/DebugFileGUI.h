// client/shell/components/DebugFileGUI.h
//
// DebugFileGUI — the frame-rate overlay of debug runs (added by the entry behaviour when the debug marker file
// exists): it counts the frames of each wall-clock second and draws the last complete count as a red label.
// HotFixClassDisplayer holds parameters of the game's classes for the game code; the shell never touches them.
// Threads: main thread.
#pragma once
#include <any>
#include <map>
#include <string>

#include "platform/engine/Behaviour.h"

namespace Vorex::Shell {

class DebugFileGUI : public Platform::Behaviour {
public:
    static constexpr int kFontSize = 28;

    int second = -1;
    std::string sfps;
    int fps = 0;

    void Awake() override;
    // The frame of a new wall-clock second publishes the count of the last one and is not counted itself.
    void Update() override;
    void OnGUI();

private:
    int m_guiId = 0;
};

class HotFixClassDisplayer : public Platform::Behaviour {
public:
    std::map<std::string, std::map<std::string, std::any>> classParams;
};

} // namespace Vorex::Shell
