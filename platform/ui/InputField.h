// platform/ui/InputField.h
//
// InputField — the engine's text input field as the UI code uses it: its text, focus, the typed text of the
// frame while focused, and a chain of character validators. Text arrives as UTF-8 and is validated one UTF-16
// code unit at a time, as the engine does: a character outside the Basic Multilingual Plane arrives as two
// surrogate halves. Every validator of the chain is called with the text, the insertion index (in code units)
// and the added unit; the result of the last one is the unit inserted, 0 refuses it.
// Threads: main thread only.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace Platform {

class InputField : public Selectable {
public:
    using CharacterValidator = std::function<char16_t(const std::u16string& text, int charIndex, char16_t addedChar)>;

    // The text as UTF-8 (an unpaired surrogate the validators let through shows as U+FFFD).
    std::string GetText() const;
    const std::u16string& GetUtf16Text() const { return m_text; }
    // Replaces the text without validation, as the engine's setter does (onValueChanged when it differs).
    void SetText(std::string_view utf8);
    // Adds a validator at the end of the chain.
    void AddCharacterValidator(CharacterValidator validator) { m_validators.push_back(std::move(validator)); }
    // Inserts `utf8` at the end, unit by unit through the validators (typing and pasting both come here);
    // onValueChanged once when anything was inserted.
    void Append(std::string_view utf8);
    // The text after each change, by SetText or by typing.
    UIEvent<const std::string&> onValueChanged;

    bool IsFocused() const { return m_focused; }
    void ActivateInputField() { m_focused = true; }
    // Ending the edit of a focused field raises onEndEdit with the text.
    void DeactivateInputField() {
        const bool wasFocused = m_focused;
        m_focused = false;
        if (wasFocused)
            onEndEdit.Invoke(GetText());
    }
    UIEvent<const std::string&> onEndEdit;
    // While focused, the frame's typed text (Input::InputString) is appended.
    void Update() override;

    // UTF-8 to UTF-16 (malformed bytes become U+FFFD) and back.
    static std::u16string ToUtf16(std::string_view utf8);
    static std::string ToUtf8(const std::u16string& utf16);

private:
    std::u16string m_text;
    std::vector<CharacterValidator> m_validators;
    bool m_focused = false;
};

} // namespace Platform
