// devops/test/tests/RunnerFixture.h
//
// The runner's test fixture: the devops fixture (engine on the manual clock, development setting on, a devops
// service), a code module "CasesModule" declared through the code-load path with the class "BP_Base" and cases
// that pass, fail a step, throw, never end, throw in "OnDestroy", a grandchild and an unrelated class; the runner
// object made as the devops button makes it; and the result messages captured from the log.
// Every case method appends "<Class>.<Method>" to Calls().
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "devops/core/tests/DevopsTestService.h"
#include "devops/test/OTestDataManager.h"
#include "devops/test/OTestManager.h"
#include "devops/test/OTestNode.h"
#include "devops/test/OTestNodeAbi.h"
#include "devops/test/SocketHelper.h"
#include "platform/codeload/CodeModules.h"
#include "platform/log/Log.h"

namespace Devops::Testing {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

namespace cases {
inline const VxOTestNode* Node() {
    return static_cast<const VxOTestNode*>(Platform::CodeLoad::CodeModules::FindService(VX_OTEST_NODE_SERVICE));
}
inline void* Create() {
    static int object;
    return &object;
}
inline void Destroy(void*) {}
template <const char* Name> void OnDestroy(void*) {
    Calls().push_back(std::string(Name) + ".OnDestroy");
}
inline constexpr char kPass[] = "PassCase";
inline constexpr char kFailStep[] = "FailStepCase";
inline constexpr char kThrow[] = "ThrowCase";
inline constexpr char kNever[] = "NeverCase";
inline constexpr char kGrand[] = "GrandPassCase";
inline constexpr char kOther[] = "OtherCase";
inline void PassStart(void*) {
    Calls().push_back("PassCase.Start:" + std::string(Node()->GetCaseParam(0, "none")));
    Node()->AddCaseSteps("open", "opened", "", 1, 0);
    Node()->CaseFinished();
}
inline void FailStepStart(void*) {
    Calls().push_back("FailStepCase.Start");
    Node()->AddCaseSteps("one", "ok", "", 1, 0);
    Node()->AddCaseSteps("two", "broken", "t", 0, 0);
    Node()->AddCaseSteps("three", "ok", "", 1, 0);
    Node()->CaseFinished();
}
inline void ThrowStart(void*) {
    Calls().push_back("ThrowCase.Start");
    throw std::runtime_error("case blew up");
}
inline void NeverStart(void*) {
    Calls().push_back("NeverCase.Start");
}
inline void ThrowDestroy(void*) {
    Calls().push_back("ThrowCase.OnDestroy");
    throw std::runtime_error("OnDestroy blew up");
}
inline void Plain(void*) {}

inline const VxCodeInstanceMethod kPassMethods[] = {{"Start", PassStart}, {"OnDestroy", OnDestroy<kPass>}};
inline const VxCodeInstanceMethod kFailMethods[] = {{"Start", FailStepStart}, {"OnDestroy", OnDestroy<kFailStep>}};
inline const VxCodeInstanceMethod kThrowMethods[] = {{"Start", ThrowStart}, {"OnDestroy", ThrowDestroy}};
inline const VxCodeInstanceMethod kNeverMethods[] = {{"Start", NeverStart}, {"OnDestroy", OnDestroy<kNever>}};
inline const VxCodeInstanceMethod kPlainMethods[] = {{"Start", Plain}, {"OnDestroy", Plain}};
inline const VxCodeClass kClasses[] = {
    {"Game.Test.BP_Base", nullptr, Create, Destroy, kPlainMethods, 2},
    {"Game.Test.PassCase", "Game.Test.BP_Base", Create, Destroy, kPassMethods, 2},
    {"Game.Test.FailStepCase", "Game.Test.BP_Base", Create, Destroy, kFailMethods, 2},
    {"Game.Test.ThrowCase", "Game.Test.BP_Base", Create, Destroy, kThrowMethods, 2},
    {"Game.Test.NeverCase", "Game.Test.BP_Base", Create, Destroy, kNeverMethods, 2},
    {"Game.Test.GrandPassCase", "Game.Test.PassCase", Create, Destroy, kPassMethods, 2},
    {"Game.Test.OtherCase", nullptr, Create, Destroy, kPassMethods, 2},
};
} // namespace cases

class RunnerFixture : public DevopsFixture {
protected:
    void SetUp() override {
        DevopsFixture::SetUp();
        PackageConfig();
        Calls().clear();
        Platform::CodeLoad::CodeModules::DeclareClasses("CasesModule", cases::kClasses);
        Devops::Test::OTestConfig::Port = 0;
        m_sink = Platform::Log::AddSink([this](const Platform::LogEntry& entry) {
            std::lock_guard lock(m_logMutex);
            logLines.push_back(entry.message);
        });
    }
    void TearDown() override {
        Platform::Log::RemoveSink(m_sink);
        DevopsFixture::TearDown();
    }
    // The runner object, started and past its start-up (discovery, the command server listening).
    Devops::Test::OTestManager& Runner(const std::string& filter = "") {
        Devops::Test::OTestManager::InitGameObj();
        auto* manager = Devops::Test::OTestManager::Instance();
        manager->otestObject.caseFilter = filter;
        EXPECT_TRUE(StepUntil([] { return Devops::Test::SocketHelper::GetInstance().LocalPort() != 0; }, 0.5f));
        return *manager;
    }
    void Select(Devops::Test::OTestManager& manager, const std::vector<std::string>& names) {
        for (const auto& name : names)
            for (const auto& item : manager.caseNames)
                if (item->type->Name() == name)
                    manager.caseSelect.push_back(item);
    }
    bool RunToEnd(Devops::Test::OTestManager& manager) {
        return StepUntil([&] { return !manager.Testing; }, 0.25f);
    }
    // The last "&result&&" message, parsed.
    nlohmann::json LastResult() {
        std::lock_guard lock(m_logMutex);
        for (auto it = logLines.rbegin(); it != logLines.rend(); ++it)
            if (it->rfind(Devops::Test::OTestTexts::kResultPrefix, 0) == 0)
                return nlohmann::json::parse(it->substr(std::string(Devops::Test::OTestTexts::kResultPrefix).size()));
        return {};
    }
    bool Logged(const std::string& part) {
        std::lock_guard lock(m_logMutex);
        for (const auto& line : logLines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::mutex m_logMutex;
    std::vector<std::string> logLines;
    int m_sink = 0;
};

} // namespace Devops::Testing
