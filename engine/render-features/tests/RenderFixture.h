// engine/render-features/tests/RenderFixture.h
//
// A fresh process with an engine, cameras of each kind rendering into small targets, and readers of what the
// recording pipeline ran: the passes per camera and the commands of the executed lists.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"
#include "platform/testing/FreshProcess.h"

namespace Elvora::Testing {

// Base for the render tests. A derived fixture that overrides SetUp must call this one first,
// since MakeCamera adds objects to the engine's scene.
class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before the engine exists. Tests compare exact counts of global writes and
        // temporaries, which leftovers from an earlier test would upset.
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
    }
    void TearDown() override {
        // The engine goes first, while the state it was built on is still there, and only then is
        // the process reset.
        engine.reset();
        Vorex::Testing::FreshProcess();
    }

    // Each camera gets its own target. The default 16 x 8 halves evenly, and its unequal sides
    // reveal swapped dimensions. The tag is set before the component is added.
    static std::shared_ptr<Platform::Camera> MakeCamera(const std::string& name, Platform::CameraType type,
                                                        bool main = false, int w = 16, int h = 8) {
        auto object = Platform::SceneObject::Create(name);
        if (main)
            object->SetTag(Platform::Camera::kMainCameraTag);
        auto camera = object->AddComponent<Platform::Camera>();
        camera->SetCameraType(type);
        camera->SetTargetTexture(
            std::make_shared<Platform::RenderTexture>(w, h, 24, Platform::RenderTextureFormat::Default));
        return camera;
    }

    // A shader with two passes that leave the target as it is.
    static std::shared_ptr<Platform::Shader> TwoPassShader(const std::string& name) {
        // Ignores its arguments, so blits are recorded without changing pixels. It is used twice
        // to make pass indices 0 and 1 valid.
        auto keep = [](const Platform::Texture2D&, Platform::Texture2D&, const Platform::Material&) {};
        return std::make_shared<Platform::Shader>(name, std::vector<Platform::ShaderPass>{keep, keep});
    }

    // Matches cameras by pointer, not by name, and keeps the order in which the passes ran.
    static std::vector<std::shared_ptr<Platform::ScriptableRenderPass>>
    PassesOf(const Platform::ScriptableRenderContext& context, const std::shared_ptr<Platform::Camera>& camera) {
        std::vector<std::shared_ptr<Platform::ScriptableRenderPass>> passes;
        for (const auto& run : context.PassesRun())
            if (run.camera == camera)
                passes.push_back(run.pass);
        return passes;
    }

    // Counts passes of type P or derived from it, as a successful cast adds 1 and a failed one 0.
    template <class P>
    static int CountOf(const Platform::ScriptableRenderContext& context,
                       const std::shared_ptr<Platform::Camera>& camera) {
        int n = 0;
        for (const auto& pass : PassesOf(context, camera))
            n += std::dynamic_pointer_cast<P>(pass) != nullptr;
        return n;
    }

    // Every command of the executed lists named `name`, in order.
    static std::vector<Platform::RenderCommand> CommandsOf(const Platform::ScriptableRenderContext& context,
                                                           const std::string& name) {
        // Lists of the same name from different cameras or frames in one context are joined, so an
        // index can reach past the first camera.
        std::vector<Platform::RenderCommand> commands;
        for (const auto& list : context.Executed())
            if (list.name == name)
                commands.insert(commands.end(), list.commands.begin(), list.commands.end());
        return commands;
    }

    // Filters by kind into copies, keeping the order, so a test can index the result as a
    // sequence.
    static std::vector<Platform::RenderCommand> OfKind(const std::vector<Platform::RenderCommand>& commands,
                                                       Platform::RenderCommandKind kind) {
        std::vector<Platform::RenderCommand> found;
        for (const auto& c : commands)
            if (c.kind == kind)
                found.push_back(c);
        return found;
    }

    // Held by pointer so that TearDown can destroy it at a chosen moment, ahead of the final
    // reset.
    std::unique_ptr<Platform::Engine> engine;
};

} // namespace Elvora::Testing
