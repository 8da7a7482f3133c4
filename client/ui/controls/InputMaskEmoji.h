// client/ui/controls/InputMaskEmoji.h
//
// InputMaskEmoji keeps emoji and other symbol characters out of the input field on its object. Its validator,
// chained after the field's own, refuses every code unit whose Unicode general category is a non-spacing mark
// (Mn), a surrogate (Cs), a modifier symbol (Sk) or another symbol (So). The field validates one UTF-16 unit at
// a time, so both halves of a surrogate pair are refused and nothing outside the Basic Multilingual Plane gets
// in.
// Threads: main thread only.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"

namespace Platform {
class InputField;
}

namespace Vorex::Client::UI {

class InputMaskEmoji : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::InputField> m_inputField;

    // `addedChar`, or 0 when its category is refused.
    static char16_t Validate(const std::u16string& text, int charIndex, char16_t addedChar);

    void Awake() override;
};

} // namespace Vorex::Client::UI
