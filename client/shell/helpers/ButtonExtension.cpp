/*
 * Writes one label into all text components found under a button's scene object, with both
 * overloads sharing a helper that takes their common component base.
 */
#include "client/shell/helpers/ButtonExtension.h"

#include "client/ui/controls/CButton.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace Vorex::Shell {
namespace {
void SetTexts(const Platform::Component& button, const std::string& label) {
    // A button without a scene object is left alone, with no error.
    if (auto owner = button.GetSceneObject())
        for (auto& text : owner->GetComponentsInChildren<Platform::Text>(true))
            text->SetText(label);
}
} // namespace

void ButtonExtension::SetLabelTexts(const Platform::Button& button, const std::string& label) {
    SetTexts(button, label);
}

void ButtonExtension::SetLabelTexts(const Tarsel::UI::CButton& button, const std::string& label) {
    SetTexts(button, label);
}

} // namespace Vorex::Shell
