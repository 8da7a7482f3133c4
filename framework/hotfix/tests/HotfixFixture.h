// framework/hotfix/tests/HotfixFixture.h
//
// The writable and built-in packages of the file-system fixture, set up, with the hot-fix paths and a settable
// package version and optional-package state. Each "restart" forgets what the process kept in memory; the files
// stay.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/tests/FileSystemFixture.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/hotfix/service/HotfixService.h"
#include "framework/http/service/HttpDownloadService.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

namespace Vorex::Testing {

// A line of the hot-fix library's log as the log receives it: the text under the library's tag.
inline std::string HotfixLine(const std::string& text) {
    return "[Hotfix] " + text + " \n";
}

class HotfixFixture : public FileSystemFixture {
protected:
    using OptionalTagState = Vorex::Core::Service::OptionalTagState;

    void SetUp() override {
        FileSystemFixture::SetUp();
        BuildPackage(m_package);
        Start();
    }

    // Both packages, the package version query and the optional-package states, as a new process sets them.
    void Start() {
        InitPackages();
        Vorex::Core::FileSystem::OuterPackage::RegistInnerPackageVersionQueryFunc([this] { return m_buildGuid; });
        Vorex::Core::Service::ServiceFactory::SetOptionalPackageExistFunc([this](const std::string& tag) {
            const auto it = m_tagStates.find(tag);
            return it == m_tagStates.end() ? OptionalTagState::None : it->second;
        });
    }
    void Restart() {
        NewProcess();
        Start();
    }

    // The engine (its main thread is this one), the core's hub and the HTTP service as the client sets them up,
    // with both packages started again under the new engine.
    std::unique_ptr<Platform::Engine> StartEngine() {
        Platform::EngineOptions options;
        options.app = AppConfig(BasePath());
        auto engine = std::make_unique<Platform::Engine>(options);
        Start();
        (void)Vorex::Core::VorexCore::Instance();
        Vorex::Framework::Http::HttpDownloadService::Regist();
        return engine;
    }

    std::string RecordPath() const {
        return Outer(std::string(Vorex::Framework::Hotfix::HotfixService::HotfixTempFolder) + "/" +
                     Vorex::Framework::Hotfix::HotfixService::PatchProgressRecordFile);
    }
    std::string HotfixTemp(const std::string& rest) const {
        return Outer(std::string(Vorex::Framework::Hotfix::HotfixService::HotfixTempFolder) + "/" + rest);
    }

    // Writes `path` until its file system is full.
    static void FillUp(const std::string& path) {
        std::ofstream filler(path, std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            ;
    }

    PackageDescription m_package;
    std::string m_buildGuid = "build-1";
    std::map<std::string, OptionalTagState> m_tagStates;
    Platform::LogCapture m_log;
};

} // namespace Vorex::Testing
