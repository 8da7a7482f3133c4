// Shared scene of the scroll tests: a canvas root, a 400 by 600 scroll area at the screen's centre (an image so
// real raycasts reach it), a top-left-pivoted viewport filling it and a taller content under the viewport, plus
// scripted drags, flings and wheel steps through the real input and event system.
#pragma once
#include <memory>

#include "client/ui/tests/UITestSupport.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"

namespace Vorex::Client::UI::Testing {

class ScrollSceneTest : public UITest {
protected:
    static constexpr Platform::Vector2 kViewSize{400, 600};
    static constexpr Platform::Vector2 kCentre{960, 540}; // screen centre of the scroll area

    // The scroll area, its viewport (pivot top-left, at the area's top-left corner) and a content of `contentSize`
    // with pivot top-left at the viewport's origin.
    void MakeScrollArea(Platform::Vector2 contentSize) {
        MakeCanvasRoot();
        area = MakeRect("Scroll", canvasObject, {0, 0}, kViewSize);
        area->AddComponent<Platform::Image>();
        viewportObject = MakeRect("Viewport", area, {-kViewSize.x / 2, kViewSize.y / 2}, kViewSize);
        RectOf(viewportObject)->SetPivot({0, 1});
        contentObject = MakeRect("Content", viewportObject, {0, 0}, contentSize);
        RectOf(contentObject)->SetPivot({0, 1});
        content = RectOf(contentObject);
        viewport = RectOf(viewportObject);
    }

    // Press at `from`, cross the drag threshold, then move by `by` in `steps` frames of `dt`, and release.
    void Drag(Platform::Vector2 from, Platform::Vector2 by, int steps = 1, float dt = 1.0f / 60, bool release = true) {
        Platform::Input::PointerDown(from);
        Frame(dt);
        const Platform::Vector2 begin{from.x, from.y + (by.y < 0 ? -20.0f : 20.0f)};
        Platform::Input::PointerMove(begin);
        Frame(dt);
        for (int i = 1; i <= steps; ++i) {
            Platform::Input::PointerMove(begin + by * (static_cast<float>(i) / static_cast<float>(steps)));
            Frame(dt);
        }
        if (release) {
            Platform::Input::PointerUp(begin + by);
            Frame(dt);
        }
    }

    void Wheel(Platform::Vector2 delta, Platform::Vector2 at = kCentre) {
        Platform::Input::PointerMove(at);
        Platform::Input::Scroll(delta);
        Frame(1.0f / 60);
    }

    std::shared_ptr<Platform::SceneObject> area;
    std::shared_ptr<Platform::SceneObject> viewportObject;
    std::shared_ptr<Platform::SceneObject> contentObject;
    std::shared_ptr<Platform::RectTransform> content;
    std::shared_ptr<Platform::RectTransform> viewport;
};

} // namespace Vorex::Client::UI::Testing
