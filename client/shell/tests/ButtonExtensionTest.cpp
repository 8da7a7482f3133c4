// A button's label set on every text under it, for the engine's button and the panels' button.
#include <gtest/gtest.h>

#include "client/shell/helpers/ButtonExtension.h"
#include "client/ui/controls/CButton.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/FreshProcess.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace {

using Platform::SceneObject;

TEST(ButtonExtensionTest, SetsEveryTextBelowTheButtonInactiveOnesIncluded) {
    // The reset at each end isolates the test from others in the process. The inner block destroys
    // the engine and the local object handles before the second reset.
    Vorex::Testing::FreshProcess();
    {
        Platform::Engine engine;
        // A generic lambda, so SetLabelTexts is called with each button's own static type rather
        // than a common base.
        auto check = [](auto button, const std::shared_ptr<SceneObject>& object) {
            auto label = SceneObject::Create<Platform::RectTransform>("Label");
            label->GetTransform()->SetParent(object->GetTransform());
            auto text = label->AddComponent<Platform::Text>();
            // Sits two levels below the button and is switched off, so neither a search of direct
            // children nor one of active objects would reach it.
            auto hidden = SceneObject::Create<Platform::RectTransform>("Hidden");
            hidden->GetTransform()->SetParent(label->GetTransform());
            auto hiddenText = hidden->AddComponent<Platform::Text>();
            hidden->SetActive(false);
            // Has no parent, so its text staying empty shows that the change is confined to the
            // button's own subtree.
            auto outside = SceneObject::Create<Platform::RectTransform>("Outside")->AddComponent<Platform::Text>();
            Vorex::Shell::ButtonExtension::SetLabelTexts(*button, "OK");
            EXPECT_EQ(text->GetText(), "OK");
            EXPECT_EQ(hiddenText->GetText(), "OK");
            EXPECT_EQ(outside->GetText(), "");
        };
        auto plain = SceneObject::Create<Platform::RectTransform>("Plain");
        check(plain->AddComponent<Platform::Button>(), plain);
        auto panelButton = SceneObject::Create<Platform::RectTransform>("Panel");
        check(panelButton->AddComponent<Tarsel::UI::CButton>(), panelButton);
    }
    Vorex::Testing::FreshProcess();
}

} // namespace
