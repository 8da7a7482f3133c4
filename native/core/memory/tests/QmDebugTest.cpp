// The logging facade: level, switch and handler filtering, the context prefix, formatting, and the default
// handler's lines on standard output.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "native/core/memory/DefaultDebug.h"
#include "native/core/memory/QmDebug.h"
#include "native/core/memory/tests/MemoryTestSupport.h"
#include "platform/testing/NamedCase.h"

namespace VeRaze {
namespace {

using framework::Native::core::FormatException;
using framework::Native::core::testing::FreshLayer;
using Lines = std::vector<std::string>;

class Named : public IDebugContext {
public:
    explicit Named(std::string name) : m_name(std::move(name)) {}
    const std::string* message() const override { return &m_name; }

private:
    std::string m_name;
};

class StartStep {
public:
    virtual ~StartStep() = default;
};
class LoadTablesStep : public StartStep {};

using QmDebugTest = FreshLayer;

TEST_F(QmDebugTest, ContextPrefixesTheText) {
    Named ctx("Loader");
    QmDebug::LogWarning(&ctx, "late");
    QmDebug::Log("plain");
    QmDebug::LogErrorFormat(&ctx, "step {0} failed: {1}", 3, "io");
    EXPECT_EQ(log->Lines(),
              (Lines{"Warning:target[Loader] late", "Log:plain", "Error:target[Loader] step 3 failed: io"}));
}

TEST_F(QmDebugTest, DefaultContextNamesTheDynamicTypeOrNothing) {
    const LoadTablesStep step;
    const StartStep* base = &step;
    DefaultDebugContext named(base);
    DefaultDebugContext none(static_cast<const StartStep*>(nullptr));
    ASSERT_NE(named.message(), nullptr);
    EXPECT_EQ(*named.message(), "VeRaze::(anonymous namespace)::LoadTablesStep");
    EXPECT_EQ(none.message(), nullptr);
    QmDebug::Log(&none, "x");
    EXPECT_EQ(log->Lines(), (Lines{"Log:target[] x"}));
}

struct LevelCase : Vorex::Testing::NamedCase {
    QmDebug::LogLevel level;
    bool enable;
    Lines expected;
};

class QmDebugLevelTest : public FreshLayer, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(QmDebugLevelTest, PassesFromTheLevelUpWhileEnabled) {
    QmDebug::SetLevel(GetParam().level);
    QmDebug::SetEnable(GetParam().enable);
    QmDebug::Log("l");
    QmDebug::LogWarning("w");
    QmDebug::LogError("e");
    QmDebug::LogException(std::runtime_error("x"));
    QmDebug::AssertFormat(false, "a");
    EXPECT_EQ(log->Lines(), GetParam().expected);
}

const LevelCase kLevelCases[] = {
    {"Log",
     QmDebug::LogLevel::Log,
     true,
     {"Log:l", "Warning:w", "Error:e", "Exception:std::runtime_error: x", "Assert:false:a"}},
    {"Warning",
     QmDebug::LogLevel::Warning,
     true,
     {"Warning:w", "Error:e", "Exception:std::runtime_error: x", "Assert:false:a"}},
    {"Error", QmDebug::LogLevel::Error, true, {"Error:e", "Exception:std::runtime_error: x", "Assert:false:a"}},
    {"Exception", QmDebug::LogLevel::Exception, true, {"Exception:std::runtime_error: x", "Assert:false:a"}},
    {"None", QmDebug::LogLevel::None, true, {}},
    {"Disabled", QmDebug::LogLevel::Log, false, {}},
};
INSTANTIATE_TEST_SUITE_P(Levels, QmDebugLevelTest, ::testing::ValuesIn(kLevelCases), Vorex::Testing::CaseName{});

TEST_F(QmDebugTest, ExceptionWithAContextIsAnErrorLine) {
    Named ctx("Boot");
    QmDebug::LogException(&ctx, std::invalid_argument("bad"));
    QmDebug::LogException(std::invalid_argument("bad"));
    EXPECT_EQ(log->Lines(),
              (Lines{"Error:target[Boot] std::invalid_argument: bad", "Exception:std::invalid_argument: bad"}));
}

TEST_F(QmDebugTest, MismatchedFormatRaisesAndLogsNothing) {
    EXPECT_THROW(QmDebug::LogFormat("{0} {1}", 1), FormatException);
    EXPECT_TRUE(log->Lines().empty());
    // A call that does not pass formats nothing, so it cannot fail.
    QmDebug::SetLevel(QmDebug::LogLevel::Error);
    EXPECT_NO_THROW(QmDebug::LogWarningFormat("{0} {1}", 1));
}

TEST_F(QmDebugTest, WithoutAHandlerCallsDoNothingAndTheSwitchIsAnError) {
    QmDebug::SetHandler(nullptr);
    EXPECT_NO_THROW(QmDebug::LogError("e"));
    EXPECT_THROW(QmDebug::DebugEnabled(), std::logic_error);
    QmDebug::SetHandler(log);
    QmDebug::SetDebugEnabled(false);
    EXPECT_FALSE(log->enabled);
    EXPECT_FALSE(QmDebug::DebugEnabled());
}

TEST_F(QmDebugTest, DefaultHandlerWritesOneLinePerCall) {
    QmDebug::SetHandler(std::make_shared<DefaultDebug>());
    Named ctx("Ctx");
    ::testing::internal::CaptureStdout();
    QmDebug::Log("a");
    QmDebug::LogWarning(&ctx, "b");
    QmDebug::LogError("c");
    QmDebug::LogException(std::out_of_range("d"));
    QmDebug::AssertFormat(true, "quiet");
    QmDebug::AssertFormat(false, "loud");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "INFO[a]\n"
                                                        "WARNING[target[Ctx] b]\n"
                                                        "ERROR[c]\n"
                                                        "EXCEPTION[std::out_of_range: d]\n"
                                                        "ERROR[ASSERT-[loud]]\n");
}

} // namespace
} // namespace VeRaze
