/*
 * Drives the drag controls with scripted pointer input, one engine frame per step, and checks what
 * the player would see and what the listeners receive. A DragImage shows an icon under the canvas
 * and raises its begin event. The DropImage below the pointer highlights its container and reports
 * its own index on release. The second fixture covers DragPreview, which has to tell a click from
 * the end of a drag and can switch the CanvasGroup on its object. Both fixtures collect event
 * names in a vector, so a single comparison checks order, count and absence of events.
 */
#include "client/ui/controls/DragImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/ui/tests/UITestSupport.h"
#include "platform/input/Input.h"
#include "platform/render/Sprite.h"
#include "platform/ui/CanvasGroup.h"

namespace Vorex::Client::UI {
namespace {

using Platform::Input;
using Platform::Vector2;

// A bag with one item at `item` and one slot at `slot`, both real raycast targets under the canvas.
class DragImageTest : public Testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        MakeCanvasRoot();
        auto itemObject = MakeRect("Item", canvasObject, Local(item));
        auto itemImage = itemObject->AddComponent<Platform::Image>();
        // The sprite's size matters: the drop test expects the dragged icon to be 64 by 48.
        itemImage->SetSprite(std::make_shared<Platform::Sprite>("sword", Vector2{64, 48}));
        drag = itemObject->AddComponent<DragImage>();
        // Differs from the slot's index 7, so a mixed-up index shows in the event text.
        drag->IndexID = 3;
        drag->_dragIcon = itemImage;
        drag->BeginDragEvent.AddListener([this](std::int32_t i) { Note("begin:" + std::to_string(i)); });

        auto slotObject = MakeRect("Slot", canvasObject, Local(slot));
        slotImage = slotObject->AddComponent<Platform::Image>();
        slotImage->SetColor(slotColor);
        drop = slotObject->AddComponent<DropImage>();
        drop->IndexID = 7;
        drop->containerImage = slotImage;
        drop->receivingImage = slotImage;
        drop->OnEnable(); // the editor sets the container before the slot is enabled
        drop->DropEvent.AddListener([this](std::int32_t i) { Note("drop:" + std::to_string(i)); });
    }
    void Note(std::string what) { events.push_back(std::move(what)); }

    // Press on the item, drag through empty space (the drag begins there) and onto the slot.
    void DragOntoSlot() {
        // Each step gets its own frame, so the press, the start of the drag and the entry into the
        // slot are handled one after another.
        Input::PointerDown(item);
        Frame();
        Input::PointerMove(empty);
        Frame();
        Input::PointerMove(slot);
        Frame();
    }

    std::shared_ptr<DragImage> drag;
    std::shared_ptr<DropImage> drop;
    std::shared_ptr<Platform::Image> slotImage;
    std::vector<std::string> events;
    // The green of 0.3 is what the tests compare after a drop to see that the highlight is gone.
    const Platform::Color slotColor{0.2f, 0.3f, 0.4f, 1};
    const Vector2 item{300, 300};
    const Vector2 empty{600, 300};
    const Vector2 slot{900, 300};
};

TEST_F(DragImageTest, ADropOnASlotReportsItsIndexAndRestoresItsColour) {
    DragOntoSlot();
    ASSERT_TRUE(drag->m_DraggingIcon);
    auto icon = RectOf(drag->m_DraggingIcon);
    // The icon hangs directly under the canvas root, not under the item it was dragged from.
    EXPECT_EQ(icon->GetParent(), canvasObject->GetTransform());
    EXPECT_EQ(icon->GetSize(), (Vector2{64, 48}));
    EXPECT_EQ(icon->GetPosition().x, slot.x);
    EXPECT_EQ(icon->GetPosition().y, slot.y);
    EXPECT_EQ(DragImage::DragIcon(), drag->_dragIcon);
    EXPECT_EQ(slotImage->GetColor().g, drop->highlightColor.g); // the icon does not hide the slot

    Input::PointerUp(slot);
    Frame();
    // The numbers are the IndexID of the item (3) and of the slot (7), and the begin event comes
    // before the drop event.
    EXPECT_EQ(events, (std::vector<std::string>{"begin:3", "drop:7"}));
    EXPECT_EQ(slotImage->GetColor().g, slotColor.g);
    EXPECT_FALSE(drag->m_DraggingIcon);
    // The icon field is already empty after the release frame. The icon object is looked up by
    // name one frame later, which leaves time for its removal from the canvas.
    Frame();
    EXPECT_FALSE(canvasObject->GetTransform()->Find(DragImage::kIconName));
}

TEST_F(DragImageTest, WithoutAReceivingImageADropOnlyRestoresTheColour) {
    // containerImage stays set, so the highlight has something to restore while the drop has no
    // image to receive it.
    drop->receivingImage.reset();
    DragOntoSlot();
    Input::PointerUp(slot);
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"begin:3"}));
    EXPECT_EQ(slotImage->GetColor().g, slotColor.g);
}

TEST_F(DragImageTest, NoCanvasAboveOrNoIconStartsNoDrag) {
    Platform::PointerEventData data;
    data.position = item;
    // With a null parent this object has no canvas above it. The next line gives it a valid icon,
    // so the absent canvas is the one reason left for refusing the drag.
    auto loose = MakeRect("Loose", nullptr)->AddComponent<DragImage>();
    loose->_dragIcon = drag->_dragIcon;
    // The opposite case: this object sits under the canvas but loses its icon. The reset must come
    // after the copy to the loose object, or both would lack one.
    drag->_dragIcon.reset();
    for (const auto& d : {loose, drag}) {
        // The item also keeps its listener from SetUp, so an empty event list shows that neither
        // listener was called.
        d->BeginDragEvent.AddListener([this](std::int32_t) { Note("begin"); });
        // Called directly, because an object outside the canvas could not be reached by scripted
        // pointer input.
        d->OnBeginDrag(data);
        EXPECT_FALSE(d->m_DraggingIcon);
    }
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(DragImage::DragIcon());
}

class DragPreviewTest : public Testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        MakeCanvasRoot();
        auto o = MakeRect("Preview", canvasObject, Local(at));
        o->AddComponent<Platform::Image>();
        preview = o->AddComponent<DragPreview>();
        preview->onClick().AddListener([this](Platform::PointerEventData&) { events.push_back("click"); });
        preview->onEndDrag().AddListener([this](Platform::PointerEventData&) { events.push_back("end"); });
    }
    std::shared_ptr<DragPreview> preview;
    std::vector<std::string> events;
    const Vector2 at{400, 400};
};

TEST_F(DragPreviewTest, ADragIsNoClickAndClicksCountAgainOnceTheFrameIsOver) {
    Input::PointerDown(at);
    Frame();
    // A move of 30 units while pressed is enough to become a drag here, which turns allowClick
    // off.
    Input::PointerMove({at.x + 30, at.y});
    Frame();
    EXPECT_FALSE(preview->allowClick);
    Input::PointerUp({at.x + 30, at.y});
    Frame();
    Platform::PointerEventData sameFrameClick;
    // Stands in for a click delivered right after the drag ended. allowClick is still false at
    // this point, so the list keeps just the end event.
    preview->OnPointerClick(sameFrameClick);
    EXPECT_EQ(events, (std::vector<std::string>{"end"}));
    // The wait of one frame ends after that frame's behaviours have run.
    Frame();
    EXPECT_TRUE(preview->allowClick);
    Input::Click(at);
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"end", "click"}));
}

TEST_F(DragPreviewTest, SetBlocksRaycastsSwitchesTheGroupOfItsObject) {
    preview->OnSetBlocksRaycasts(false); // no group yet: nothing happens
    // The group is added after the first call found none, so the preview must be able to pick up a
    // group that arrives late.
    auto group = preview->GetSceneObject()->AddComponent<Platform::CanvasGroup>();
    preview->OnSetBlocksRaycasts(false);
    EXPECT_FALSE(group->BlocksRaycasts());
    // With blocking switched off the same click passes through the preview. Switching it back on
    // below proves that the group, not the position, made the difference.
    Input::Click(at);
    Frame();
    EXPECT_TRUE(events.empty());
    preview->OnSetBlocksRaycasts(true);
    Input::Click(at);
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"click"}));
}

} // namespace
} // namespace Vorex::Client::UI
