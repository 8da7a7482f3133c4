// Every entry that takes JSON from outside (control data, diff manifest, code manifest, report records, the
// attribution record, SDK messages, settings, the shell's JSON values) refuses text nested deeper than the one
// bound, through its own error path, before anything walks the tree: 300,000 levels of arrays and of objects on a
// thread with a small stack.
#include <gtest/gtest.h>

#include <stdexcept>

#include "client/shell/record/QMRecord.h"
#include "client/shell/sdk/SDKMessage.h"
#include "client/shell/tests/OutsideJsonEntries.h"
#include "client/shell/tests/ShellTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/json/JsonDepth.h"
#include "platform/testing/SmallStack.h"
#include "platform/testing/TempFolder.h"

namespace {

using namespace Vorex::Shell;

// An engine, for the attribution record's scene object.
class OutsideJsonDepthTest : public Testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Platform::EngineOptions options;
        options.app.persistentDataPath = folder.Path();
        engine = std::make_unique<Platform::Engine>(options);
    }
    void TearDown() override {
        engine.reset();
        ShellTest::TearDown();
    }
    Vorex::Testing::TempFolder folder;
    std::unique_ptr<Platform::Engine> engine;
};

constexpr int kLevels = 300000;

// `levels` nested arrays, or objects of one member each, as the value of the member "MethodArgs" of an object.
std::string Nested(int levels, bool objects) {
    std::string text = R"({"MethodName":"m","MethodArgs":)";
    text.reserve(text.size() + static_cast<std::size_t>(levels) * 6 + 2);
    for (int i = 0; i < levels; ++i)
        text += objects ? R"({"a":)" : "[";
    text += objects ? "1" : "";
    text.append(static_cast<std::size_t>(levels), objects ? '}' : ']');
    return text + "}";
}

// Every outside entry, and the attribution record, which answers a text it cannot take by keeping its source.
std::vector<Testing::OutsideJsonEntry> Entries() {
    auto entries = Testing::OutsideJsonEntries();
    entries.push_back({"AttributionRecord", [](const std::string& t) {
                           QMRecord& record = QMRecord::Instance();
                           record.SetSource("kept");
                           record.onConversionDataSuccess(R"({"media_source":)" + t + "}");
                           return record.GetSource() == "kept" ? std::string("kept its source") : std::string();
                       }});
    return entries;
}

TEST_F(OutsideJsonDepthTest, EveryEntryRefusesDeepNestingOnASmallStack) {
    const std::string deep[] = {Nested(kLevels, false), Nested(kLevels, true)};
    QMRecord::Instance(); // its scene object is made on the main thread
    Vorex::Testing::RunOnSmallStack([&] {
        for (const Testing::OutsideJsonEntry& entry : Entries())
            for (const std::string& text : deep) {
                const std::string error = entry.refusal(text);
                EXPECT_FALSE(error.empty()) << entry.name << " took " << text.substr(0, 40);
                if (std::string_view(entry.name) != "AttributionRecord") {
                    EXPECT_NE(error.find("JSON nested deeper than 512 levels"), std::string::npos)
                        << entry.name << ": " << error;
                }
            }
    });
}

TEST_F(OutsideJsonDepthTest, NestingWithinTheBoundStillReads) {
    // The bound counts brackets outside strings only, and every level up to it; what it lets through is written
    // back on a small stack too.
    Vorex::Testing::RunOnSmallStack([] {
        for (const bool objects : {false, true}) {
            const Tarsel::SDK::SDKMessage message =
                Tarsel::SDK::SDKMessage::FromJson(Nested(Platform::kJsonMaxDepth - 1, objects));
            ASSERT_TRUE(message.MethodArgs);
            EXPECT_EQ(message.MethodArgs->size(), (objects ? 6u : 2u) * (Platform::kJsonMaxDepth - 1) + objects);
            EXPECT_THROW(Tarsel::SDK::SDKMessage::FromJson(Nested(Platform::kJsonMaxDepth, objects)),
                         std::invalid_argument);
        }
    });
    EXPECT_EQ(Platform::JsonDepthError(R"({"a":"[[[[\"[[[["})", 1), std::nullopt);
    EXPECT_EQ(Platform::JsonDepthError("[[]]", 1), "JSON nested deeper than 1 levels at offset 1");
    EXPECT_EQ(Platform::JsonDepthError("]]][[", 1), "JSON nested deeper than 1 levels at offset 4");
}

} // namespace
