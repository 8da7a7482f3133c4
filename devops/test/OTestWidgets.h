// devops/test/OTestWidgets.h
//
// The test runner's list items, widgets and UI managers:
//   ItemCase       one case in a list: name, selection toggle, delete button, status picture and running picture;
//                  SetCaseStatus stops the item's running animation before it starts another, so repeated
//                  statuses never stack animations.
//   ItemClassCase  the cases of one class under a select-all toggle; CheckSelectAll turns the toggle off without
//                  raising its change action (no select-all loop back into the items).
//   ItemDrag       drags its case item vertically (the pointer's point on the item's plane, seen through the camera
//                  of the pointer's enter event) and raises MouseUp(item) when the drag ends.
//   CircleProgress a ring of `segements` steps per full turn; n = ceil(percentage x segements) vertex pairs (inner,
//                  outer), rounded ends of SemiSegments vertices unless the ring is full; percentage kept within
//                  its bounds.
//   ClashScrollRect routes a drag to this list or the outer pager by its angle (45 to 135 degrees from up: sideways).
//   PageView       a horizontal pager: a drag's end snaps to the nearest page (first of equal distances), eased at
//                  `smooting` per second of frame time.
//   OTestAnimatorManager the looping turn (60 degrees per second) and fill (0 to 0.9 in tenths) animations.
//   OTestUIManager canvas order, the panels at a run's start and end, the running indicator.
//   ItemHistory    one saved run in the history list.
//   BaseImage, SetPropertyUtilityExt graphic helpers.
// Threads: main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devops/test/OTestConfig.h"
#include "devops/test/OTestRecords.h"
#include "platform/async/Routine.h"
#include "platform/engine/Math.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace Platform {
class Button;
class Canvas;
class RectTransform;
class ScrollRect;
class Sprite;
class Toggle;
class VertexHelper;
} // namespace Platform

namespace Devops::Test {

class OTestFinishedPanelBase;

enum class CaseStatus : std::int32_t { None = 0, wait = 1, successed = 2, faild = 3, testing = 4 };

class ItemCase : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::RectTransform> rectTransform;
    std::shared_ptr<CaseItemData> classType;
    std::shared_ptr<Platform::Text> txtCaseName;
    std::shared_ptr<Platform::Text> txtError;
    std::shared_ptr<Platform::Button> btnDelete;
    std::shared_ptr<Platform::Toggle> btnSelect;
    std::shared_ptr<Platform::Image> imgStatus;
    std::shared_ptr<Platform::Image> imgTesting;
    std::shared_ptr<Platform::Sprite> sprWait, sprSuccessed, sprFaild, sprTesting;
    CaseStatus caseStatus = CaseStatus::None;
    bool objStart = false;
    bool CanDrag = false;

    // Makes an item with all its parts under `parent`.
    static std::shared_ptr<ItemCase> Make(const std::shared_ptr<Platform::Transform>& parent);
    void init(std::shared_ptr<CaseItemData> item);
    void SetCaseStatus(CaseStatus status, bool animation);
    bool IsAnimating() const { return m_turning.IsValid() || m_filling.IsValid(); }
    void Start() override;

private:
    Platform::RoutineHandle m_turning;
    Platform::RoutineHandle m_filling;
};

class ItemClassCase : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::Toggle> btnSelectAll;
    std::shared_ptr<Platform::Text> className;
    std::shared_ptr<Platform::Transform> layout;
    std::vector<std::shared_ptr<ItemCase>> itemCases;

    static std::shared_ptr<ItemClassCase> Make(const std::shared_ptr<Platform::Transform>& parent);
    void SetClassName(const Platform::Reflection::Type* type);
    std::vector<std::shared_ptr<ItemCase>>& ItemCases(const std::vector<std::shared_ptr<CaseItemData>>& cases,
                                                      std::function<void(bool)> onChange);
    void SetSelect();
    void SelectAll(bool b);
    void CheckSelectAll();

private:
    int m_selectAllListener = 0;
    void BindSelectAll();
};

class ItemDrag : public Platform::Behaviour, public Platform::IDragHandler, public Platform::IEndDragHandler {
public:
    std::function<void(ItemCase&)> MouseUp;
    std::shared_ptr<ItemCase> itemCase;
    void OnDrag(Platform::PointerEventData& eventData) override;
    void OnEndDrag(Platform::PointerEventData& eventData) override;
};

class CircleProgress : public Platform::Image {
public:
    float fillPercent = 1.0f;
    bool fill = true;
    float thickness = 5.0f;
    std::int32_t segements = 20;
    std::vector<Platform::Vector3> innerVertices, outerVertices;

    std::int32_t SemiSegments() const { return m_semi; }
    void SetSemiSegments(std::int32_t value);
    bool Surround() const { return m_surround; }
    void SetSurround(bool value);
    std::int32_t StartAngle() const { return m_startAngle; }
    void SetStartAngle(std::int32_t value);
    float Percentage() const { return m_percentage; }
    void SetPercentage(float value);
    float MinPercentage() const { return m_min; }
    void SetMinPercentage(float value);
    float MaxPercentage() const { return m_max; }
    void SetMaxPercentage(float value);

    void OnPopulateMesh(Platform::VertexHelper& vh) override;
    // The number of arc vertex pairs the last mesh holds.
    int LastPairs() const { return m_pairs; }

private:
    std::int32_t m_semi = 9;
    bool m_surround = false;
    std::int32_t m_startAngle = 0;
    float m_percentage = 0, m_min = 0, m_max = 1.0f;
    int m_pairs = 0;
};

class PageView : public Platform::Behaviour, public Platform::IBeginDragHandler, public Platform::IEndDragHandler {
public:
    std::shared_ptr<Platform::ScrollRect> rect;
    float targethorizontal = 0;
    bool isDrag = false;
    std::vector<float> posList;
    std::int32_t currentPageIndex = -1;
    std::function<void(std::int32_t)> OnPageChanged;
    bool stopMove = true;
    float smooting = 4.0f;
    float sensitivity = 0;
    float startTime = 0;
    float startDragHorizontal = 0;
    std::vector<std::shared_ptr<Platform::Toggle>> toggleList;
    // The position a pager reads and sets (the scroll view's, unless a test hands its own).
    std::function<float()> getPosition;
    std::function<void(float)> setPosition;

    void OnBeginDrag(Platform::PointerEventData& eventData) override;
    void OnEndDrag(Platform::PointerEventData& eventData) override;
    void Update() override;

private:
    float Position() const;
    void SetPosition(float value);
};

class ClashScrollRect : public Platform::Behaviour,
                        public Platform::IBeginDragHandler,
                        public Platform::IDragHandler,
                        public Platform::IEndDragHandler {
public:
    std::shared_ptr<Platform::ScrollRect> anotherScrollRect;
    bool thisIsUpAndDown = true;
    std::shared_ptr<Platform::ScrollRect> thisScrollRect;
    std::shared_ptr<PageView> pageView;

    void Awake() override;
    void OnBeginDrag(Platform::PointerEventData& eventData) override;
    void OnDrag(Platform::PointerEventData& eventData) override;
    void OnEndDrag(Platform::PointerEventData& eventData) override;
};

class OTestAnimatorManager : public Singleton<OTestAnimatorManager> {
public:
    Platform::RoutineHandle StartImageAnimation(std::shared_ptr<Platform::Transform> transform);
    Platform::RoutineHandle StarImageTestingAnimation(std::shared_ptr<Platform::Image> image);
    static Platform::Routine ImageAnimation(std::shared_ptr<Platform::Transform> transform);
    static Platform::Routine ImageTestingAnimation(std::shared_ptr<Platform::Image> image);
};

class OTestUI;

class OTestUIManager : public Singleton<OTestUIManager> {
public:
    std::shared_ptr<Platform::Canvas> uiCanvas;
    std::shared_ptr<OTestUI> testUI;
    std::shared_ptr<Platform::SceneObject> animator;

    void Init();
    void InitCanvas();
    void HidePlane();
    void StartTest();
    void EndTest();
    void CaseStart() {}
};

class ItemHistory : public Platform::Behaviour {
public:
    std::shared_ptr<Platform::Text> txtTime;
    std::shared_ptr<Platform::Text> txtDes;
    std::shared_ptr<Platform::Button> btnClick;
    CaseHistoryItemData itemData;
    std::shared_ptr<OTestFinishedPanelBase> planeFinished;
    std::vector<std::shared_ptr<ItemCase>> itemCases, itemCasesSuccess, itemCasesWait, itemCaseFailed;

    static std::shared_ptr<ItemHistory> Make(const std::shared_ptr<Platform::Transform>& parent);
    void InitCase(CaseHistoryItemData data);
    void OnBtnClickClick();
    void LoadCaseList(const std::vector<CaseHItemData>& list, std::vector<std::shared_ptr<ItemCase>>& partCases,
                      const std::shared_ptr<Platform::Transform>& content);
    void Start() override;
};

// What a history item hands its cases to (the finished panel).
class OTestFinishedPanelBase : public Platform::Behaviour {
public:
    virtual void DestoryAll() = 0;
    virtual void ShowCases(std::vector<std::shared_ptr<ItemCase>> all, std::vector<std::shared_ptr<ItemCase>> success,
                           std::vector<std::shared_ptr<ItemCase>> wait,
                           std::vector<std::shared_ptr<ItemCase>> failed) = 0;
};

class BaseImage : public Platform::Graphic {
public:
    std::shared_ptr<Platform::Sprite> m_Sprite;
    std::shared_ptr<Platform::Sprite> m_OverrideSprite;
    std::shared_ptr<Platform::Sprite> overrideSprite() const { return m_OverrideSprite ? m_OverrideSprite : m_Sprite; }
};

struct SetPropertyUtilityExt {
    static bool SetColor(Platform::Color& current, Platform::Color value);
    template <class T> static bool SetClass(std::shared_ptr<T>& current, std::shared_ptr<T> value) {
        if ((!current && !value) || (current && value && *current == *value))
            return false;
        current = std::move(value);
        return true;
    }
};

// Makes a child scene object with a rectangle under `parent`.
std::shared_ptr<Platform::SceneObject> MakeUiObject(const std::string& name,
                                                    const std::shared_ptr<Platform::Transform>& parent);
void ShowObject(const std::shared_ptr<Platform::Component>& component, bool show);

} // namespace Devops::Test
