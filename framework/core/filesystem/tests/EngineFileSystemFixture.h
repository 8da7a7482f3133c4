// framework/core/filesystem/tests/EngineFileSystemFixture.h
//
// Both packages (FileSystemFixture) plus a fresh engine and hub, for file-system work that runs on the thread
// pool and reports on the main thread. StepUntil steps frames until a condition holds or a wall-clock deadline
// passes; Await waits without stepping (for work that never reaches the main thread).
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "framework/core/filesystem/tests/FileSystemFixture.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/Engine.h"
#include "platform/testing/WaitUntil.h"

namespace Vorex::Testing {

class EngineFileSystemFixture : public FileSystemFixture {
protected:
    static constexpr auto kDeadline = std::chrono::seconds(20);

    void SetUp() override {
        FileSystemFixture::SetUp();
        Platform::EngineOptions options;
        options.app = AppConfig(BasePath());
        engine = std::make_unique<Platform::Engine>(options);
    }
    void TearDown() override {
        engine.reset();
        FileSystemFixture::TearDown();
    }

    bool StepUntil(const std::function<bool()>& condition) {
        return ::Vorex::Testing::WaitUntil(condition, kDeadline, [this] { engine->Step(0.02f); });
    }

    static bool Await(const std::function<bool()>& condition) {
        return ::Vorex::Testing::WaitUntil(condition, kDeadline);
    }

    std::unique_ptr<Platform::Engine> engine;
};

} // namespace Vorex::Testing
