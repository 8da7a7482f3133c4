/*
 * Checks the on-screen stick and the device input manager by feeding scripted input and stepping
 * frames. A press places the stick's base under the pointer, a drag moves the handle within a
 * circle and reports normalised coordinates, and a release starts a glide back to the centre that
 * spans many frames. The stick's callbacks are recorded in order with their arguments. The manager
 * tests set acceleration and axis values before a frame and read the resulting differences, shake
 * count and offsets after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "client/ui/controls/CInputManager.h"
#include "client/ui/controls/GameJoystick.h"
#include "client/ui/tests/UITestSupport.h"
#include "platform/input/Input.h"

namespace Vorex::Client::UI {
namespace {

using Platform::Input;
using Platform::Vector2;

float Length(Vector2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A stick laid out as the editor leaves it: a touch area on the stick object, base, handle and arrow below it.
// The fields are set while the object is inactive, so the stick wakes with them.
class GameJoystickTest : public Testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        MakeCanvasRoot();
        stickObject = MakeRect("Joystick", canvasObject, Local({500, 500}), {800, 800});
        stickObject->SetActive(false);
        stick = stickObject->AddComponent<GameJoystick>();
        // The touch area is an image on the stick object itself. The base and handle are children
        // that refuse raycasts, so presses land here.
        stick->area = stickObject->AddComponent<Platform::Image>();
        stick->di = Graphic("Di");
        stick->handle = Graphic("Handle");
        stick->direction = RectOf(MakeRect("Arrow", stickObject));
        stick->onJoystickBeginMove = [this] { calls.push_back({"begin"}); };
        stick->onJoystickMoveXY = [this](float x, float y) { calls.push_back({"move", x, y}); };
        stick->onJoystickEndMove = [this] { calls.push_back({"end"}); };
        stickObject->SetActive(true);
        // One frame passes before a test starts, so the stick has woken and run once with the
        // fields set above.
        Frame();
    }

    std::shared_ptr<Platform::Image> Graphic(const char* name) {
        auto image = MakeRect(name, stickObject, {}, {50, 50})->AddComponent<Platform::Image>();
        // Without this the base or handle could lie over the touch area and take the pointer
        // events meant for it.
        image->SetRaycastTarget(false);
        return image;
    }

    // Press at `from` and drag to `to`, each step in its own frame.
    void PressAndDrag(Vector2 from, Vector2 to) {
        Input::PointerDown(from);
        Frame();
        Input::PointerMove(to);
        Frame();
    }

    // The handle is a child of the base, so this is its offset from the base and not a screen
    // position.
    Vector2 HandleAt() const { return stick->handleRect->GetAnchoredPosition(); }
    // Rotation about z in degrees, where 0 points up, 90 left and -90 right, as the arrow cases
    // below show.
    float ArrowDegrees() const { return stick->direction->GetLocalEulerAngles().z; }

    // One recorded callback. The begin and end callbacks carry no coordinates and leave x and y at
    // 0.
    struct Call {
        const char* what;
        float x = 0;
        float y = 0;
    };
    std::shared_ptr<Platform::SceneObject> stickObject;
    std::shared_ptr<GameJoystick> stick;
    std::vector<Call> calls;
    // Lies 100 units to the right of where the stick is placed, so the base has to follow the
    // press for the position checks to hold.
    const Vector2 press{600, 500};
};

TEST_F(GameJoystickTest, WakesWithHiddenImagesAndTheHandleUnderTheBase) {
    EXPECT_EQ(stick->handleRect->GetParent(), stick->diRect);
    EXPECT_EQ(stick->di->GetColor().a, 0.0f);
    EXPECT_EQ(stick->handle->GetColor().a, 0.0f);
    // Hiding changes the alpha alone; the red channel keeps its full value, so the images can be
    // shown again in their own colour.
    EXPECT_EQ(stick->di->GetColor().r, 1.0f);
    EXPECT_EQ(stick->rootCanvasRect, RectOf(stickObject));
}

TEST_F(GameJoystickTest, ADragBeyondTheRadiusHoldsTheHandleOnTheCircle) {
    PressAndDrag(press, {press.x + 150, press.y + 200}); // 250 units out
    EXPECT_TRUE(stick->isPointerDown);
    EXPECT_EQ(stick->di->GetColor().a, 1.0f);
    // The base stays where the press was, although the pointer has moved on by 250 units.
    EXPECT_NEAR(stick->diRect->GetPosition().x, press.x, 1e-3);
    EXPECT_NEAR(stick->diRect->GetPosition().y, press.y, 1e-3);
    // The offset (150, 200) has length 250 and direction (0.6, 0.8). Held on a circle of radius
    // 100, the handle ends at (60, 80).
    EXPECT_NEAR(HandleAt().x, 60, 1e-3);
    EXPECT_NEAR(HandleAt().y, 80, 1e-3);
    // Coordinates are the handle offset divided by the radius, so a drag at or beyond the circle
    // has length 1.
    EXPECT_NEAR(Length(stick->Coordinates()), 1.0f, 1e-5);
    // The press alone reports no move: one begin and one move are expected for the press and the
    // drag together.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_STREQ(calls[0].what, "begin");
    EXPECT_STREQ(calls[1].what, "move");
    EXPECT_NEAR(calls[1].x, 0.6f, 1e-5);
    EXPECT_NEAR(calls[1].y, 0.8f, 1e-5);
}

// One drag from the press point. The offsets of 50 units are half the radius of 100, hence
// coordinates of 0.5, and the arrow angle depends on the direction and not on the length.
struct ArrowCase {
    const char* name;
    Vector2 offset;
    Vector2 coordinates;
    float degrees;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const ArrowCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the stick fixture with a parameter, so SetUp builds a fresh stick for each direction.
class GameJoystickArrow : public GameJoystickTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(GameJoystickArrow, TurnsTowardsTheStickDirection) {
    const auto& c = GetParam();
    PressAndDrag(press, {press.x + c.offset.x, press.y + c.offset.y});
    EXPECT_NEAR(stick->Coordinates().x, c.coordinates.x, 1e-5);
    EXPECT_NEAR(stick->Coordinates().y, c.coordinates.y, 1e-5);
    EXPECT_NEAR(ArrowDegrees(), c.degrees, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Directions, GameJoystickArrow,
                         ::testing::Values(ArrowCase{"Right", {50, 0}, {0.5f, 0}, -90},
                                           ArrowCase{"Left", {-50, 0}, {-0.5f, 0}, 90},
                                           ArrowCase{"Up", {0, 50}, {0, 0.5f}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameJoystickTest, AReferenceDirectionRoundedPastUnitLengthStillGivesAFiniteAngle) {
    // The literal rounds to the next float above 1, about 1.00000012. For a drag straight up, the
    // dot product with the unit direction then also exceeds 1, and std::acos of such a value is
    // NaN unless it is clamped first.
    stick->verticalNormalizedVec = {0, 1.0000001f};
    PressAndDrag(press, {press.x, press.y + 50});
    EXPECT_TRUE(std::isfinite(ArrowDegrees()));
    EXPECT_NEAR(ArrowDegrees(), 0.0f, 1e-3);
}

TEST_F(GameJoystickTest, ReleaseResetsTheBaseAndTheHandleGlidesBackUntilTheNextPress) {
    // Drags exactly to the radius, so the handle starts its way back from x = 100.
    PressAndDrag(press, {press.x + 100, press.y});
    Input::PointerUp({press.x + 100, press.y});
    Frame();
    EXPECT_STREQ(calls.back().what, "end");
    EXPECT_FALSE(stick->isPointerDown);
    EXPECT_TRUE(stick->returnHandle);
    // On release the base leaves the press point and returns to this fixed anchored position.
    EXPECT_EQ(stick->diRect->GetAnchoredPosition(), (Vector2{325, 228}));
    EXPECT_EQ(stick->handle->GetColor().a, 0.0f);
    EXPECT_FALSE(stick->direction->GetSceneObject()->ActiveSelf());

    // The fixed steps of a frame run before its input is dispatched: the glide starts in the next frame.
    Frame();
    float gliding = HandleAt().x;
    // Strictly between the start and the centre: the handle has moved, but it did not jump home in
    // one frame.
    EXPECT_GT(gliding, 0.0f);
    EXPECT_LT(gliding, 100.0f);
    Frame();
    EXPECT_LT(HandleAt().x, gliding);

    // A press in the middle of the glide has to cancel it. Otherwise the handle would keep
    // drifting under the finger during the three frames below.
    Input::PointerDown(press);
    Frame();
    float held = HandleAt().x;
    EXPECT_FALSE(stick->returnHandle);
    Frames(3);
    EXPECT_EQ(HandleAt().x, held);
}

TEST_F(GameJoystickTest, TheGlideEndsAtTheCentre) {
    PressAndDrag(press, {press.x + 100, press.y});
    Input::PointerUp({press.x + 100, press.y});
    Frame();
    // The glide is a geometric decay: it ends once the offset's length underflows, after some hundred steps.
    for (int frame = 0; frame < 100000 && stick->returnHandle; ++frame)
        Frame();
    // Tells an ended glide from a loop that ran out of its 100000 frames.
    EXPECT_FALSE(stick->returnHandle);
    EXPECT_LT(std::fabs(HandleAt().x), 1e-20f);
}

TEST_F(GameJoystickTest, ADragWhileNotHeldIsIgnored) {
    Platform::PointerEventData drag;
    drag.position = {press.x + 80, press.y};
    // No press came before, so isPointerDown is false. The direct call must leave the handle at
    // zero and reach no callback.
    stick->OnDrag(drag);
    EXPECT_EQ(HandleAt(), (Vector2{}));
    EXPECT_TRUE(calls.empty());
}

class CInputManagerTest : public Testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The manager needs no canvas; it sits on a plain scene object and is driven by the
        // frames.
        manager = Platform::SceneObject::Create("Input")->AddComponent<CInputManager>();
    }
    std::shared_ptr<CInputManager> manager;
};

TEST_F(CInputManagerTest, OnlyARiseBeyondTheThresholdIsAShake) {
    int shakes = 0;
    // Sets the threshold to 2. The callback captures the counter by reference, which holds because
    // the frames that raise it run within this test.
    manager->Init_Shake(2.0f, [&] { ++shakes; });
    // Each step is compared with the one before it, axis by axis, and the first with zero. The
    // values are exactly representable as floats, so the step that equals the threshold is not
    // blurred by rounding.
    const Platform::Vector3 steps[] = {
        {0, 0, -1},    // fall of 1 on z
        {2.5f, 0, -1}, // rise of 2.5 on x: shake
        {0, 0, -1},    // fall of 2.5 on x: none
        {0, 2, -1},    // rise of exactly the threshold: none
        {0, 2, 1.5f},  // rise of 2.5 on z: shake
    };
    std::vector<int> seen;
    for (const auto& a : steps) {
        Input::SetAcceleration(a);
        Frame();
        // Stores the running total after each frame, which shows the step that raised it and not
        // just the final count.
        seen.push_back(shakes);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 1, 2}));
    EXPECT_EQ(manager->accelerationNew, (Platform::Vector3{0, 2, 1.5f}));
    // The last difference is (0, 2, 1.5) minus (0, 2, -1), which is (0, 0, 2.5).
    EXPECT_EQ(manager->accelerationDert, (Platform::Vector3{0, 0, 2.5f}));
}

TEST_F(CInputManagerTest, NoShakeCheckBeforeInit) {
    Input::SetAcceleration({5, 5, 5});
    Frame();
    // A jump from 0 to 5 would exceed a threshold of 2, but before Init_Shake the manager does not
    // even store the reading.
    EXPECT_EQ(manager->accelerationNew, (Platform::Vector3{}));
}

TEST_F(CInputManagerTest, JoystickOffsetReadsTheStickAxes) {
    Input::SetAxis(Input::kHorizontalAxis, 1.0f);
    Input::SetAxis(Input::kVerticalAxis, 1.0f);
    Frame();
    float x = 0, y = 0, sqr = 0;
    CInputManager::GetJoystickOffsetSqrMagnitude(x, y, sqr);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    // The squared length is 1 * 1 + 1 * 1 = 2, so a diagonal is not scaled back to unit length.
    EXPECT_EQ(sqr, 2.0f);
}

} // namespace
} // namespace Vorex::Client::UI
