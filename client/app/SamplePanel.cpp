/*
 * Builds a small UI scene on its own engine, instantiates the panel template under a canvas and
 * drives it with simulated touches. Button listeners set local flags, and the code steps the
 * engine in fixed frames until the flag it waits for is set or the frame budget runs out. A failed
 * load or lookup skips the touches, while a failed touch does not stop the later ones. Teardown
 * runs on each path, and the result stays 1 after any failure.
 */
#include "client/app/SamplePanel.h"

#include <functional>
#include <memory>
#include <vector>

#include "client/app/ClientRun.h"
#include "client/app/Progress.h"
#include "client/ui/controls/CButton.h"
#include "client/ui/controls/UITemplateFields.h"
#include "client/ui/panels/UIFacade.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client {
namespace {

constexpr float kFrame = 0.1f;
constexpr int kMaxFrames = 100;

// Steps until `done` holds, for at most 100 frames of 0.1 s, which is 10 s of game time. The
// condition is tested before each step, so one that already holds costs no frame, and once more
// after the loop so that the effect of the last step counts.
bool FramesUntil(Platform::Engine& engine, const std::function<bool()>& done) {
    for (int i = 0; i < kMaxFrames && !done(); ++i)
        engine.Step(kFrame);
    return done();
}

// Prints the reason and returns 1, so that a caller can report and set its result code in one
// statement.
int Fail(const std::string& why) {
    PrintLine("panel: " + why);
    return 1;
}

} // namespace

int RunSamplePanel(const std::string& bundlePath) {
    // Declared outside the inner block so that the result outlives the engine, which is gone by
    // the time the closing line is printed.
    int code = 0;
    {
        // The panel steps a manual clock, so that the long press is held for the same game time on any machine.
        Platform::Engine engine(Platform::EngineOptions{});
        PrintLine("panel: game time is simulated (the panel's engine steps a manual clock of " +
                  std::to_string(static_cast<int>(kFrame * 1000)) + " ms frames)");
        Vorex::Client::UI::UITemplateFields::Register();
        auto canvasObject = Platform::SceneObject::Create<Platform::RectTransform>("Canvas");
        auto canvasRect = std::dynamic_pointer_cast<Platform::RectTransform>(canvasObject->GetTransform());
        canvasRect->SetSize(1920, 1080);
        // The touches below are offsets from this centre point: 960 is half of 1920 and 540 half
        // of 1080.
        canvasRect->SetAnchoredPosition({960, 540});
        canvasObject->AddComponent<Platform::Canvas>();
        canvasObject->AddComponent<Platform::GraphicRaycaster>();
        Platform::SceneObject::Create("EventSystem")->AddComponent<Platform::EventSystem>();
        Tarsel::UI::CButton::globalClickMaidian = [](const std::string& line) {
            PrintLine("panel: analytics " + line);
        };

        auto bundle = Platform::AssetBundle::LoadFromFile(bundlePath);
        auto panelTemplate = bundle ? bundle->LoadAsset<Platform::SceneObject>("samplepanel.template") : nullptr;
        if (!panelTemplate) {
            code = Fail("the sample panel template did not load");
        } else {
            auto panel = Platform::Object::Instantiate(panelTemplate);
            panel->GetTransform()->SetParent(canvasObject->GetTransform(), false);
            auto facade = panel->GetComponent<Vorex::Client::UI::UIFacade>();
            auto title = facade ? facade->GetReferenceComponentByType<Platform::Text>("title") : nullptr;
            auto confirm = facade ? facade->GetReferenceComponentByType<Tarsel::UI::CButton>("confirm") : nullptr;
            auto hold = facade ? facade->GetReferenceComponentByType<Tarsel::UI::CButton>("hold") : nullptr;
            // A missing facade leaves all three lookups null, so this one test covers it as well
            // as a missing reference or a component of another type.
            if (!title || !confirm || !hold) {
                code = Fail("a lookup of the sample panel's facade found nothing");
            } else {
                PrintLine("panel: opened " + panel->GetName() + ", facade " + facade->uiName.value_or("") +
                          ": title \"" + title->GetText() + "\", buttons " + confirm->GetSceneObject()->GetName() +
                          " and " + hold->GetSceneObject()->GetName());
                bool clicked = false, longPressed = false, ended = false;
                confirm->onClick().AddListener([&] {
                    clicked = true;
                    PrintLine("panel: Confirm clicked");
                });
                hold->onBeginLongPress().AddListener([&] {
                    longPressed = true;
                    PrintLine("panel: Hold long press began after " +
                              FormatFixed(Platform::Time::TimeSinceStart(), 2) + " s of game time");
                });
                // Either way of ending sets the flag; `exit` only picks the wording of the line.
                hold->onEndLongPress().AddListener([&](bool exit) {
                    ended = true;
                    PrintLine(std::string("panel: Hold long press ended (") + (exit ? "pointer left" : "released") +
                              ")");
                });
                engine.Step(kFrame);
                // Confirm is expected 200 units left of the centre, at (760, 540), and Hold 200
                // units right of it, at (1160, 540). Moving the buttons in the template means
                // changing these points too.
                Platform::Input::Tap({960 - 200, 540});
                if (!FramesUntil(engine, [&] { return clicked; }))
                    code = Fail("the tap on Confirm did not click");
                Platform::Input::PointerDown({960 + 200, 540});
                if (!FramesUntil(engine, [&] { return longPressed; }))
                    code = Fail("holding Hold did not begin a long press");
                // Sent even when no long press began, so the pointer does not stay down.
                Platform::Input::PointerUp({960 + 200, 540});
                if (!FramesUntil(engine, [&] { return ended; }))
                    code = Fail("releasing Hold did not end the long press");
            }
            Platform::Object::Destroy(panel);
        }
        // The handler is a static member and would otherwise stay installed after this run.
        Tarsel::UI::CButton::globalClickMaidian = nullptr;
        if (bundle)
            bundle->Unload(true);
    }
    PrintLine(code == 0 ? "panel: sample panel done" : "panel: sample panel failed");
    return code;
}

} // namespace Vorex::Client
