// client/shell/helpers/ButtonExtension.h
//
// ButtonExtension — sets a button's label: the text of every text component under the button (inactive ones
// included), for the engine's button and for the panels' CButton.
// Threads: main thread only.
#pragma once
#include <string>

namespace Platform {
class Button;
}
namespace Tarsel::UI {
class CButton;
}

namespace Vorex::Shell {

class ButtonExtension {
public:
    static void SetLabelTexts(const Platform::Button& button, const std::string& label);
    static void SetLabelTexts(const Tarsel::UI::CButton& button, const std::string& label);
};

} // namespace Vorex::Shell
