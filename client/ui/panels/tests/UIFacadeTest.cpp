/*
 * Checks how a panel's facade finds its widgets by name and creates its extra prefabs, along with
 * two small named lists and a nested template. MakeTemplate builds an inactive panel whose entries
 * the tests extend before the facade is first used. That order matters: the first lookup builds an
 * index of the entries, and later additions do not enter it. Prefab entries take another path:
 * activating a copy of the panel instantiates them, and each entry keeps its instance, which
 * guards against making it twice.
 */
#include <gtest/gtest.h>

#include "client/ui/panels/NestPrefab.h"
#include "client/ui/panels/UIFacade.h"
#include "client/ui/panels/UIObjectList.h"
#include "client/ui/tests/UITestSupport.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/render/Sprite.h"

namespace Vorex::Client::UI {
namespace {

using Framework::UI::UIAddPrefabElement;
using Framework::UI::UIElement;
using Platform::SceneObject;

// Holds one panel template and its parts. A test calls MakeTemplate itself, since the last test
// needs no panel.
class UIFacadeTest : public Testing::UITest {
protected:
    static UIElement Element(std::string name, std::shared_ptr<Platform::Object> reference) {
        UIElement e;
        e.name = std::move(name);
        e.reference = std::move(reference);
        return e;
    }

    // A panel template: Panel (facade) > Title (Text), Icon (Image), Slot; not active, so nothing runs on it.
    void MakeTemplate() {
        panel = MakeRect("Panel", nullptr);
        // Deactivated before the facade is added, so the component does not awaken and a test can
        // still fill in its lists.
        panel->SetActive(false);
        title = MakeRect("Title", panel)->AddComponent<Platform::Text>();
        icon = MakeRect("Icon", panel)->AddComponent<Platform::Image>();
        slot = MakeRect("Slot", panel);
        facade = panel->AddComponent<UIFacade>();
        facade->uiElements->push_back(Element("title", title));
        facade->uiElements->push_back(Element("icon", icon));
    }

    std::shared_ptr<SceneObject> panel;
    std::shared_ptr<SceneObject> slot;
    std::shared_ptr<Platform::Text> title;
    std::shared_ptr<Platform::Image> icon;
    std::shared_ptr<UIFacade> facade;
};

TEST_F(UIFacadeTest, LookupsByExactNameWithTheLastDuplicateWinning) {
    MakeTemplate();
    auto other = MakeRect("Other", panel)->AddComponent<Platform::Text>();
    // A second entry under a name already in use. It is pushed before the first lookup, because
    // the index takes in the entries at that moment.
    facade->uiElements->push_back(Element("title", other));
    auto sprite = std::make_shared<Platform::Sprite>("coin");
    facade->uiElements->push_back(Element("sprite", sprite));
    UIElement withPaths = Element("paths", icon);
    // Prefab paths follow the same rule inside one entry: big occurs twice and the later ui/bigger
    // is returned. The second field of a path is the one handed out.
    withPaths.prefabPaths = {{"big", "ui/big", "Assets/ui/big"}, {"big", "ui/bigger", ""}, {"small", "ui/s", ""}};
    facade->uiElements->push_back(withPaths);

    // This first lookup builds the index that the calls below share.
    EXPECT_EQ(facade->GetReferenceComponentByType<Platform::Text>("title"), other) << "the later entry wins";
    EXPECT_EQ(facade->GetReferenceComponentByType<Platform::Text>("Title"), nullptr) << "case matters";
    EXPECT_EQ(facade->GetReferenceComponentByType<Platform::Text>("missing"), nullptr);
    // The entry refers to an Image, but another type may be asked for: the lookup then goes
    // through the referenced component's object.
    EXPECT_EQ(facade->GetReferenceComponentByType<Platform::RectTransform>("icon"), RectOf(icon->GetSceneObject()))
        << "a sibling component of the referenced one";
    EXPECT_EQ(facade->GetReferenceComponentByType<Platform::Text>("icon"), nullptr) << "the object has no text";
    EXPECT_EQ(facade->GetReferenceGameObject("icon"), icon->GetSceneObject());
    EXPECT_EQ(facade->GetReferenceComponentByType<Platform::Sprite>("sprite"), sprite) << "already of the type";
    // A sprite belongs to no scene object, so there is no object to return even though the name is
    // known.
    EXPECT_EQ(facade->GetReferenceGameObject("sprite"), nullptr) << "not a component";
    EXPECT_EQ(facade->GetReferencePrefabPathByName("paths", "big"), "ui/bigger");
    EXPECT_EQ(facade->GetReferencePrefabPathByName("paths", "small"), "ui/s");
    // A missing path and a missing element both answer nullopt, so a caller cannot tell the two
    // apart.
    EXPECT_EQ(facade->GetReferencePrefabPathByName("paths", "none"), std::nullopt);
    EXPECT_EQ(facade->GetReferencePrefabPathByName("nope", "big"), std::nullopt);

    // The entry is complete and its icon is alive; it is missed only because the index already
    // exists.
    facade->uiElements->push_back(Element("late", icon));
    EXPECT_EQ(facade->GetReferenceGameObject("late"), nullptr) << "entries added after the index are not seen";
}

TEST_F(UIFacadeTest, DestroyedReferencesAndADestroyedFacadeAnswerNone) {
    MakeTemplate();
    // Looks the title up once while it is alive, so the checks below meet an index that still
    // holds the destroyed text.
    ASSERT_EQ(facade->GetReferenceComponentByType<Platform::Text>("title"), title);
    Platform::Object::DestroyImmediate(title->GetSceneObject());
    EXPECT_EQ(facade->GetReferenceComponentByType<Platform::Text>("title"), nullptr);
    // The sibling route must fail as well: the text's whole object is gone, not just the
    // component.
    EXPECT_EQ(facade->GetReferenceComponentByType<Platform::RectTransform>("title"), nullptr);
    EXPECT_EQ(facade->GetReferenceGameObject("title"), nullptr);

    panel->SetActive(true); // awoken, so its destruction runs OnDestroy
    Platform::Object::DestroyImmediate(facade);
    // The lists are released on destruction, and lookups on the remaining facade object must cope
    // with that. The icon itself is still alive, so the empty answers come from the facade's
    // state.
    EXPECT_FALSE(facade->uiElements.has_value());
    EXPECT_FALSE(facade->uiAtlasElements.has_value());
    EXPECT_EQ(facade->GetReferenceComponentByType<Platform::Image>("icon"), nullptr);
    EXPECT_EQ(facade->GetReferenceGameObject("icon"), nullptr);
    EXPECT_EQ(facade->GetReferencePrefabPathByName("icon", "x"), std::nullopt);
}

TEST_F(UIFacadeTest, InstantiatedPanelsReferTheirOwnWidgetsAndAddTheirTemplates) {
    MakeTemplate();
    // The prefabs are inactive, so nothing on them runs while they serve as templates.
    auto rectItem = MakeRect("RectItem", nullptr);
    rectItem->SetActive(false);
    auto plainItem = SceneObject::Create("PlainItem");
    plainItem->SetActive(false);
    auto effects = SceneObject::Create("Effects");
    effects->SetActive(false);
    auto burst = effects->AddComponent<Platform::ParticleSystem>();
    // Non-zero counts, 12 here and 5 on the inner system, so that the zeros checked on the
    // instances mean the particles were really cleared.
    burst->SetParticleCount(12);
    auto inner = SceneObject::Create("Inner");
    inner->GetTransform()->SetParent(effects->GetTransform(), false);
    // The inner system is inactive in its own right, so it is reached only by a search that
    // includes inactive children.
    inner->SetActive(false);
    inner->AddComponent<Platform::ParticleSystem>()->SetParticleCount(5);

    // Builds an entry whose instance name differs from its lookup name: rect is looked up as rect,
    // but the object is called rectMade. The rotation and scale are not the neutral values, so a
    // skipped assignment would show.
    auto entry = [&](std::string name, std::shared_ptr<SceneObject> prefab, std::shared_ptr<Platform::Transform> parent,
                     Platform::Vector3 position) {
        UIAddPrefabElement e;
        e.name = name;
        e.uiName = name + "Made";
        e.prefab = std::move(prefab);
        e.parent = std::move(parent);
        e.localPosition = position;
        e.localEulerAngles = {0, 0, 90};
        e.localScale = {2, 2, 1};
        return e;
    };
    facade->uiAddPrefabElements->push_back(entry("rect", rectItem, slot->GetTransform(), {5, 6, 7}));
    facade->uiAddPrefabElements->push_back(entry("plain", plainItem, slot->GetTransform(), {1, 2, 3}));
    // back() is still the plain entry here, so these two settings must come before the next push.
    // Index 0 moves it ahead of the rect instance, which is made earlier under the same slot.
    facade->uiAddPrefabElements->back().siblingIndex = 0;
    facade->uiAddPrefabElements->back().activeSelf = false;
    facade->uiAddPrefabElements->push_back(entry("fx", effects, panel->GetTransform(), {}));
    facade->uiAddPrefabElements->back().particlePlayOnAwakeOverrideFalse = true;
    // The next two entries each lack one required part. They must be skipped without stopping the
    // others or losing their place in the list.
    facade->uiAddPrefabElements->push_back(entry("noPrefab", nullptr, slot->GetTransform(), {}));
    facade->uiAddPrefabElements->push_back(entry("noParent", rectItem, nullptr, {}));

    // Instantiating redirects references inside the panel to the copied widgets and slot, so the
    // instances end up under the copy and the template stays untouched.
    auto copy = Platform::Object::Instantiate(panel);
    copy->SetActive(true); // creation: Awake runs TryAddPrefabElements
    auto made = copy->GetComponent<UIFacade>();
    ASSERT_NE(made, nullptr);
    auto copyTitle = made->GetReferenceComponentByType<Platform::Text>("title");
    ASSERT_NE(copyTitle, nullptr);
    EXPECT_NE(copyTitle, title) << "references point into the copy";
    EXPECT_TRUE(copyTitle->GetTransform()->IsChildOf(*copy->GetTransform()));

    auto copySlot = copy->GetTransform()->Find("Slot");
    auto rectInstance = made->GetAddPrefabElementInstance("rect");
    ASSERT_NE(rectInstance, nullptr);
    EXPECT_EQ(rectInstance->GetName(), "rectMade");
    EXPECT_EQ(rectInstance->GetTransform()->GetParent(), copySlot);
    // A prefab with a RectTransform gets the authored position as its anchored position; a plain
    // transform, checked below, gets it as its local position.
    EXPECT_EQ(RectOf(rectInstance)->GetAnchoredPosition3D(), (Platform::Vector3{5, 6, 7}));
    EXPECT_EQ(rectInstance->GetTransform()->GetLocalEulerAngles(), (Platform::Vector3{0, 0, 90}));
    EXPECT_EQ(rectInstance->GetTransform()->GetLocalScale(), (Platform::Vector3{2, 2, 1}));
    auto plainInstance = made->GetAddPrefabElementInstance("plain");
    ASSERT_NE(plainInstance, nullptr);
    EXPECT_EQ(plainInstance->GetTransform()->GetLocalPosition(), (Platform::Vector3{1, 2, 3}));
    EXPECT_EQ(plainInstance->GetTransform()->GetSiblingIndex(), 0);
    EXPECT_FALSE(plainInstance->ActiveSelf());
    EXPECT_EQ(made->GetAddPrefabElementInstance("noPrefab"), nullptr);
    EXPECT_EQ(made->GetAddPrefabElementInstance("noParent"), nullptr);
    // The entry is still found although it has no instance, which separates a skipped entry from
    // an unknown name, where the entry itself is null.
    EXPECT_EQ(made->GetAddPrefabElement("noParent")->name, "noParent");
    EXPECT_EQ(made->GetAddPrefabElement("unknown"), nullptr);
    EXPECT_EQ(facade->GetAddPrefabElementInstance("rect"), nullptr) << "the template made nothing";

    // The argument includes inactive objects, so the inner system is covered too. The override has
    // to reach the whole instance and not just its top object.
    auto systems = made->GetAddPrefabElementInstance("fx")->GetComponentsInChildren<Platform::ParticleSystem>(true);
    ASSERT_EQ(systems.size(), 2u);
    for (auto& s : systems) {
        EXPECT_FALSE(s->PlayOnAwake());
        EXPECT_FALSE(s->IsPlaying());
        EXPECT_EQ(s->ParticleCount(), 0);
    }
    // With two systems in the instance, the one on its top object is returned.
    EXPECT_EQ(made->GetAddPrefabElementInstanceComponent<Platform::ParticleSystem>("fx"), systems[0]);

    int children = copySlot->ChildCount();
    made->TryAddPrefabElements();
    EXPECT_EQ(copySlot->ChildCount(), children) << "a second call creates nothing new";
    // Clears the entry's link but does not destroy the old instance, which stays under the slot;
    // hence the count grows by one instead of staying equal.
    made->GetAddPrefabElement("rect")->instance.reset();
    made->TryAddPrefabElements();
    EXPECT_EQ(copySlot->ChildCount(), children + 1) << "a cleared entry is made again";
}

TEST_F(UIFacadeTest, PanelIsTheNormalLayerOnly) {
    MakeTemplate();
    for (auto [layer, isPanel] : {std::pair{UIGroupLayer::BaseLayer, false}, std::pair{UIGroupLayer::NormalLayer, true},
                                  std::pair{UIGroupLayer::TopLayer, false}}) {
        // Changed on one facade between calls: the answer must follow the current layer and not
        // one remembered earlier.
        facade->groupLayer = layer;
        EXPECT_EQ(facade->panel(), isPanel) << static_cast<int>(layer);
    }
}

TEST_F(UIFacadeTest, NamedListsAndNestedTemplates) {
    auto holder = MakeRect("Holder", nullptr);
    // Inactive while the lists and the nested template are assigned; activation further down is
    // what creates the nested copy.
    holder->SetActive(false);
    auto objects = holder->AddComponent<Framework::UI::UIObjectList>();
    auto a = std::make_shared<Platform::Sprite>("a");
    auto b = std::make_shared<Platform::Sprite>("b");
    // The name x occurs twice, and as in the facade the later object, b, is the one returned.
    objects->List = {{"x", a}, {"x", b}, {"y", a}};
    auto sprites = holder->AddComponent<Framework::UI::UISpriteList>();
    sprites->List = {{"s", a}};
    auto nestedTemplate = MakeRect("Nested", nullptr);
    nestedTemplate->SetActive(false);
    // An offset that must not carry over: the nested copy has to sit at zero under its holder.
    nestedTemplate->GetTransform()->SetLocalPosition({9, 9, 9});
    auto nest = holder->AddComponent<NestPrefab>();
    nest->nestPrefab = nestedTemplate;
    holder->SetActive(true);
    EXPECT_EQ(objects->GetObject("x"), b);
    EXPECT_EQ(objects->GetObject("y"), a);
    EXPECT_EQ(objects->GetObject("z"), nullptr);
    EXPECT_EQ(sprites->GetSprite("s"), a);
    // Names match by exact case here too, so S does not find s.
    EXPECT_EQ(sprites->GetSprite("S"), nullptr);
    ASSERT_NE(nest->instantiateGameObject, nullptr);
    EXPECT_EQ(nest->instantiateGameObject->GetTransform()->GetParent(), holder->GetTransform());
    EXPECT_EQ(nest->instantiateGameObject->GetTransform()->GetLocalPosition(), Platform::Vector3::Zero());
}

} // namespace
} // namespace Vorex::Client::UI
