// Opening a panel through its facade against a plain instantiate and a hand-filled name map (and the same panel
// and added templates loaded from a real bundle written by the content builder: the load stays outside the
// timed region, the opening and its outcome must match the in-code panel's), and pointer
// dispatch through a pass-through against one raycast plus direct dispatch. Both peers do the same work: the
// same template is copied, the same 20 templates are added under the same parents, every name is resolved once
// to the same text component; the dispatch peer raycasts the same 500 targets and delivers the same click.
// Each side's result is checked against the other's. The dispatch canvas holds 500 raycast targets of which two
// (the pass-through and the button behind it) lie under the pointer.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/PairedRuns.h"
#include "client/ui/controls/CButton.h"
#include "client/ui/controls/UITemplateFields.h"
#include "client/ui/panels/UIFacade.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/FileSystem.h"
#include "platform/testing/TempFolder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "tools/content-builder/BundleBuilder.h"

namespace {

using Platform::SceneObject;
using Vorex::Client::UI::UIFacade;

// Ten elements go into each group, so 300 elements make Group0 to Group29. The literal 30 in the
// parent lookups is this count divided by ten and has to change with it.
constexpr int kElements = 300;
// With 20 templates and 30 groups, i % 30 is simply i: Group0 to Group19 receive one added
// instance each and the other groups none.
constexpr int kAdded = 20;
constexpr int kTargets = 500;

// Makes an object with a RectTransform; a null parent leaves it as a root, which is how templates
// and canvases start.
std::shared_ptr<SceneObject> Rect(const std::string& name, const std::shared_ptr<SceneObject>& parent) {
    auto o = SceneObject::Create<Platform::RectTransform>(name);
    if (parent)
        o->GetTransform()->SetParent(parent->GetTransform(), false);
    return o;
}

// Builds the in-code templates that the facade side and the plain side copy. Nothing in the
// benchmarks changes them, so each opening starts from the same state.
struct Fixture {
    // Declared first, so it is constructed before the scene objects below and destroyed after the
    // pointers to them are released.
    Platform::Engine engine;
    std::shared_ptr<SceneObject> facadeTemplate; // with the facade and its entries
    std::shared_ptr<SceneObject> plainTemplate;  // the same hierarchy without a facade
    std::vector<std::shared_ptr<SceneObject>> addTemplates;
    std::vector<std::string> names;

    Fixture() {
        for (int i = 0; i < kAdded; ++i) {
            auto t = Rect("Add" + std::to_string(i), nullptr);
            // Kept inactive like the panels; the plain side therefore has to activate each copy
            // itself after instantiating it.
            t->SetActive(false);
            Rect("Inner", t)->AddComponent<Platform::Image>();
            addTemplates.push_back(t);
        }
        // One loop body fills both templates, so the two hierarchies cannot drift apart. Only the
        // first gets a facade, after the loop.
        for (auto* target : {&facadeTemplate, &plainTemplate}) {
            *target = Rect("Panel", nullptr);
            (*target)->SetActive(false);
            std::shared_ptr<SceneObject> group;
            for (int i = 0; i < kElements; ++i) {
                // Starts a new group at every tenth element: elements 0 to 9 go under Group0, and
                // element 27 goes under Group2.
                if (i % 10 == 0)
                    group = Rect("Group" + std::to_string(i / 10), *target);
                Rect("Element" + std::to_string(i), group)->AddComponent<Platform::Text>();
            }
        }
        auto facade = facadeTemplate->AddComponent<UIFacade>();
        // The i-th text found is paired below with the name "Element" + i, so this relies on the
        // search returning the texts in the order they were created.
        auto texts = facadeTemplate->GetComponentsInChildren<Platform::Text>(true);
        for (int i = 0; i < kElements; ++i) {
            Vorex::Framework::UI::UIElement e;
            e.name = "Element" + std::to_string(i);
            e.reference = texts[static_cast<std::size_t>(i)];
            facade->uiElements->push_back(e);
            names.push_back(e.name);
        }
        // Entry 7, for example, is looked up as "add7", names its instance "Added7" and puts it
        // under Group7. Placed checks this naming and parent rule, and the plain side repeats it
        // by hand.
        for (int i = 0; i < kAdded; ++i) {
            Vorex::Framework::UI::UIAddPrefabElement e;
            e.name = "add" + std::to_string(i);
            e.uiName = "Added" + std::to_string(i);
            e.prefab = addTemplates[static_cast<std::size_t>(i)];
            e.parent = facadeTemplate->GetTransform()->GetChild(i % 30)->GetSceneObject()->GetTransform();
            facade->uiAddPrefabElements->push_back(e);
        }
    }
};

// Built on the first call and kept until the program ends. The other two fixtures call it in their
// constructors, so it is finished before them and destroyed after them, which keeps the engine
// alive while they hold scene objects.
Fixture& F() {
    static Fixture fixture;
    return fixture;
}

// The in-code panel and its added templates as bundle assets: the same names, hierarchy and entries.
struct BundleFixture {
    // Declared before the bundle, so the folder object outlives both the bundle and the template
    // loaded from it.
    Vorex::Testing::TempFolder dir;
    std::shared_ptr<Platform::AssetBundle> bundle;
    std::shared_ptr<SceneObject> panelTemplate;

    void Put(const std::string& name, const std::string& json) {
        // Put("Add3", ...) writes src/ui/Assets/UI/Add3.template.json; the "ui" folder under src
        // gives the bundle that is later loaded from out/ui.
        const std::filesystem::path path = dir.Path() + "/src/ui/Assets/UI/" + name + ".template.json";
        std::filesystem::create_directories(path.parent_path());
        Platform::FileSystem::WriteAllBytes(path, std::vector<std::uint8_t>(json.begin(), json.end()));
    }

    BundleFixture() {
        F(); // the engine
        Vorex::Client::UI::UITemplateFields::Register();
        // Spliced into every object of the JSON, so that each one gets a RectTransform just as
        // Rect gives it in code.
        const std::string rect = R"("transform": {"type": "RectTransform"})";
        for (int i = 0; i < kAdded; ++i)
            Put("Add" + std::to_string(i), R"({"name": "Add)" + std::to_string(i) + R"(", "active": false, )" + rect +
                                               R"(, "children": [{"name": "Inner", )" + rect +
                                               R"(, "components": [{"type": "Image"}]}]})");
        // Two texts grow side by side: the facade's fields as flat indexed keys, and the group
        // objects with their children. Element 12 adds "uiElements.12.name" as "Element12" and
        // "uiElements.12.reference" as the path "Group1/Element12".
        std::string fields, groups;
        for (int i = 0; i < kElements; ++i) {
            const std::string n = std::to_string(i), group = "Group" + std::to_string(i / 10);
            fields += R"("uiElements.)" + n + R"(.name": "Element)" + n + R"(", "uiElements.)" + n +
                      R"(.reference": ")" + group + "/Element" + n + R"(", )";
            // A new group first closes the one before it: at i = 10 the "]}, " ends Group0's child
            // list and object, then Group1 opens. At i = 0 there is nothing to close.
            if (i % 10 == 0)
                groups +=
                    std::string(i ? "]}, " : "") + R"({"name": ")" + group + R"(", )" + rect + R"(, "children": [)";
            // The separating comma is left out for the first element of each group, where i % 10
            // is 0, because the child list has just been opened.
            groups += std::string(i % 10 ? ", " : "") + R"({"name": "Element)" + n + R"(", )" + rect +
                      R"(, "components": [{"type": "Text"}]})";
        }
        // Closes the last group, since no later element comes along to do it.
        groups += "]}";
        for (int i = 0; i < kAdded; ++i) {
            const std::string prefix = R"("uiAddPrefabElements.)" + std::to_string(i) + ".";
            // References are written as text here: the prefab as a lower-case asset name such as
            // "add3.template", the same form the panel is loaded by below, and the parent as a
            // path such as "Group3".
            fields += prefix + R"(name": "add)" + std::to_string(i) + R"(", )" + prefix + R"(uiName": "Added)" +
                      std::to_string(i) + R"(", )" + prefix + R"(prefab": "add)" + std::to_string(i) +
                      R"(.template", )" + prefix + R"(parent": "Group)" + std::to_string(i % 30) + R"(", )";
        }
        // Every field was appended with a trailing comma and space; the last pair is cut off so
        // that the JSON object ends properly. The text must not be empty here, or the size would
        // wrap around.
        fields.resize(fields.size() - 2);
        Put("Panel", R"({"name": "Panel", "active": false, )" + rect + R"(, "components": [{"type": "UIFacade", )" +
                         R"("fields": {)" + fields + R"(}}], "children": [)" + groups + "]}");
        using Vorex::Tools::ContentBuilder::BundleBuilder;
        BundleBuilder::WriteFolder(
            BundleBuilder::Build(BundleBuilder::ReadBundleFolder(dir.Path() + "/src", "Android")), dir.Path() + "/out",
            false);
        // A failed load leaves panelTemplate null, which the bundled benchmark tests before it
        // opens anything.
        bundle = Platform::AssetBundle::LoadFromFile(dir.Path() + "/out/ui");
        if (bundle)
            panelTemplate = bundle->LoadAsset<SceneObject>("panel.template");
    }
};

BundleFixture& B() {
    static BundleFixture fixture;
    return fixture;
}

// Resolved texts, added instances (and those named and placed as the entry says): every side must agree.
struct Outcome {
    std::size_t resolved = 0;
    std::size_t added = 0;
    std::size_t placed = 0;
    // The defaulted comparison covers every member, so a count added to this struct takes part in
    // the checks in main without further work.
    bool operator==(const Outcome&) const = default;
};
// Each opening overwrites its side's outcome, so main compares the results of the last iteration.
Outcome g_facadeOutcome, g_plainOutcome, g_bundledOutcome;

// Yields 1 or 0 so that callers can add it up. A null copy counts as 0 before its name is read;
// copy 4 counts only if it is called "Added4" and its parent "Group4".
std::size_t Placed(const std::shared_ptr<SceneObject>& copy, int i) {
    return copy && copy->GetName() == "Added" + std::to_string(i) &&
           copy->GetTransform()->GetParent()->GetSceneObject()->GetName() == "Group" + std::to_string(i % 30);
}

// Times one call of open per iteration and reports it by hand, so a benchmark using this must be
// registered with UseManualTime. The name lookups and outcome counts happen inside open and are
// timed on every side alike. Destroying the instance each time keeps opened panels from piling up
// in the scene.
template <class Open> void TimePanel(benchmark::State& state, const std::string& name, Open open, Outcome& outcome) {
    std::vector<double> times;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto [instance, result] = open();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        outcome = result;
        Platform::Object::DestroyImmediate(instance); // outside the timed region
    }
    // The name is the key under which main asks for the median, so the two strings must match.
    Vorex::Bench::Record(name, std::move(times));
}

// Used for both the in-code and the bundled template, so those two rows differ only in where the
// panel came from.
std::pair<std::shared_ptr<SceneObject>, Outcome> OpenThroughFacade(const std::shared_ptr<SceneObject>& panel) {
    auto instance = Platform::Object::Instantiate(panel);
    instance->SetActive(true); // creation adds the templates
    auto facade = instance->GetComponent<UIFacade>();
    Outcome o;
    for (auto& n : F().names)
        o.resolved += facade->GetReferenceComponentByType<Platform::Text>(n) != nullptr;
    for (int i = 0; i < kAdded; ++i) {
        // Looks the instance up by the entry's name, "add3", and not by the name the instance
        // itself carries, "Added3".
        auto copy = facade->GetAddPrefabElementInstance("add" + std::to_string(i));
        o.added += copy != nullptr;
        o.placed += Placed(copy, i);
    }
    return std::pair{instance, o};
}

void BM_FacadePanel(benchmark::State& state) {
    TimePanel(
        state, "facade", [] { return OpenThroughFacade(F().facadeTemplate); }, g_facadeOutcome);
}

void BM_BundledFacadePanel(benchmark::State& state) {
    if (!B().panelTemplate) {
        // Returning here skips TimePanel, so no times are recorded under "bundled" and its outcome
        // stays at zero.
        state.SkipWithError("the bundled panel did not load");
        return;
    }
    TimePanel(
        state, "bundled", [] { return OpenThroughFacade(B().panelTemplate); }, g_bundledOutcome);
}

void BM_InstantiateAndMap(benchmark::State& state) {
    TimePanel(
        state, "plain",
        [] {
            auto& f = F();
            auto instance = Platform::Object::Instantiate(f.plainTemplate);
            instance->SetActive(true);
            std::unordered_map<std::string, std::shared_ptr<SceneObject>> added;
            for (int i = 0; i < kAdded; ++i) {
                // Groups were created in order as the panel's only direct children, so child i %
                // 30 is the group of that number, the same parent the facade's entry names.
                auto parent = instance->GetTransform()->GetChild(i % 30);
                auto copy = Platform::Object::Instantiate(f.addTemplates[static_cast<std::size_t>(i)], parent);
                copy->SetName("Added" + std::to_string(i));
                copy->SetActive(true);
                added["add" + std::to_string(i)] = copy;
            }
            std::unordered_map<std::string, std::shared_ptr<Platform::Text>> byName;
            for (auto& t : instance->GetComponentsInChildren<Platform::Text>(true))
                byName[t->GetSceneObject()->GetName()] = t;
            Outcome o;
            // Testing count first keeps operator[] from inserting an empty entry for a missing
            // name.
            for (auto& n : f.names)
                o.resolved += byName.count(n) != 0 && byName[n] != nullptr;
            for (int i = 0; i < kAdded; ++i) {
                o.added += added.count("add" + std::to_string(i));
                // A missing key would be inserted here as null and counted as not placed; the
                // count on the line before has already been taken by then.
                o.placed += Placed(added["add" + std::to_string(i)], i);
            }
            return std::pair{instance, o};
        },
        g_plainOutcome);
}

struct DispatchFixture {
    std::shared_ptr<Platform::EventSystem> system;
    std::shared_ptr<SceneObject> front;
    std::shared_ptr<Tarsel::UI::CButton> button;
    int clicks = 0;

    DispatchFixture() {
        F(); // the engine
        auto canvasObject = Rect("DispatchCanvas", nullptr);
        canvasObject->AddComponent<Platform::Canvas>()->SetSortingOrder(100);
        canvasObject->AddComponent<Platform::GraphicRaycaster>();
        auto back = Rect("Button", canvasObject);
        back->AddComponent<Platform::Image>();
        button = back->AddComponent<Tarsel::UI::CButton>();
        // The listener holds this, so the fixture must stay at one address; the function-local
        // static in D guarantees that.
        button->onClick().AddListener([this] { ++clicks; });
        // Raycast targets that the raycaster tests but that lie beside the pointer.
        for (int i = 0; i < kTargets - 2; ++i) {
            auto target = Rect("Target" + std::to_string(i), canvasObject);
            target->AddComponent<Platform::Image>();
            // Places the fillers in rows of 20 with a step of 110: number 0 at (200, 0), number 19
            // at (2290, 0), number 20 at (200, 110). No x is below 200, while the pointer is at 0.
            // The cast succeeds because Rect creates each object with a RectTransform.
            std::dynamic_pointer_cast<Platform::RectTransform>(target->GetTransform())
                ->SetAnchoredPosition({200.0f + static_cast<float>(i % 20) * 110, static_cast<float>(i / 20) * 110});
        }
        front = Rect("Pass", canvasObject);
        front->AddComponent<Platform::Image>();
        front->AddComponent<Tarsel::UI::CButtonPass>();
        system = SceneObject::Create("Events")->AddComponent<Platform::EventSystem>();
    }
};

DispatchFixture& D() {
    static DispatchFixture fixture;
    return fixture;
}

// Both sides build this event afresh for every click, so its cost falls on both. It names the
// pass-through as the object under the pointer.
Platform::PointerEventData ClickData() {
    Platform::PointerEventData data;
    data.position = {0, 0};
    data.pointerCurrentRaycast.gameObject = D().front;
    return data;
}

int g_passClicks = 0, g_directClicks = 0;

void BM_PassThrough(benchmark::State& state) {
    auto& d = D();
    // The fixture is shared with the other dispatch benchmark, so the count starts again from zero
    // here.
    d.clicks = 0;
    Vorex::Bench::Measure(state, "pass", [&] {
        auto data = ClickData();
        // Only the button's listener raises the count, so a click sent to the pass-through shows
        // up only if it reaches the button.
        Platform::ExecuteEvents::ExecuteHierarchy(d.front, data, Platform::EventKind::PointerClick);
        return d.clicks;
    });
    g_passClicks = d.clicks;
}

void BM_RaycastAndDispatch(benchmark::State& state) {
    auto& d = D();
    d.clicks = 0;
    // Kept outside the measured work so that its storage can be reused from click to click.
    std::vector<Platform::RaycastResult> results;
    Vorex::Bench::Measure(state, "direct", [&] {
        auto data = ClickData();
        d.system->RaycastAll(data, results);
        // Takes the first hit that is neither the front object nor another pass-through, and stops
        // there, so one click is delivered at most once.
        for (auto& hit : results)
            if (hit.gameObject != d.front && !hit.gameObject->GetComponent<Tarsel::UI::CButtonPass>()) {
                Platform::ExecuteEvents::Execute(hit.gameObject, data, Platform::EventKind::PointerClick);
                break;
            }
        return d.clicks;
    });
    g_directClicks = d.clicks;
}

BENCHMARK(BM_FacadePanel)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstantiateAndMap)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BundledFacadePanel)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
// Both dispatch rows need the same iteration count, because main compares their total clicks.
BENCHMARK(BM_PassThrough)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastAndDispatch)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // All three fixtures are built before any benchmark runs; otherwise the first one to use them
    // would pay for the set-up.
    F();
    D();
    B();
    benchmark::Initialize(&argc, argv);
    Vorex::Bench::RunRounds();
    benchmark::Shutdown();
    using Vorex::Bench::MedianSeconds;
    // The medians are tested before being dereferenced, so a comparison is left out when either
    // side recorded no times.
    if (MedianSeconds("facade") && MedianSeconds("plain")) {
        // Equal outcomes are not enough, since two sides that both resolved nothing would agree;
        // the facade's counts must also reach the full 300, 20 and 20.
        if (!(g_facadeOutcome == g_plainOutcome) || g_facadeOutcome.resolved != kElements ||
            g_facadeOutcome.added != kAdded || g_facadeOutcome.placed != kAdded)
            std::printf("MISMATCH: facade %zu names %zu added %zu placed, plain %zu names %zu added %zu placed\n",
                        g_facadeOutcome.resolved, g_facadeOutcome.added, g_facadeOutcome.placed,
                        g_plainOutcome.resolved, g_plainOutcome.added, g_plainOutcome.placed);
        std::printf("Open a panel of %d names and %d added templates: facade %.2f ms, instantiate + map %.2f ms, "
                    "ratio (ours/baseline time): %.2f\n",
                    kElements, kAdded, *MedianSeconds("facade") * 1e3, *MedianSeconds("plain") * 1e3,
                    *MedianSeconds("facade") / *MedianSeconds("plain"));
    }
    if (MedianSeconds("bundled") && MedianSeconds("facade")) {
        if (!(g_bundledOutcome == g_facadeOutcome))
            std::printf("MISMATCH: bundled %zu names %zu added %zu placed, in code %zu names %zu added %zu placed\n",
                        g_bundledOutcome.resolved, g_bundledOutcome.added, g_bundledOutcome.placed,
                        g_facadeOutcome.resolved, g_facadeOutcome.added, g_facadeOutcome.placed);
        std::printf("Open the same panel loaded from a bundle: %.2f ms, in-code template %.2f ms, ratio: %.2f\n",
                    *MedianSeconds("bundled") * 1e3, *MedianSeconds("facade") * 1e3,
                    *MedianSeconds("bundled") / *MedianSeconds("facade"));
    }
    if (MedianSeconds("pass") && MedianSeconds("direct")) {
        // Equal counts of zero would mean that neither route reached the button, so that is
        // reported as a mismatch too.
        if (g_passClicks != g_directClicks || g_passClicks == 0)
            std::printf("MISMATCH: pass-through %d clicks, direct %d clicks\n", g_passClicks, g_directClicks);
        std::printf("Click through a pass-through over %d targets: %.1f us, raycast + direct dispatch %.1f us, "
                    "ratio (ours/baseline time): %.2f\n",
                    kTargets, *MedianSeconds("pass") * 1e6, *MedianSeconds("direct") * 1e6,
                    *MedianSeconds("pass") / *MedianSeconds("direct"));
    }
    return 0;
}
