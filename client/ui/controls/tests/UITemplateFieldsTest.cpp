// Panel templates in real bundles written by the content builder from JSON descriptions, loaded through the bundle
// facility and instantiated under the canvas: the facade, label and buttons come from their field lists, and a
// press and a long press reach the buttons through scripted input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/ui/controls/CButton.h"
#include "client/ui/controls/UITemplateFields.h"
#include "client/ui/panels/UIFacade.h"
#include "client/ui/tests/UITestSupport.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/TemplateComponents.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/BundleBuilder.h"

namespace Vorex::Client::UI {
namespace {

using Platform::Input;
using Platform::Vector2;
using Tarsel::UI::CButton;

// A panel with a title, two buttons and a facade that names them. List entries are spelled with
// dotted indices, and a reference is the path of a child below the root; the entry "self" has
// none. The interval "soon" on Buy is deliberately not a number, to show that one bad field does
// not spoil the rest of the template.
constexpr const char* kShopPanel = R"({
  "name": "ShopPanel",
  "transform": {"type": "RectTransform", "fields": {"size": "800,400"}},
  "components": [{"type": "UIFacade", "fields": {
      "uiName": "Shop",
      "uiElements.0.name": "title", "uiElements.0.type": "2", "uiElements.0.reference": "Title",
      "uiElements.1.name": "buy", "uiElements.1.type": "24", "uiElements.1.reference": "Buy",
      "uiElements.2.name": "hold", "uiElements.2.type": "24", "uiElements.2.reference": "Hold",
      "uiElements.3.name": "self"}}],
  "children": [
    {"name": "Title", "transform": {"type": "RectTransform", "fields": {"size": "400,60", "localPosition": "0,150,0"}},
     "components": [{"type": "Text", "fields": {"text": "Welcome", "fontSize": "24"}}]},
    {"name": "Buy", "transform": {"type": "RectTransform", "fields": {"size": "200,100", "localPosition": "-200,0,0"}},
     "components": [{"type": "Image"}, {"type": "CButton", "fields": {"longPressInterval": "soon"}}]},
    {"name": "Hold", "transform": {"type": "RectTransform", "fields": {"size": "200,100", "localPosition": "200,0,0"}},
     "components": [{"type": "Image", "fields": {"raycastTarget": "true"}},
                    {"type": "CButton", "fields": {"longPressInterval": "1.5", "pointerDown": "hold_down"}}]}
  ]
})";

class UITemplateFieldsTest : public Testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The templates use component types such as UIFacade and CButton, so their fields are
        // registered before a bundle is loaded.
        UITemplateFields::Register();
        MakeCanvasRoot();
    }
    // Writes one description below the source folder. The first part of the relative path, "ui",
    // becomes the name of the bundle.
    void Put(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = dir.Path() + "/src/" + relative;
        std::filesystem::create_directories(path.parent_path());
        Platform::FileSystem::WriteAllBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // Builds whatever Put has written so far and returns the path of the "ui" bundle, so the Put
    // calls must come first.
    std::filesystem::path BuildBundles() {
        using Vorex::Tools::ContentBuilder::BundleBuilder;
        BundleBuilder::WriteFolder(
            BundleBuilder::Build(BundleBuilder::ReadBundleFolder(dir.Path() + "/src", "Android")), dir.Path() + "/out",
            false);
        return dir.Path() + "/out/ui";
    }
    // A frame at a time until `done` or `frames` frames.
    bool FramesUntil(const std::function<bool()>& done, int frames = 100) {
        for (int i = 0; i < frames && !done(); ++i)
            Frame();
        return done();
    }

    Vorex::Testing::TempFolder dir;
    // A member, so it is already capturing when the bundle is loaded and can be asked about errors
    // reported at that time.
    Platform::LogCapture log;
};

TEST_F(UITemplateFieldsTest, APanelFromABundleOpensLooksUpItsElementsAndPressesItsButtons) {
    Put("ui/Assets/UI/ShopPanel.template.json", kShopPanel);
    auto bundle = Platform::AssetBundle::LoadFromFile(BuildBundles());
    ASSERT_TRUE(bundle);
    // Assets are looked up by their lower-case file name without ".json".
    auto panelTemplate = bundle->LoadAsset<Platform::SceneObject>("shoppanel.template");
    ASSERT_TRUE(panelTemplate);
    // The bad value is reported with field, value and object, while loading continues and still
    // delivers the template.
    EXPECT_TRUE(
        log.HasContaining(Platform::LogLevel::Error, "Bad field 'longPressInterval' = 'soon' on 'Buy' skipped"));

    auto panel = Platform::Object::Instantiate(panelTemplate);
    // Passing false keeps the panel's local placement, so it sits centred on the canvas and the
    // tap positions below can be worked out from its children.
    panel->GetTransform()->SetParent(canvasObject->GetTransform(), false);
    auto facade = panel->GetComponent<UIFacade>();
    ASSERT_TRUE(facade);
    EXPECT_EQ(facade->uiName, "Shop");
    auto title = facade->GetReferenceComponentByType<Platform::Text>("title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetText(), "Welcome");
    EXPECT_EQ(title->FontSize(), 24);
    // The references must have been carried over to the copy. If they still pointed into the
    // template, changes made through the facade would never show on the visible panel.
    EXPECT_EQ(title->GetSceneObject()->GetTransform()->GetParent(), panel->GetTransform())
        << "the copy's, not the template's";
    EXPECT_EQ(facade->GetReferenceGameObject("self"), panel) << "no reference path: the root";
    auto buy = facade->GetReferenceComponentByType<CButton>("buy");
    auto hold = facade->GetReferenceComponentByType<CButton>("hold");
    ASSERT_TRUE(buy && hold);
    EXPECT_FLOAT_EQ(buy->longPressInterval, 2.0f) << "the bad value left the default";
    EXPECT_FLOAT_EQ(hold->longPressInterval, 1.5f);
    EXPECT_EQ(hold->pointerDown, "hold_down");
    EXPECT_EQ(RectOf(hold->GetSceneObject())->GetSize(), (Vector2{200, 100}));

    std::vector<std::string> events;
    // The handlers capture a local list by reference, so they are valid just for the frames run
    // within this test.
    buy->onClick().AddListener([&] { events.push_back("buy"); });
    hold->onClick().AddListener([&] { events.push_back("hold click"); });
    hold->onBeginLongPress().AddListener([&] { events.push_back("hold begin"); });
    Frame();
    // The canvas centre is (960, 540), and Buy lies 200 to its left, so the tap lands at (760,
    // 540). Hold is the mirror image at (1160, 540).
    Input::Tap({960 - 200, 540});
    // Waits up to 100 frames, so the test does not depend on the exact frame in which the button
    // reports its click.
    ASSERT_TRUE(FramesUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"buy"}));

    Input::PointerDown({960 + 200, 540});
    const double downAt = Platform::Time::TimeSinceStart();
    // The list already holds "buy", so a size of 2 means that one further event has arrived. The
    // pointer is still down, and that event must be the long press.
    ASSERT_TRUE(FramesUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events.back(), "hold begin");
    // The press has to last the 1.5 s given in the template and not the default of 2. The small
    // tolerance absorbs rounding in the summed frame times.
    EXPECT_GE(Platform::Time::TimeSinceStart() - downAt, 1.5 - 1e-6);
}

TEST_F(UITemplateFieldsTest, ACutShortBundleLoadsNoPanelAndSaysSo) {
    Put("ui/Assets/UI/ShopPanel.template.json", kShopPanel);
    const auto path = BuildBundles();
    // Keeps the first half of the file, so the bundle is damaged rather than missing.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    std::shared_ptr<Platform::SceneObject> panel;
    // The failure may show at either stage: the bundle is refused, or it opens and the asset
    // cannot be loaded. Both leave the panel null.
    if (auto bundle = Platform::AssetBundle::LoadFromFile(path))
        panel = bundle->LoadAsset<Platform::SceneObject>("shoppanel.template");
    EXPECT_EQ(panel, nullptr);
    EXPECT_GE(log.Count(Platform::LogLevel::Error), 1u) << "the failure is logged";
    // Neither a half-built template nor a copy of it may be left behind in the scene.
    EXPECT_EQ(Platform::SceneObject::Find("ShopPanel"), nullptr);
    EXPECT_EQ(Platform::SceneObject::Find("ShopPanel(Clone)"), nullptr);
}

// A panel whose facade adds two templates of its bundle (one under a rect child, one plain under the root), and
// entries naming the panel itself, an absent asset and a sprite. The badge names the panel back: a ring.
constexpr const char* kMailPanel = R"({
  "name": "MailPanel",
  "transform": {"type": "RectTransform", "fields": {"size": "800,400"}},
  "components": [{"type": "UIFacade", "fields": {
      "uiName": "Mail",
      "uiAddPrefabElements.0.name": "badge", "uiAddPrefabElements.0.uiName": "Badge",
      "uiAddPrefabElements.0.type": "24", "uiAddPrefabElements.0.parent": "Content",
      "uiAddPrefabElements.0.prefab": "badge.template", "uiAddPrefabElements.0.activeSelf": "false",
      "uiAddPrefabElements.0.localPosition": "10,20,0", "uiAddPrefabElements.0.localScale": "2,2,1",
      "uiAddPrefabElements.0.particlePlayOnAwakeOverrideFalse": "true",
      "uiAddPrefabElements.1.name": "marker", "uiAddPrefabElements.1.uiName": "Marker",
      "uiAddPrefabElements.1.prefab": "marker.template", "uiAddPrefabElements.1.localPosition": "5,6,7",
      "uiAddPrefabElements.1.localEulerAngles": "0,90,0", "uiAddPrefabElements.1.activeSelf": "maybe",
      "uiAddPrefabElements.2.name": "self", "uiAddPrefabElements.2.prefab": "mailpanel.template",
      "uiAddPrefabElements.3.name": "absent", "uiAddPrefabElements.3.prefab": "nothing.template",
      "uiAddPrefabElements.4.name": "sprite", "uiAddPrefabElements.4.prefab": "icon.sprite",
      "uiAddPrefabElements.5.name": "lost", "uiAddPrefabElements.5.prefab": "marker.template",
      "uiAddPrefabElements.5.parent": "Nowhere"}}],
  "children": [
    {"name": "Header", "transform": {"type": "RectTransform"}},
    {"name": "Content", "transform": {"type": "RectTransform", "fields": {"size": "600,300"}},
     "children": [{"name": "First", "transform": {"type": "RectTransform"}}]}
  ]
})";
// Its own position (1, 1, 1) differs from the one in the panel's entry, so the test can tell which
// of the two wins. The facade entry "back" closes the ring to the panel, and the text sits on a
// child to test a lookup below the instance.
constexpr const char* kBadge = R"({
  "name": "Badge", "transform": {"type": "RectTransform", "fields": {"size": "40,40", "localPosition": "1,1,1"}},
  "components": [{"type": "UIFacade", "fields": {
      "uiAddPrefabElements.0.name": "back", "uiAddPrefabElements.0.prefab": "mailpanel.template"}}],
  "children": [{"name": "Count", "transform": {"type": "RectTransform"},
                "components": [{"type": "Text", "fields": {"text": "3"}}]}]
})";
// The transform names no type, so this is a plain one and not a RectTransform. Its position (9, 9,
// 9) is there to be replaced by the (5, 6, 7) of the panel's entry.
constexpr const char* kMarker = R"({"name": "Marker", "transform": {"fields": {"localPosition": "9,9,9"}}})";

TEST_F(UITemplateFieldsTest, APanelFromABundleAddsTheTemplatesItsFacadeNamesFromTheSameBundle) {
    Put("ui/Assets/UI/MailPanel.template.json", kMailPanel);
    Put("ui/Assets/UI/Badge.template.json", kBadge);
    Put("ui/Assets/UI/Marker.template.json", kMarker);
    // A real asset of the same bundle but of the wrong kind: it exists by name, yet it cannot
    // serve as a template.
    Put("ui/Assets/UI/Icon.sprite.json", R"({"width": 8, "height": 8})");
    auto bundle = Platform::AssetBundle::LoadFromFile(BuildBundles());
    ASSERT_TRUE(bundle);
    auto panelTemplate = bundle->LoadAsset<Platform::SceneObject>("mailpanel.template");
    ASSERT_TRUE(panelTemplate);
    // The panel itself and the badge's way back to it are refused while the panel is being built, so no
    // recursion; absent and wrong-kind names are refused too; each entry is still listed, without a template.
    for (const auto& [owner, asset] : {std::pair{"mailpanel.template", "mailpanel.template"},
                                       {"badge.template", "mailpanel.template"},
                                       {"mailpanel.template", "nothing.template"},
                                       {"mailpanel.template", "icon.sprite"}}) {
        // Builds the expected warning from the message pattern: {0} is the asset that holds the
        // entry, {1} the bundle and {2} the asset it asked for. Each mark is three characters
        // long, which is the count passed to replace.
        std::string text = Platform::AssetBundle::kUnresolvedAsset;
        for (const auto& [mark, value] : {std::pair{"{0}", owner}, {"{1}", "ui"}, {"{2}", asset}})
            text.replace(text.find(mark), 3, value);
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Warning, text)) << text;
    }
    // Bad values inside list entries are reported under their full dotted name and on the object
    // that owns the facade.
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error,
                                  "Bad field 'uiAddPrefabElements.1.activeSelf' = 'maybe' on 'MailPanel' skipped"));
    // This entry names a valid template, but its parent path matches no child of the panel. The
    // end of the test shows that it then gets no instance.
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error,
                                  "Bad field 'uiAddPrefabElements.5.parent' = 'Nowhere' on 'MailPanel' skipped"));
    // Compares pointers: asking the bundle for the badge returns the very object that the panel's
    // entry refers to, not a second copy.
    EXPECT_EQ(bundle->LoadAsset<Platform::SceneObject>("badge.template"),
              panelTemplate->GetComponent<UIFacade>()->GetAddPrefabElement("badge")->prefab)
        << "the bundle's own template object";
    EXPECT_EQ(panelTemplate->GetTransform()->Find("Content/Badge"), nullptr) << "a template adds nothing itself";

    // Making the copy is what adds the named templates below it; the line above showed that the
    // template itself has none.
    auto panel = Platform::Object::Instantiate(panelTemplate);
    panel->GetTransform()->SetParent(canvasObject->GetTransform(), false);
    auto facade = panel->GetComponent<UIFacade>();
    ASSERT_TRUE(facade);
    auto badge = facade->GetAddPrefabElementInstance("badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->GetName(), "Badge");
    EXPECT_EQ(badge->GetTransform()->GetParent(), panel->GetTransform()->Find("Content")) << "the copy's child";
    EXPECT_EQ(badge->GetTransform()->GetSiblingIndex(), 0) << "siblingIndex absent: 0, before First";
    // The entry turns the badge off, and the instance must still be found through the facade
    // although it is inactive.
    EXPECT_FALSE(badge->ActiveSelf());
    // The entry's position replaces the (1, 1, 1) of the badge template, and the scale of 2 below
    // likewise comes from the entry.
    EXPECT_EQ(RectOf(badge)->GetAnchoredPosition3D(), (Platform::Vector3{10, 20, 0}));
    EXPECT_EQ(badge->GetTransform()->GetLocalScale(), (Platform::Vector3{2, 2, 1}));
    EXPECT_EQ(RectOf(badge)->GetSize(), (Vector2{40, 40})) << "the template's own fields stay";
    EXPECT_TRUE(facade->GetAddPrefabElement("badge")->particlePlayOnAwakeOverrideFalse);
    // The number is compared by a cast, so the check follows the value written in the JSON.
    EXPECT_EQ(facade->GetAddPrefabElement("badge")->type, static_cast<ElementType>(24));
    // The Text sits on the child "Count" and not on the badge root, so the lookup has to search
    // below the instance. It must also work while the badge is inactive.
    auto count = facade->GetAddPrefabElementInstanceComponent<Platform::Text>("badge");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->GetText(), "3");

    // The marker entry has no type and no parent, so it also checks what absent fields lead to.
    auto marker = facade->GetAddPrefabElementInstance("marker");
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->GetTransform()->GetParent(), panel->GetTransform()) << "no parent path: the root";
    EXPECT_EQ(marker->GetTransform()->GetLocalPosition(), (Platform::Vector3{5, 6, 7})) << "a plain transform";
    EXPECT_EQ(marker->GetTransform()->GetLocalEulerAngles(), (Platform::Vector3{0, 90, 0}));
    EXPECT_TRUE(marker->ActiveSelf()) << "the bad value left the default";
    // These entries remain in the facade's list but have no instance: the panel itself, a name
    // that does not exist, a sprite, and a valid template with an unknown parent.
    for (const char* empty : {"self", "absent", "sprite", "lost"})
        EXPECT_EQ(facade->GetAddPrefabElementInstance(empty), nullptr) << empty;
}

} // namespace
} // namespace Vorex::Client::UI
