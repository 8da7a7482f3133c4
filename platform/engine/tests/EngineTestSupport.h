// Shared fixtures for the engine tests: an engine per test and a behaviour that records its callbacks.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace Platform::Testing {

using Journal = std::vector<std::string>;

// Appends "<label>.<Callback>" to a journal for every engine callback.
class Recorder : public Behaviour {
public:
    // The journal is borrowed, not owned, so it has to live for as long as callbacks can arrive. A
    // copy of a recorder shares the journal and the label of its original.
    Recorder(Journal* journal, std::string label) : m_journal(journal), m_label(std::move(label)) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool focus) override { Note(focus ? "Focus(true)" : "Focus(false)"); }
    void OnApplicationPause(bool pause) override { Note(pause ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    void Note(const char* what) { m_journal->push_back(m_label + "." + what); }
    Journal* m_journal;
    std::string m_label;
};

// GoogleTest builds a new fixture for each test, so each starts with a fresh engine. As only one
// engine may exist at a time, a test on this fixture cannot create another.
class EngineTest : public ::testing::Test {
protected:
    // As long as one fixed step, so a Frame from a fresh engine brings exactly one FixedUpdate.
    static constexpr float kFrame = 0.02f;
    void Frame() { engine.Step(kFrame); }
    Engine engine{EngineOptions{}};
};

} // namespace Platform::Testing
