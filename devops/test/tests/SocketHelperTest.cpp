// The local command server: status queries, start commands with their defaults, the run's messages in order,
// one client at a time, and malformed frames and commands closing the connection they came on.
#include <gtest/gtest.h>

#include "devops/test/OTestNetManager.h"
#include "devops/test/tests/LocalController.h"
#include "devops/test/tests/RunnerFixture.h"

namespace Devops::Testing {
namespace {

using Devops::Test::CommandFramer;
using Devops::Test::OTestTexts;
using Devops::Test::SocketHelper;

class CommandServer : public RunnerFixture {
protected:
    std::unique_ptr<LocalController> Connect() {
        auto controller =
            std::make_unique<LocalController>(SocketHelper::GetInstance().LocalPort(), [this] { engine->Step(0.1f); });
        EXPECT_TRUE(controller->Connected());
        EXPECT_EQ(controller->Next(), "ClientSuccess");
        EXPECT_EQ(controller->Next(), "Status");
        return controller;
    }
};

TEST_F(CommandServer, StatusIsAnsweredAndOnlyTheExactTextIsAQuery) {
    Runner();
    auto controller = Connect();
    controller->Send("Status ");
    controller->Send("Status");
    EXPECT_EQ(controller->Next(), "TestWait") << "the blank-ended text is only logged";
    EXPECT_TRUE(Logged(std::string(OTestTexts::kLogResult) + "Status "));
}

TEST_F(CommandServer, AStartCommandRunsTheCasesAndReportsEachStep) {
    auto& manager = Runner();
    auto controller = Connect();
    controller->Send(R"(go vexa_Start${"planName":"plan","jobId":"7","caseList":[{"Type":"NeverCase"},)"
                     R"({"Type":"PassCase","CaseParam0":"p"}]}$tail)");
    EXPECT_EQ(controller->Next(), "TestStart");
    EXPECT_EQ(manager.outTimer, 10000) << "caseTime left out";
    EXPECT_EQ(manager.planName, "plan");
    EXPECT_EQ(manager.jobId, "7");

    controller->Send("Status");
    controller->Send(R"(vexa_Start${"caseList":[{"Type":"PassCase"}]})");
    std::vector<std::string> skipped;
    EXPECT_EQ(controller->NextWith("Test", &skipped), "TestStart") << "answer to Status";
    EXPECT_EQ(controller->NextWith("Test", &skipped), "TestStart") << "a start during a run is refused";
    const auto fps = controller->NextWith(OTestTexts::kFpsPrefix);
    ASSERT_TRUE(fps);
    const auto sample = nlohmann::json::parse(fps->substr(std::string(OTestTexts::kFpsPrefix).size()));
    EXPECT_TRUE(sample.contains("FPS") && sample.contains("jank") && sample.contains("gameTimer"));

    manager.CaseFinished(); // the never-ending case ends
    std::vector<std::string> messages;
    ASSERT_EQ(controller->NextWith("TestFinish", &messages), "TestFinish");
    std::vector<nlohmann::json> results;
    for (const auto& m : messages)
        if (m.rfind(OTestTexts::kResultPrefix, 0) == 0)
            results.push_back(nlohmann::json::parse(m.substr(std::string(OTestTexts::kResultPrefix).size())));
    ASSERT_GE(results.size(), 2u) << "a result after the step and at the end";
    const auto& last = results.back()["result"];
    EXPECT_EQ(last["testPlanName"], "");
    EXPECT_EQ(last["totalCaseCount"], 2);
    EXPECT_EQ(last["passedCaseCount"], 2);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"NeverCase.Start", "NeverCase.OnDestroy", "PassCase.Start:p",
                                                 "PassCase.OnDestroy"}));
}

TEST_F(CommandServer, ANewClientTakesTheSlotAndTheOldOneIsClosed) {
    Runner();
    auto first = Connect();
    auto second = Connect();
    EXPECT_TRUE(first->WaitClosed());
    second->Send("Status");
    EXPECT_EQ(second->Next(), "TestWait");
}

struct BadInput {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* logged;
};
void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class MalformedInput : public CommandServer, public ::testing::WithParamInterface<BadInput> {};

TEST_P(MalformedInput, ClosesThatConnectionWithALogLineAndTheServerGoesOn) {
    Devops::Test::OTestConfig::MaxFrameBytes = 1024;
    auto& manager = Runner();
    auto controller = Connect();
    controller->SendRaw(GetParam().bytes);
    EXPECT_TRUE(controller->WaitClosed());
    EXPECT_TRUE(StepUntil([&] { return Logged(GetParam().logged); }));
    EXPECT_FALSE(manager.Testing);
    auto next = Connect();
    next->Send("Status");
    EXPECT_EQ(next->Next(), "TestWait");
}

INSTANTIATE_TEST_SUITE_P(
    Frames, MalformedInput,
    ::testing::Values(BadInput{"NegativeLength", LocalController::Frame("", -1), OTestTexts::kBadLength},
                      BadInput{"AboveTheCap", LocalController::Frame("", 1025), OTestTexts::kBadLength},
                      BadInput{"BrokenJson", LocalController::Frame("vexa_Start${\"caseList\":[", 24),
                               OTestTexts::kLogBadCommand}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandFramerTest, ReassemblesFramesSplitAnywhereAndRefusesBadLengths) {
    const auto a = CommandFramer::Frame("Status");
    const auto b = CommandFramer::Frame("");
    const auto c = CommandFramer::Frame("状态");
    std::vector<std::uint8_t> all(a);
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    for (std::size_t split = 0; split <= all.size(); ++split) {
        CommandFramer framer(64);
        std::vector<std::string> frames;
        ASSERT_TRUE(framer.Feed({all.data(), split}, frames));
        for (std::size_t i = split; i < all.size(); ++i)
            ASSERT_TRUE(framer.Feed({all.data() + i, 1}, frames));
        EXPECT_EQ(frames, (std::vector<std::string>{"Status", "", "状态"})) << "split at " << split;
    }
    CommandFramer capped(5);
    std::vector<std::string> frames;
    EXPECT_FALSE(capped.Feed(CommandFramer::Frame("Status"), frames));
    EXPECT_EQ(capped.Error(), std::string(OTestTexts::kBadLength) + "6");
    EXPECT_FALSE(capped.Feed(CommandFramer::Frame("x"), frames)) << "nothing more once refused";
}

TEST(FrameRateSampling, CountsJanksAgainstTheThreeFramesBefore) {
    Devops::Test::OTestNetManager net;
    for (float dt : {0.02f, 0.02f, 0.02f})
        net.Sample(dt);
    net.Sample(0.09f); // over 1/12 s and twice the mean
    net.Sample(0.05f);
    net.Sample(0.2f); // a big jank
    EXPECT_EQ(net.jank, 2);
    EXPECT_EQ(net.bigJank, 1);
    net.Sample(0.7f); // the window reaches one second: sent and reset
    EXPECT_EQ(net.GetTimer(), 1.0f);
    EXPECT_EQ(net.jank, 0);
    EXPECT_EQ(net.fPSData.jank, 3.0f);
}

} // namespace
} // namespace Devops::Testing
