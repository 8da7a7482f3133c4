/*
 * Checks that the emoji mask drops symbols, surrogates and combining marks from text entering an
 * input field while letters and punctuation stay. The fixture puts the mask next to a validator
 * that accepts everything and counts its calls, so the tests can see that both run. Typed text and
 * appended text go through the field, and the last test calls the static validator for each 16-bit
 * unit and compares its verdict with the category table of Python.
 */
#include "client/ui/controls/InputMaskEmoji.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include <unicode/uchar.h>

#include "client/ui/tests/UITestSupport.h"
#include "platform/input/Input.h"
#include "platform/ui/InputField.h"

namespace Vorex::Client::UI {
namespace {

class InputMaskEmojiTest : public Testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        auto o = Platform::SceneObject::Create("Chat");
        field = o->AddComponent<Platform::InputField>();
        // Returns the character unchanged, so any character missing from the field was dropped by
        // the mask. The counter proves that this validator still runs.
        field->AddCharacterValidator([this](const std::u16string&, int, char16_t c) {
            ++fieldOwnCalls;
            return c;
        });
        mask = o->AddComponent<InputMaskEmoji>();
        // Typed text goes to the active field, so the typing test depends on this call.
        field->ActivateInputField();
    }
    std::shared_ptr<Platform::InputField> field;
    std::shared_ptr<InputMaskEmoji> mask;
    int fieldOwnCalls = 0;
};

TEST_F(InputMaskEmojiTest, TypedTextKeepsLettersAndPunctuationAndLosesSymbolsAndEmoji) {
    // Both strings are UTF-8. The field works on UTF-16 units, so an emoji outside the BMP reaches
    // the validators as two surrogates.
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"a", "a"},
        {"7", "7"},
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"}, // CJK ideograph
        {"!", "!"},
        {"\xE3\x80\x81", "\xE3\x80\x81"}, // ideographic comma
        {"e\xCC\x81", "e"},               // combining acute (Mn)
        {"\xC2\xB0", ""},                 // degree sign (So)
        {"^", ""},                        // circumflex accent (Sk)
        {"\xE2\x98\xBA", ""},             // white smiling face (So, BMP)
        {"\xF0\x9F\x98\x80", ""},         // emoji outside the BMP
        {"hi\xF0\x9F\x91\x8D!", "hi!"},
    };
    for (const auto& c : cases) {
        // Clears what the previous case left, since the comparison is with the whole text of the
        // field.
        field->SetText("");
        Platform::Input::TypeText(c.typed);
        Frame();
        EXPECT_EQ(field->GetText(), c.kept) << "typed " << c.typed;
    }
    EXPECT_GT(fieldOwnCalls, 0); // chained after the field's own validator, not in its place
}

TEST_F(InputMaskEmojiTest, APasteOfTenThousandEmojiLeavesTheFieldEmpty) {
    std::string paste;
    for (int i = 0; i < 10000; ++i)
        paste += "\xF0\x9F\x98\x82";
    // Goes in through Append in a single call. The 40000 bytes are 20000 surrogate units, and not
    // one may remain.
    field->Append(paste);
    EXPECT_TRUE(field->GetText().empty());
}

// Python's unicodedata is an independent table of the categories; code points unassigned in either (their
// Unicode versions differ) are skipped.
TEST(InputMaskEmojiOracle, EveryBmpUnitAgreesWithAnIndependentCategoryTable) {
    // The script is passed to the shell in single quotes and therefore must not contain one
    // itself.
    const char* script = "import unicodedata\n"
                         "for c in range(0x10000):\n"
                         "    print(unicodedata.category(chr(c)))\n";
    std::string command = std::string("python3 -c '") + script + "'";
    // The deleter closes the pipe on every way out, including an early return from a failed
    // assertion.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    // Nonspacing marks, surrogates, modifier symbols and other symbols. Currency and mathematical
    // signs have categories of their own, so "$" (Sc) and "+" (Sm) are kept.
    const std::set<std::string> refused = {"Mn", "Cs", "Sk", "So"};
    char line[16];
    int compared = 0, disagreements = 0;
    for (int unit = 0; unit < 0x10000; ++unit) {
        // A line has to be read for each unit, before any skipping, or the categories would shift
        // against the units. It also catches a missing interpreter, since popen can succeed when
        // the shell cannot find the command.
        ASSERT_TRUE(std::fgets(line, sizeof line, pipe.get())) << "python stopped at " << unit;
        std::string category(line, 2);
        if (category == "Cn" || u_charType(unit) == U_UNASSIGNED)
            continue;
        bool pythonRefuses = refused.count(category) > 0;
        // The validator returns the character itself when it accepts it, so any other result
        // counts as a refusal.
        bool ours = InputMaskEmoji::Validate(u"", 0, static_cast<char16_t>(unit)) != unit;
        ++compared;
        // The counter rises on a mismatch alone, and just the first ten are printed, so a wrong
        // table does not flood the log.
        if (ours != pythonRefuses && ++disagreements <= 10)
            ADD_FAILURE() << "U+" << std::hex << unit << " python " << category;
    }
    EXPECT_EQ(disagreements, 0);
    // Guards against a pass in which nearly everything was skipped as unassigned.
    EXPECT_GT(compared, 50000);
}

} // namespace
} // namespace Vorex::Client::UI
