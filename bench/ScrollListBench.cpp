// Recycling lists against the plain way: a recycling cell list and a multi-column scroller of 10,000 items under
// the engine's scroll view, flung for 600 frames, against the same 10,000 items all instantiated under the same
// scroll view and flung the same way. Printed: frame time and resident-memory ratios, and the heap allocations of
// the recycling pass per frame after a warm-up fling (counted by the replaced global operator new; must be 0).
// Second: the framework scroll view's late step with a moving content against an idle frame of the same scene.
// Every side is checked: the lists must show the lines at the content's final position, the plain side must hold
// every item.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "client/ui/scroll/CCyclicList.h"
#include "client/ui/scroll/CScrollRect.h"
#include "client/ui/scroll/UIMultiScroller.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace {

using Platform::RectTransform;
using Platform::SceneObject;
using Platform::Vector2;
using Vorex::Bench::g_allocations;
using Vorex::Bench::g_counting;

// Compares recycling scroll lists with a plain list that holds all its items, by driving identical
// scenes with identical flings. A scene is built, its growth in resident memory noted, one fling
// run as warm-up, and further flings timed; then its final state is checked before it is
// destroyed. Only one such scene is alive at a time, held in a function-local static. Results
// collect in small global arrays indexed by the scene's kind, and the main function turns them and
// the recorded medians into ratios. A second pair of benchmarks times another scroll view, moving
// and at rest.
constexpr int kItems = 10'000;
constexpr int kFrames = 600;
constexpr float kDt = 1.0f / 60;

// The second field of statm is the resident size in pages, so it is multiplied by the page size.
// If the file cannot be read the result is 0.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Creates an object whose transform is a RectTransform, which is why the cast below succeeds. The
// default pivot is the top left corner, so children are placed with x to the right and negative y
// downwards.
std::shared_ptr<SceneObject> Rect(const std::string& name, const std::shared_ptr<SceneObject>& parent, Vector2 size,
                                  Vector2 pivot = {0, 1}) {
    auto o = SceneObject::Create<RectTransform>(name);
    if (parent)
        o->GetTransform()->SetParent(parent->GetTransform(), false);
    auto rect = std::dynamic_pointer_cast<RectTransform>(o->GetTransform());
    rect->SetSize(size);
    rect->SetPivot(pivot);
    return o;
}

// The values index the global result arrays, and the main function relies on the order: 0 and 1
// are the recycling sides, 2 is the plain one.
enum class Kind { CellList, MultiScroller, AllItems };

// One engine with a 400 by 600 vertical scroll view and the items of `kind` under it.
struct Scene {
    // Declared first, so the engine exists before the objects of the scene and is destroyed after
    // the pointers to them.
    Platform::Engine engine{Platform::EngineOptions{}};
    std::shared_ptr<Platform::ScrollRect> scroll;
    std::shared_ptr<RectTransform> content;
    std::shared_ptr<Vorex::Client::UI::CCyclicList> list;
    std::shared_ptr<Vorex::Framework::UI::UIMultiScroller> scroller;
    // Sum of the indices the lists ask to have filled. It gives the callbacks a small real effect
    // and the timed function a result to return.
    long filled = 0;

    explicit Scene(Kind kind) {
        auto canvas = Rect("Canvas", nullptr, {1920, 1080}, {0.5f, 0.5f});
        canvas->AddComponent<Platform::Canvas>();
        auto area = Rect("Scroll", canvas, {400, 600}, {0.5f, 0.5f});
        auto viewport = Rect("Viewport", area, {400, 600});
        // Half of 400 to the left and half of 600 up, which puts the viewport's top left corner on
        // that of the area, whose pivot is its centre.
        std::dynamic_pointer_cast<RectTransform>(viewport->GetTransform())->SetAnchoredPosition({-200, 300});
        auto contentObject = Rect("Content", viewport, {400, 0});
        content = std::dynamic_pointer_cast<RectTransform>(contentObject->GetTransform());
        scroll = area->AddComponent<Platform::ScrollRect>();
        scroll->SetContent(content);
        scroll->SetViewport(std::dynamic_pointer_cast<RectTransform>(viewport->GetTransform()));
        scroll->SetHorizontal(false);
        // The template sits under the canvas and not under the content, so it is not among the
        // children counted for the plain side.
        auto cell = Rect("Cell", canvas, {100, 100});
        if (kind == Kind::CellList) {
            list = area->AddComponent<Vorex::Client::UI::CCyclicList>();
            list->SetCellObject(std::dynamic_pointer_cast<RectTransform>(cell->GetTransform()));
            list->SetViewRange(scroll->viewport());
            list->_contentRectTransform = content;
            list->CellSize = {100, 100};
            list->onInitHandler = [](const std::shared_ptr<Platform::Transform>& t) {
                return std::dynamic_pointer_cast<RectTransform>(t);
            };
            list->onDataHandler = [this](int index, const std::shared_ptr<RectTransform>&) { filled += index; };
            list->InitListView(kItems, 4);
            // The recycling pass is run by hand after each frame, so its allocations are counted alone.
            list->SetEnabled(false);
        } else if (kind == Kind::MultiScroller) {
            scroller = area->AddComponent<Vorex::Framework::UI::UIMultiScroller>();
            scroller->_movement = Vorex::Framework::UI::UIMultiScroller::Arrangement::Vertical;
            scroller->maxPerLine = 4;
            scroller->cellWidth = 100;
            scroller->cellHeight = 100;
            scroller->spacingX = scroller->spacingY = 0;
            scroller->viewCount = 8;
            scroller->itemTemplate = cell;
            scroller->_content = content;
            scroller->OnItemCreate = [this](int index, const std::shared_ptr<SceneObject>&) { filled += index; };
            scroller->Init(kItems);
            scroller->SetEnabled(false); // instantiation step run by hand, as above
        } else {
            content->SetSize({400, 100.0f * (kItems / 4)});
            for (int i = 0; i < kItems; ++i) {
                auto copy = Platform::Object::Instantiate(cell, content);
                std::dynamic_pointer_cast<RectTransform>(copy->GetTransform())
                    ->SetAnchoredPosition({100.0f * static_cast<float>(i % 4), -100.0f * static_cast<float>(i / 4)});
            }
        }
        // 2,500 lines of 100 units make a height of 250,000. Setting it here gives the recycling
        // sides the same distance to travel as the plain one.
        if (kind != Kind::AllItems)
            content->SetSize({400, 100.0f * (kItems / 4)});
        Recycle();
    }

    // Brings the visible items in line with the content's position. The scroller first takes in
    // the new position and then creates what that made necessary, so the order matters. In the
    // plain scene both pointers are null and nothing happens.
    void Recycle() {
        if (list)
            list->UpdateDisplay();
        if (scroller) {
            scroller->OnValueChange({});
            scroller->Update();
        }
    }

    // 600 frames; a fresh fling every 100 frames, alternately down and up the list. Returns the recycling pass's
    // allocations.
    long Fling() {
        long allocations = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            // At 60 frames a second a speed of 6,000 moves the content about 100 units in the
            // first frame, one whole line, so recycling has work to do at once. Flings at frames
            // 0, 200 and 400 go down the list, those at 100, 300 and 500 go back up.
            if (frame % 100 == 0)
                scroll->SetVelocity({0, (frame / 100) % 2 == 0 ? 6000.0f : -6000.0f});
            engine.Step(kDt);
            const long before = g_allocations.load();
            // Counting is on only around the recycling pass, so allocations made by the engine's
            // own step stay out of the figure.
            g_counting = true;
            Recycle();
            g_counting = false;
            allocations += g_allocations.load() - before;
        }
        return allocations;
    }

    // Works out from the content's offset which line should be on top and asks the list for it.
    // For the plain side it only checks that all items are there.
    bool ShowsFinalPosition() const {
        const float y = content->GetAnchoredPosition().y;
        if (list) {
            const auto* head = list->viewCellBundles().First();
            // An offset of 250 gives 2, the line that spans 200 to 300. At exactly 200 the result
            // is 1, since a line whose lower edge just touches the top still counts.
            return head && head->index == static_cast<int>(std::ceil((y - 100) / 100));
        }
        if (scroller) {
            const int first = std::max(0, static_cast<int>(std::floor(y / 100)));
            return scroller->GetItemByIndex(first * 4) != nullptr && scroller->PendingCount() == 0;
        }
        return content->ChildCount() >= kItems;
    }
};

// Holds the one live scene. It is built in place and must not be moved, because the list callbacks
// keep a pointer to it.
std::optional<Scene>& Current() {
    static std::optional<Scene> scene;
    return scene;
}

long g_residentDelta[3] = {};
// Starts at -1 so that a kind that never ran cannot pass for one with no allocations.
long g_warmAllocations[3] = {-1, -1, -1};
bool g_checked[3] = {};

void FlingBench(benchmark::State& state, Kind kind, const char* name) {
    const int k = static_cast<int>(kind);
    // The old scene goes before memory is read, so its release does not distort the growth
    // measured for the new one.
    Current().reset();
    const long before = ResidentBytes();
    Current().emplace(kind);
    // Taken before the warm-up fling, so it covers building the scene and not what scrolling adds
    // later.
    g_residentDelta[k] = ResidentBytes() - before;
    Current()->Fling(); // warm-up: every line and item that a fling needs exists afterwards
    Vorex::Bench::Measure(state, name, [&] {
        // Overwritten by each timed fling, so the last one's count is what gets printed. The scene
        // is kept between flings.
        g_warmAllocations[k] = Current()->Fling();
        return Current()->filled;
    });
    g_checked[k] = Current()->ShowsFinalPosition();
    Current().reset();
}

void BM_CellList(benchmark::State& state) {
    FlingBench(state, Kind::CellList, "cells");
}
void BM_MultiScroller(benchmark::State& state) {
    FlingBench(state, Kind::MultiScroller, "multi");
}
void BM_AllItems(benchmark::State& state) {
    FlingBench(state, Kind::AllItems, "all");
}

// The framework scroll view's late step: a content of 40 rows kept moving (unrestricted inertia, topped up each
// frame) against the same scene standing still.
void LateStepBench(benchmark::State& state, bool moving, const char* name) {
    Platform::Engine engine{Platform::EngineOptions{}};
    auto canvas = Rect("Canvas", nullptr, {1920, 1080}, {0.5f, 0.5f});
    canvas->AddComponent<Platform::Canvas>();
    auto area = Rect("Scroll", canvas, {400, 600}, {0.5f, 0.5f});
    auto viewport = Rect("Viewport", area, {400, 600});
    auto contentObject = Rect("Content", viewport, {400, 4000});
    for (int i = 0; i < 40; ++i)
        Rect("Row", contentObject, {400, 100});
    auto scroll = area->AddComponent<Tarsel::UI::CScrollRect>();
    scroll->SetContent(std::dynamic_pointer_cast<RectTransform>(contentObject->GetTransform()));
    scroll->SetViewport(std::dynamic_pointer_cast<RectTransform>(viewport->GetTransform()));
    scroll->SetMovementType(Tarsel::UI::CScrollRect::MovementType::Unrestricted);
    // A few frames let the new scene settle, so first-time layout work stays out of both timings.
    engine.RunFrames(3, kDt);
    Vorex::Bench::Measure(state, name, [&] {
        for (int frame = 0; frame < kFrames; ++frame) {
            // The sign flips each frame, about 5 units one way and then back, so the content moves
            // all the time yet stays near its start.
            if (moving)
                scroll->SetVelocity({0, frame % 2 == 0 ? 300.0f : -300.0f});
            engine.Step(kDt);
        }
        return scroll->velocity().y;
    });
}

void BM_LateStepMoving(benchmark::State& state) {
    LateStepBench(state, true, "moving");
}
void BM_LateStepIdle(benchmark::State& state) {
    LateStepBench(state, false, "idle");
}

BENCHMARK(BM_CellList)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllItems)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiScroller)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LateStepMoving)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LateStepIdle)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds();
    benchmark::Shutdown();
    using Vorex::Bench::MedianSeconds;
    const char* labels[] = {"recycling cell list", "multi-column scroller"};
    const char* names[] = {"cells", "multi"};
    for (int k = 0; k < 2; ++k) {
        // A side that was filtered out on the command line has no median, and a ratio needs both,
        // so the row is left out.
        if (!MedianSeconds(names[k]) || !MedianSeconds("all"))
            continue;
        // A failed check is reported, but the figures below are still printed and the exit code
        // stays 0.
        if (!g_checked[k] || !g_checked[2])
            std::printf("MISMATCH: %s or the plain side does not show what it should\n", labels[k]);
        // Medians cover a whole fling, so 0.3 s over 600 frames reads as 0.5 ms a frame. The
        // allocation mark tests the raw count, not the rounded average: a single allocation prints
        // as 0.002 and is still marked.
        std::printf("%s, %d items, %d-frame fling: %.3f ms/frame against all items %.3f ms/frame, ratio "
                    "(ours/baseline time): %.3f; resident %.1f MiB against %.1f MiB, ratio %.3f; recycling-pass "
                    "allocations per warm frame: %.3f%s\n",
                    labels[k], kItems, kFrames, *MedianSeconds(names[k]) * 1e3 / kFrames,
                    *MedianSeconds("all") * 1e3 / kFrames, *MedianSeconds(names[k]) / *MedianSeconds("all"),
                    g_residentDelta[k] / 1048576.0, g_residentDelta[2] / 1048576.0,
                    static_cast<double>(g_residentDelta[k]) / static_cast<double>(g_residentDelta[2]),
                    static_cast<double>(g_warmAllocations[k]) / kFrames, g_warmAllocations[k] == 0 ? "" : "  NOT ZERO");
    }
    // Printed only when both sides ran. The scenes are the same, so a ratio above 1 is the cost of
    // the moving content.
    if (MedianSeconds("moving") && MedianSeconds("idle"))
        std::printf("Scroll view late step, moving content against idle, %d frames: %.2f us/frame against %.2f "
                    "us/frame, ratio %.3f\n",
                    kFrames, *MedianSeconds("moving") * 1e6 / kFrames, *MedianSeconds("idle") * 1e6 / kFrames,
                    *MedianSeconds("moving") / *MedianSeconds("idle"));
    return 0;
}
