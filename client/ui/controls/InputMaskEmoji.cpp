/*
 * Hooks a category filter into the input field when the component wakes.
 */
#include "client/ui/controls/InputMaskEmoji.h"

#include <unicode/uchar.h>

#include "platform/engine/SceneObject.h"
#include "platform/ui/InputField.h"

namespace Vorex::Client::UI {

char16_t InputMaskEmoji::Validate(const std::u16string&, int, char16_t addedChar) {
    switch (u_charType(static_cast<UChar32>(addedChar))) {
    case U_NON_SPACING_MARK:
    case U_SURROGATE:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
        // Zero marks the character as refused: U+2600, an other symbol, gives 0, while a letter is
        // returned unchanged.
        return 0;
    default:
        return addedChar;
    }
}

void InputMaskEmoji::Awake() {
    auto owner = GetSceneObject();
    m_inputField = owner ? owner->GetComponent<Platform::InputField>() : nullptr;
    // Without an input field on the object, no validator is added.
    if (m_inputField)
        m_inputField->AddCharacterValidator(&InputMaskEmoji::Validate);
}

} // namespace Vorex::Client::UI
