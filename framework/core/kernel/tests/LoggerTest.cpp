/*
 * Checks how log lines are built, which engine log level each call reaches, and how lines are
 * written to a file. Formatting is compared directly as strings, levels through a log capture, and
 * the file by reading it back after the engine has quit.
 */
#include "framework/core/kernel/Logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"

using namespace Vorex::Core;

// Each value is followed by one space and the line ends with a newline, so even a tag without
// values gives "[T] \n". Null pointers print as null and true as True.
TEST(LoggerTest, FormatsTagValuesAndNulls) {
    struct Case {
        std::string expected;
        std::string actual;
    } cases[] = {
        {"[Net] a 1 null True 2.5 \n", Logger::Format(false, "Net", {"a", 1, nullptr, true, 2.5})},
        {"\n", Logger::Format(false, std::nullopt, std::nullopt)},
        {"[T] \n", Logger::Format(false, "T", std::nullopt)},
        {"x null \n", Logger::Format(false, std::nullopt, {std::string("x"), static_cast<const char*>(nullptr)})},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
    EXPECT_TRUE(std::regex_match(Logger::Format(true, "T", {"v"}),
                                 std::regex(R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\] \[T\] v \n)")));
}

TEST(LoggerTest, LevelsGoToTheMatchingEngineLog) {
    Platform::LogCapture log;
    Logger::Log("a", {1});
    Logger::LogWarning("b", {2});
    Logger::LogError("c", {3});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "[a] 1 \n"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, "[b] 2 \n"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "[c] 3 \n"));
}

TEST(LoggerTest, LogToFileAppendsUnderTheWritableFolderAndClosesAtQuit) {
    // The process id keeps test programs running at the same time out of each other's folder.
    auto root = std::filesystem::temp_directory_path() / ("vorex-logger-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    Platform::EngineOptions options;
    options.app.persistentDataPath = root.string();
    Vorex::Testing::FreshProcess();
    {
        Platform::Engine engine(options);
        Logger::LogToFile("logs/run.log", "first", {1});
        Logger::LogToFile("logs/run.log", "second", {2});
        // Two writes to the same relative path share one open file; quitting then brings the count
        // to 0.
        EXPECT_EQ(Logger::OpenFileCount(), 1u);
        engine.Quit();
        EXPECT_EQ(Logger::OpenFileCount(), 0u);
    }
    Vorex::Testing::FreshProcess();
    std::ifstream in(root / "logs/run.log");
    std::stringstream text;
    text << in.rdbuf();
    // The whole text must match, so the lines have to be in call order with nothing before,
    // between or after them.
    EXPECT_TRUE(std::regex_match(text.str(), std::regex(R"(\[[^\]]+\] \[first\] 1 \n\[[^\]]+\] \[second\] 2 \n)")))
        << text.str();
    std::filesystem::remove_all(root);
}
