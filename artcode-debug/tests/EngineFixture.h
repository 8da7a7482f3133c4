// artcode-debug/tests/EngineFixture.h
//
// EngineFixture — the debug tool's tests run with an engine (scene objects, frames) in a fresh process state, put
// back after the engine is gone, with a data folder of their own for the tool's files (written and read whole).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "artcode-debug/shader-debug/ShaderDebug.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/TempFolder.h"

namespace ArtCode::TATools::Testing {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
        Platform::ApplicationConfig config;
        config.dataPath = root.Path();
        Platform::Application::Configure(config);
    }
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }
    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The tool's id and favourites files under the data folder.
    std::filesystem::path IdFile() const { return std::filesystem::path(root.Path()) / ShaderDebugEnv::InfoPathDrawer; }
    std::filesystem::path FavoriteFile() const {
        return std::filesystem::path(root.Path()) / ShaderDebugEnv::FavoriteInfo;
    }

    std::unique_ptr<Platform::Engine> engine;
    Vorex::Testing::TempFolder root;
};

} // namespace ArtCode::TATools::Testing
