/*
 * Checks the order in which a reset list runs and how it handles resets that throw. Each test
 * builds its own list, so the process-wide one is neither run nor added to. The resets note their
 * names in `ran`, which is then compared with the expected order.
 */
#include "platform/process/ProcessReset.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Platform::ProcessReset;
using Layer = Platform::ProcessReset::Layer;

TEST(ProcessReset, RunsTheHighestLayerFirstAndEachLayerInReverseRegistrationOrder) {
    ProcessReset::List list;
    std::vector<std::string> ran;
    // The name is captured by value because the parameter is gone once `note` returns; `ran`
    // outlives the list's runs and is captured by reference.
    auto note = [&ran](std::string name) { return [&ran, name] { ran.push_back(name); }; };
    // Registered interleaved, as static initialisation across files may do.
    list.Add(Layer::FrameworkCore, "core1", note("core1"));
    list.Add(Layer::Platform, "platform1", note("platform1"));
    list.Add(Layer::Client, "client1", note("client1"));
    list.Add(Layer::FrameworkHttp, "http1", note("http1"));
    list.Add(Layer::Platform, "platform2", note("platform2"));
    list.Add(Layer::FrameworkCore, "core2", note("core2"));
    list.Add(Layer::Client, "client2", note("client2"));
    list.Add(Layer::FrameworkCore, "none", nullptr);
    EXPECT_EQ(list.Size(), 7u) << "a null reset is not kept";

    EXPECT_TRUE(list.RunAll().empty());
    EXPECT_EQ(ran,
              (std::vector<std::string>{"client2", "client1", "http1", "core2", "core1", "platform2", "platform1"}));
    ran.clear();
    list.RunAll();
    EXPECT_EQ(ran.size(), 7u) << "the list is kept for the next run";
}

TEST(ProcessReset, AThrowingResetIsReportedByNameAndTheOthersStillRun) {
    ProcessReset::List list;
    std::vector<std::string> ran;
    list.Add(Layer::Platform, "last", [&] { ran.push_back("last"); });
    // An int carries no message, so this takes the catch-all path and is reported as an unknown
    // exception.
    list.Add(Layer::FrameworkCore, "plain", [] { throw 7; });
    list.Add(Layer::FrameworkCore, "middle", [&] { ran.push_back("middle"); });
    list.Add(Layer::Client, "std", [] { throw std::runtime_error("state is gone"); });
    list.Add(Layer::Client, "first", [&] { ran.push_back("first"); });

    ::testing::internal::CaptureStderr();
    const auto failures = list.RunAll();
    const std::string reported = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(ran, (std::vector<std::string>{"first", "middle", "last"}));
    // Failures come in run order, not registration order: "std" is on the higher layer, so it
    // precedes "plain" although it was added later.
    EXPECT_EQ(failures, (std::vector<std::string>{"std: state is gone", "plain: unknown exception"}));
    for (const auto& failure : failures)
        EXPECT_NE(reported.find(ProcessReset::kFailedMessage + failure), std::string::npos) << reported;
}
