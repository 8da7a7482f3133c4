/*
 * Holds edited text as UTF-16 and converts at the boundary, so callers and listeners see UTF-8.
 * Typed text flows from Update through Append and its validators into the same string that SetText
 * replaces outright.
 */
#include "platform/ui/InputField.h"

#include "platform/input/Input.h"
#include "platform/text/Utf.h"

namespace Platform {
std::u16string InputField::ToUtf16(std::string_view utf8) {
    return Utf::ToUtf16(utf8);
}

std::string InputField::ToUtf8(const std::u16string& utf16) {
    return Utf::ToUtf8(utf16);
}

std::string InputField::GetText() const {
    return ToUtf8(m_text);
}

void InputField::SetText(std::string_view utf8) {
    std::u16string text = ToUtf16(utf8);
    // Equal text raises no event, so a listener that writes the same value back does not recurse.
    if (text == m_text)
        return;
    m_text = std::move(text);
    onValueChanged.Invoke(GetText());
}

void InputField::Append(std::string_view utf8) {
    const std::size_t before = m_text.size();
    for (char16_t unit : ToUtf16(utf8)) {
        char16_t result = unit;
        // Units accepted earlier in this call are already in m_text: for "abc" on an empty field,
        // with 'a' and 'b' accepted unchanged, 'c' is checked against "ab" at index 2.
        for (const auto& validator : m_validators)
            result = validator(m_text, static_cast<int>(m_text.size()), unit);
        if (result != 0)
            m_text += result;
    }
    if (m_text.size() != before) // once per append, whatever its length
        onValueChanged.Invoke(GetText());
}

void InputField::Update() {
    if (m_focused) {
        auto typed = Input::InputString();
        if (!typed.empty())
            Append(typed);
    }
}

} // namespace Platform
