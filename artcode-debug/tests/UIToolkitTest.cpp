// The debug window's UI parts: the recycled list keeps objects for the visible rows only, the channel mask clicks,
// the range slider's limits and handles (equal limits included), and skins applied again when they change.
#include <gtest/gtest.h>

#include <memory>

#include "artcode-debug/shader-debug/ShaderDebug.h"
#include "artcode-debug/tests/EngineFixture.h"
#include "artcode-debug/ui/MinMaxSlider.h"
#include "artcode-debug/ui/RecycledListView.h"
#include "artcode-debug/ui/RuntimeFields.h"
#include "artcode-debug/ui/TAUtils.h"
#include "artcode-debug/ui/UISkin.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace ArtCode::TATools {
namespace {

using UIToolkitTest = Testing::EngineFixture;

// Rows of a fixed height; counts what it was asked.
class CountingAdapter : public IListViewAdapter {
public:
    // With rows 30 high this makes a content height of 300000. A test may change it, but the list
    // takes the new count in at UpdateList.
    int count = 10000;
    // Counts row objects really made, while filled counts each time content is put into a row.
    // Reuse shows as filled growing without created.
    int created = 0;
    int filled = 0;
    std::vector<int> clicked;
    int Count() const override { return count; }
    float ItemHeight() const override { return 30; }
    // The row hangs under the transform the list passes in, and the list works with the returned
    // component.
    std::shared_ptr<RecycledListItem> CreateItem(const std::shared_ptr<Platform::RectTransform>& parent) override {
        ++created;
        auto object = Platform::SceneObject::Create<Platform::RectTransform>("row");
        object->GetTransform()->SetParent(parent);
        return object->AddComponent<RecycledListItem>();
    }
    void SetItemContent(RecycledListItem&) override { ++filled; }
    // Position is read at the click, so a reused item reports the row it stands for now.
    void OnItemClicked(RecycledListItem& item) override { clicked.push_back(item.Position); }
};

// Builds a list whose own object is the viewport, with the content as its child. Both transforms
// and the adapter are set before the first UpdateList, which needs them to place rows. The adapter
// goes in as a plain pointer: the test keeps owning it, and it must exist whenever the list uses
// it.
std::shared_ptr<RecycledListView> MakeList(CountingAdapter& adapter, float viewportHeight) {
    auto object = Platform::SceneObject::Create<Platform::RectTransform>("list");
    auto list = object->AddComponent<RecycledListView>();
    list->viewportTransform = std::dynamic_pointer_cast<Platform::RectTransform>(object->GetTransform());
    list->viewportTransform->SetSize({200, viewportHeight});
    auto content = Platform::SceneObject::Create<Platform::RectTransform>("content");
    content->GetTransform()->SetParent(object->GetTransform());
    list->contentTransform = std::dynamic_pointer_cast<Platform::RectTransform>(content->GetTransform());
    list->SetAdapter(&adapter);
    list->UpdateList(true);
    return list;
}

TEST_F(UIToolkitTest, TenThousandRowsKeepOnlyTheVisibleRowsAndPooledSpares) {
    CountingAdapter adapter;
    auto list = MakeList(adapter, 300);
    EXPECT_EQ(list->contentTransform->GetSize().y, 300000);
    EXPECT_EQ(list->CurrentTopIndex(), 0);
    // The viewport ends at 300, exactly where row 10 starts. One pixel more gives 301 / 30, which
    // falls in row 10, so rows 0 to 10 make 11 items.
    EXPECT_EQ(list->CurrentBottomIndex(), 10); // the 1-pixel margin reaches row 10
    EXPECT_EQ(list->LiveItemCount(), 11u);
    const int made = adapter.created;

    // A step of 97 passes more than three rows, so each move drops rows at the top and needs new
    // ones at the bottom.
    for (float position = 0; position < 300000; position += 97)
        list->SetScrollPosition(position);
    // With the margin at both ends the window is 302 high and can touch at most 12 rows.
    EXPECT_LE(list->LiveItemCount(), 12u);
    EXPECT_LE(static_cast<std::size_t>(adapter.created), 13u); // every other row reused a pooled one
    EXPECT_LE(list->LiveItemCount() + list->PooledItemCount(), static_cast<std::size_t>(adapter.created));
    // The last scroll position, 299924, lies past 299700, where the final full screen begins. The
    // bottom index still stops at the last row.
    EXPECT_EQ(list->CurrentBottomIndex(), 9999);
    EXPECT_GE(adapter.created, made);

    // The top is (450 - 1) / 30, in row 14, and the bottom (450 + 300 + 1) / 30, in row 25.
    list->SetScrollPosition(450); // rows 14 to 25
    ASSERT_NE(list->ItemAt(15), nullptr);
    EXPECT_EQ(list->ItemAt(15)->Position, 15);
    // A row outside the visible span has no item, so callers must expect null.
    EXPECT_EQ(list->ItemAt(3), nullptr);
    list->ItemAt(15)->OnClick();
    EXPECT_EQ(adapter.clicked, std::vector<int>{15});

    // The viewport grows: the next frame shows more rows; a steady frame fills nothing.
    list->viewportTransform->SetSize({200, 600});
    list->Update();
    // (450 + 600 + 1) / 30 falls in row 35.
    EXPECT_EQ(list->CurrentBottomIndex(), 35);
    const int filled = adapter.filled;
    list->Update();
    EXPECT_EQ(adapter.filled, filled);

    adapter.count = 0;
    list->UpdateList(true);
    // An empty list has no top row, marked by -1; its items leave the live set, and the content
    // keeps a height of 1 instead of 0.
    EXPECT_EQ(list->CurrentTopIndex(), -1);
    EXPECT_EQ(list->LiveItemCount(), 0u);
    EXPECT_EQ(list->contentTransform->GetSize().y, 1);
}

TEST_F(UIToolkitTest, SmallScrollsBothWaysKeepEveryVisibleRowOnItsItem) {
    CountingAdapter adapter;
    auto list = MakeList(adapter, 300);
    // A failed ASSERT leaves only this lambda, so the scroll loops carry on with the next
    // position. The message names the position at which a row went wrong.
    auto check = [&](float position) {
        for (int i = list->CurrentTopIndex(); i <= list->CurrentBottomIndex(); ++i) {
            auto* item = list->ItemAt(i);
            ASSERT_NE(item, nullptr) << position << " row " << i;
            EXPECT_EQ(item->Position, i) << position;
            // Rows run downwards from the top of the content, so row i sits at y = -30 * i.
            EXPECT_EQ(item->Rect()->GetAnchoredPosition().y, -30.0f * static_cast<float>(i)) << position;
        }
    };
    // Steps of 11 down and 13 up are shorter than a row. Most rows therefore stay visible between
    // two positions and must keep their item, while the edges gain or lose a row at a time.
    for (float p = 0; p <= 3000; p += 11) {
        list->SetScrollPosition(p);
        check(p);
    }
    for (float p = 3000; p >= 0; p -= 13) {
        list->SetScrollPosition(p);
        check(p);
    }
    // Live and pooled items together never exceed the 12 rows that can be touched at once, so
    // scrolling back makes no extra ones.
    EXPECT_LE(list->LiveItemCount() + list->PooledItemCount(), 12u);
}

TEST_F(UIToolkitTest, ChannelMaskClicksAddOrRemoveTheirBits) {
    auto field = Platform::SceneObject::Create("rgba")->AddComponent<RGBAField>();
    // Each row holds the mask before, the clicked bits and the mask after. If all clicked bits are
    // set they are removed, as 3 with 1 gives 2. If any is lacking they are all added, as 3 with
    // 15 gives 15.
    const struct {
        int from;
        int bits;
        int to;
    } rows[] = {{0, 1, 1}, {0, 15, 15}, {15, 15, 0}, {3, 15, 15}, {3, 1, 2}, {8, 8, 0}};
    for (const auto& r : rows) {
        field->SetMask(r.from);
        field->Click(r.bits);
        EXPECT_EQ(field->Mask(), r.to) << r.from << " + " << r.bits;
        // A click also passes the new mask on to ShaderDebug, which keeps it outside the field.
        EXPECT_EQ(ShaderDebug::GetRGBAMask(), r.to);
    }
    field->SetMask(3);
    EXPECT_EQ(field->ButtonColor(1), field->downColor);
    // Mask 3 holds only part of the bits in 15, so that button shows a grey between on and off.
    EXPECT_EQ(field->ButtonColor(15), (Platform::Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(UIToolkitTest, SliderPlacesHandlesOnTheLimitsWithoutClampingTheValues) {
    auto slider = Platform::SceneObject::Create("slider")->AddComponent<MinMaxSlider>();
    std::vector<std::pair<float, float>> reported;
    slider->onValueChanged.Add([&](float a, float b) { reported.emplace_back(a, b); });
    // The last argument decides whether listeners are told. With false the values change silently.
    slider->SetValues(0.25f, 0.75f, 0, 1, false);
    EXPECT_FLOAT_EQ(slider->MinHandleFraction(), 0.25f);
    EXPECT_TRUE(reported.empty());

    slider->SetValues(0.25f, 0.75f, -20, 20, true); // wider limits: the same values, handles near the middle
    // (0.25 + 20) / 40 = 0.50625. The call reports even though the pair itself is unchanged.
    EXPECT_FLOAT_EQ(slider->MinHandleFraction(), 20.25f / 40);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (std::pair<float, float>{0.25f, 0.75f}));

    // Unclamped, the fractions would be -5 / 10 = -0.5 and 50 / 10 = 5. Only the handle positions
    // are held to 0 and 1, so wider limits later can show the true values again.
    slider->SetValues(-5, 50, 0, 10, true); // narrower than the values: handles at the ends, values kept
    EXPECT_EQ(slider->MinHandleFraction(), 0);
    EXPECT_EQ(slider->MaxHandleFraction(), 1);
    EXPECT_EQ(slider->Values().minValue, -5);
    EXPECT_EQ(slider->Values().maxValue, 50);

    // Limits of 2 and 2 leave a length of zero, which has to be caught before the fraction is
    // worked out.
    slider->SetValues(3, 4, 2, 2, true); // no track: both handles at its start, nothing divided by zero
    EXPECT_EQ(slider->MinHandleFraction(), 0);
    EXPECT_EQ(slider->MaxHandleFraction(), 0);

    slider->wholeNumbers = true;
    // Whole numbers apply to the limits as well as the values: 0.5 becomes 0 and 10.4 becomes 10.
    slider->SetValues(2.5f, 3.5f, 0.5f, 10.4f, false);
    EXPECT_EQ(slider->Values().minValue, 2); // ties to even
    EXPECT_EQ(slider->Values().maxValue, 4);
    EXPECT_EQ(slider->Values().minLimit, 0);
    EXPECT_EQ(slider->Values().maxLimit, 10);
}

TEST_F(UIToolkitTest, SliderDragsMoveOneHandleOrTheRange) {
    auto slider = Platform::SceneObject::Create("slider")->AddComponent<MinMaxSlider>();
    slider->SetValues(2, 6, 0, 10, false);
    int moves = 0;
    slider->onValueChanged.Add([&](float, float) { ++moves; });
    // The drag starts on the lower handle, 2 / 10 = 0.2. Moving to 0.4 of a track 10 long puts the
    // minimum at 4 and leaves the maximum at 6.
    slider->BeginDrag(MinMaxSlider::DragState::Min, 0.2f);
    slider->Drag(0.4f);
    EXPECT_FLOAT_EQ(slider->Values().minValue, 4);
    // The range is now 4 to 6. A move of 0.4 of the track is 4 units, which gives 8 to 10, so the
    // width of 2 is kept.
    slider->BeginDrag(MinMaxSlider::DragState::Both, 0.5f);
    slider->Drag(0.9f); // the range stops at the end of the track
    EXPECT_FLOAT_EQ(slider->Values().maxValue, 10);
    EXPECT_FLOAT_EQ(slider->Values().minValue, 8);
    // One report for each Drag; BeginDrag only takes hold and reports nothing.
    EXPECT_EQ(moves, 2);
}

TEST_F(UIToolkitTest, RangeFieldReportsTheCurrentPairAgainOnNewLimits) {
    auto object = Platform::SceneObject::Create("range");
    auto field = object->AddComponent<MinMaxSliderField>();
    field->minMaxSlider = object->AddComponent<MinMaxSlider>();
    std::vector<std::pair<float, float>> heard;
    field->Init([&](float a, float b) { heard.emplace_back(a, b); });
    field->SetValue(0.2f, 0.8f);
    // Setting the pair from code is silent, so a caller does not hear its own value back.
    EXPECT_TRUE(heard.empty());
    // New limits do report, with the pair as it was: 0.2 and 0.8 lie inside -20 to 20 and are not
    // rescaled to the longer track.
    field->SetLimite(-20, 20);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (std::pair<float, float>{0.2f, 0.8f}));
    EXPECT_EQ(field->minMaxSlider->Values().minLimit, -20);
}

// A window that counts its skin refreshes.
class CountingWindow : public SkinnedWindow {
public:
    int refreshed = 0;
    void RefreshSkin() override { ++refreshed; }
};

TEST_F(UIToolkitTest, SkinChangesReachWindowsNextFrameAndFieldsWhenSetAgain) {
    auto skin = std::make_shared<UISkin>();
    auto object = Platform::SceneObject::Create("window");
    auto window = object->AddComponent<CountingWindow>();
    window->SetSkin(skin);
    // SetSkin may refresh by itself, so the count after it is the baseline, and the checks below
    // look only at what Update adds.
    const int first = window->refreshed;
    window->Update();
    EXPECT_EQ(window->refreshed, first); // nothing changed
    const auto before = skin->Version();
    // Changing the skin alters its version but does not call the window; the window notices at its
    // next Update.
    skin->SetTextColor({1, 0, 0, 1});
    EXPECT_NE(skin->Version(), before);
    window->Update();
    EXPECT_EQ(window->refreshed, first + 1);

    auto field = object->AddComponent<TextLayout>();
    field->variableNameText = object->AddComponent<Platform::Text>();
    // The text component has to be in place first, since SetSkin writes the skin's colour into it.
    field->SetSkin(skin);
    EXPECT_EQ(field->variableNameText->GetColor(), (Platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(field->layoutHeight, 30);
    // The field is not updated by this change alone. It takes the new colour when SetSkin is
    // called again, and that must work although the pointer is the same.
    skin->SetTextColor({0, 1, 0, 1});
    field->SetSkin(skin); // the same object with a new version
    EXPECT_EQ(field->variableNameText->GetColor(), (Platform::Color{0, 1, 0, 1}));
}

TEST_F(UIToolkitTest, EnumFieldSetsTheBoundValueThenCallsOnchange) {
    auto field = Platform::SceneObject::Create("enum")->AddComponent<EnumField>();
    int bound = -1;
    std::vector<int> order;
    // The setter records 0 and Onchange records the index plus 10, so the vector shows which ran
    // first as well as what Onchange received.
    field->setter = [&](int v) {
        bound = v;
        order.push_back(0);
    };
    field->Onchange = [&](int i) { order.push_back(i + 10); };
    // The values and labels pair up by position, and the last argument is the current value, which
    // picks option 1.
    field->Bind({0, 1}, {"普通", "伪色卡"}, 1);
    EXPECT_EQ(field->SelectedOption(), 1);
    field->Choose(0);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(order, (std::vector<int>{0, 10}));
    // Index 5 is outside the two options, so neither the setter nor Onchange runs and the record
    // stays at two entries.
    field->Choose(5); // no such option
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(UIToolkitTest, LooseHelpersSplitPathsCastValuesAndSortByKeys) {
    // The separator is the semicolon. Parts are trimmed and empty ones dropped, so text of only
    // spaces and separators gives an empty list.
    EXPECT_EQ(TAFile::SeperatePathByComma("  a ;  ; b  "), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(TAFile::SeperatePathByComma(" ; ").empty());
    // A single number fills all four components. Text that is not a number gives ones, a Vector3
    // gets 0 as its fourth component, and an empty value gives zeros.
    EXPECT_EQ(TAType::CastToFloat4(std::any(2)), (Platform::Vector4{2, 2, 2, 2}));
    EXPECT_EQ(TAType::CastToFloat4(std::any(std::string("text"))), (Platform::Vector4{1, 1, 1, 1}));
    EXPECT_EQ(TAType::CastToFloat4(std::any(Platform::Vector3{1, 2, 3})), (Platform::Vector4{1, 2, 3, 0}));
    EXPECT_EQ(TAType::CastToFloat4(std::any()), (Platform::Vector4{0, 0, 0, 0}));
    EXPECT_FALSE(TAType::CastToBoolean(std::any(0.0)));
    // A boolean converts to a float, yet IsNumericType below does not count it as a number.
    EXPECT_EQ(TAType::CastToFloat(std::any(false)), 0);
    EXPECT_TRUE(TAType::IsNumericType(std::any(std::uint16_t{3})));
    EXPECT_FALSE(TAType::IsNumericType(std::any(true)));
    std::vector<std::string> names{"c", "a", "b"};
    // The keys order the second list: 3, 1, 2 belong to c, a, b, so ascending keys give a, b, c.
    TAType::Sort({std::any(3), std::any(1), std::any(2)}, names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    std::vector<int> byText{1, 2, 3};
    // The keys belong to 1, 2 and 3. The empty key sorts first, then "a", then "b", which gives 2,
    // 3, 1.
    TAType::Sort({std::any(std::string("b")), std::any(), std::any(std::string("a"))}, byText); // none sorts as ""
    EXPECT_EQ(byText, (std::vector<int>{2, 3, 1}));
    // Tint moves a colour away from its own brightness: dark 0.2 rises to 0.3, while light 0.9
    // below falls to 0.8. Alpha is left as it is.
    const auto light = ShaderDebugUtrl::Tint({0.2f, 0.2f, 0.2f, 0.5f}, 0.1f);
    EXPECT_FLOAT_EQ(light.r, 0.3f);
    EXPECT_EQ(light.a, 0.5f);
    EXPECT_FLOAT_EQ(ShaderDebugUtrl::Tint({0.9f, 0.9f, 0.9f, 1}, 0.1f).g, 0.8f);
}

// A hit area without a picture: the raycaster finds it, yet its mesh stays empty and a change never dirties it.
TEST_F(UIToolkitTest, NonDrawingGraphicTakesHitsAndDrawsNothing) {
    // A hit test needs the whole chain: a canvas with a raycaster, an event system to ask it, and
    // the graphic below the canvas.
    auto canvas = Platform::SceneObject::Create<Platform::RectTransform>("Canvas");
    std::dynamic_pointer_cast<Platform::RectTransform>(canvas->GetTransform())->SetSize({1920, 1080});
    canvas->AddComponent<Platform::Canvas>();
    canvas->AddComponent<Platform::GraphicRaycaster>();
    auto system = Platform::SceneObject::Create("EventSystem")->AddComponent<Platform::EventSystem>();
    auto area = Platform::SceneObject::Create<Platform::RectTransform>("HitArea");
    area->GetTransform()->SetParent(canvas->GetTransform(), false);
    auto rect = std::dynamic_pointer_cast<Platform::RectTransform>(area->GetTransform());
    rect->SetSize({200, 100});
    rect->SetAnchoredPosition({300, 300});
    auto graphic = area->AddComponent<NonDrawingGraphic>();

    // A rebuild is forced, so the empty mesh is a result of building and not of never having been
    // built.
    graphic->Rebuild();
    EXPECT_EQ(graphic->Mesh().CurrentVertCount(), 0);
    // A new colour and an explicit request would each mark a drawing graphic for rebuilding; this
    // one stays clean after both.
    graphic->SetColor({1, 0, 0, 1});
    graphic->SetVerticesDirty();
    EXPECT_FALSE(graphic->IsVerticesDirty());

    Platform::PointerEventData data;
    data.position = {300, 300};
    std::vector<Platform::RaycastResult> results;
    system->RaycastAll(data, results);
    // Just one hit: the canvas object has no graphic of its own, so the area is the only thing to
    // find.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].gameObject->GetName(), "HitArea");
}

} // namespace
} // namespace ArtCode::TATools
