// rendering/effects/tests/EffectsFixture.h
//
// A fresh process with an engine, a renderer holding the features under test, game cameras rendering into small
// targets, and one frame rendered at a time with its own context, so that a test reads exactly the lists and
// passes of that frame.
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

class EffectsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
    }
    void TearDown() override {
        renderer.reset();
        engine.reset();
        Vorex::Testing::FreshProcess();
    }

    static std::shared_ptr<Platform::Camera> MakeCamera(const std::string& name, bool main = false, int w = 16,
                                                        int h = 8) {
        auto object = Platform::SceneObject::Create(name);
        if (main)
            object->SetTag(Platform::Camera::kMainCameraTag);
        auto camera = object->AddComponent<Platform::Camera>();
        camera->SetTargetTexture(
            std::make_shared<Platform::RenderTexture>(w, h, 24, Platform::RenderTextureFormat::Default));
        return camera;
    }

    // A shader of `passes` passes that leave their target as it is.
    static std::shared_ptr<Platform::Shader> KeepShader(const std::string& name, int passes) {
        auto keep = [](const Platform::Texture2D&, Platform::Texture2D&, const Platform::Material&) {};
        return std::make_shared<Platform::Shader>(name, std::vector<Platform::ShaderPass>(passes, keep));
    }

    // Renders one frame of `cameras` into a fresh context, which the test then reads.
    Platform::ScriptableRenderContext& Frame(const std::vector<std::shared_ptr<Platform::Camera>>& cameras) {
        context = std::make_unique<Platform::ScriptableRenderContext>();
        renderer->Render(*context, cameras);
        return *context;
    }

    std::vector<Platform::RenderCommand> CommandsOf(const std::string& name) const {
        std::vector<Platform::RenderCommand> commands;
        for (const auto& list : context->Executed())
            if (list.name == name)
                commands.insert(commands.end(), list.commands.begin(), list.commands.end());
        return commands;
    }

    static std::vector<Platform::RenderCommand> OfKind(const std::vector<Platform::RenderCommand>& commands,
                                                       Platform::RenderCommandKind kind) {
        std::vector<Platform::RenderCommand> found;
        for (const auto& c : commands)
            if (c.kind == kind)
                found.push_back(c);
        return found;
    }

    template <class P> int PassCount(const std::shared_ptr<Platform::Camera>& camera) const {
        int n = 0;
        for (const auto& run : context->PassesRun())
            n += run.camera == camera && std::dynamic_pointer_cast<P>(run.pass) != nullptr;
        return n;
    }

    std::unique_ptr<Platform::Engine> engine;
    std::unique_ptr<Platform::ScriptableRenderer> renderer = std::make_unique<Platform::ScriptableRenderer>();
    std::unique_ptr<Platform::ScriptableRenderContext> context;
};

} // namespace Elvora::Testing
