// rendering/effects/tests/EffectsFixture.h
//
// The engine layer's render fixture (a fresh process with an engine, the readers of what the recording pipeline
// ran) with a renderer holding the features under test, game cameras rendering into small targets, and one
// frame rendered at a time with its own context, so that a test reads exactly the lists and passes of that frame.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render-features/tests/RenderFixture.h"

namespace Elvora::Testing {

class EffectsFixture : public RenderFixture {
protected:
    void TearDown() override {
        renderer.reset();
        RenderFixture::TearDown();
    }

    static std::shared_ptr<Platform::Camera> MakeCamera(const std::string& name, bool main = false, int w = 16,
                                                        int h = 8) {
        return RenderFixture::MakeCamera(name, Platform::CameraType::Game, main, w, h);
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
        return RenderFixture::CommandsOf(*context, name);
    }
    template <class P> int PassCount(const std::shared_ptr<Platform::Camera>& camera) const {
        return CountOf<P>(*context, camera);
    }

    std::unique_ptr<Platform::ScriptableRenderer> renderer = std::make_unique<Platform::ScriptableRenderer>();
    std::unique_ptr<Platform::ScriptableRenderContext> context;
};

} // namespace Elvora::Testing
