/*
 * Hooks three phases into the engine's player loop and runs the update items held in one
 * process-wide State. The player loop calls Update, PreLateUpdate and LateUpdate; each opens a
 * Pass and runs its array through RunItems inside Guarded, and Update then walks the parallel task
 * lists. Stored arrays are not edited in place: the setters replace them whole through Assign,
 * which keeps the old one alive during a pass. SetupLoop installs the phases and the reporter;
 * Dispose destroys the items but leaves the phases, the reporter and the task lists.
 */
#include "app-core/app/GameLoop.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <typeindex>

#include "app-core/timers/TimerManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/process/ProcessReset.h"

namespace OrbCore {
namespace {

constexpr std::size_t kInitialTaskCapacity = 16;
enum Slot : std::size_t { kUpdate = 0, kPreLate = 1, kLate = 2 };

struct State {
    // Indexed by Slot; null until a phase gets items, and again after Dispose.
    std::array<std::shared_ptr<const GameLoop::Items>, 3> arrays;
    std::vector<std::shared_ptr<IParallelList>> customUpdateTaskList;
    std::shared_ptr<BugReport> bugReport;
    // Arrays replaced while a pass runs: their items may be running, so they live until the pass ends.
    int passDepth = 0;
    std::vector<std::shared_ptr<const GameLoop::Items>> retired;
};

// Built on first use, so callers do not depend on the order in which files initialise their
// statics.
State& S() {
    static State state;
    return state;
}

// The items and task lists are dropped without their Destroy: the engine they would reach may be gone already.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::AppCore, "GameLoop", [] { S() = State{}; });

// Marks a pass as running for its scope. Passes may nest: when depth falls from 2 to 1 the retired
// arrays stay, because the outer pass may still be inside one of their items; only the fall to 0
// frees them.
struct Pass {
    Pass() { ++S().passDepth; }
    ~Pass() {
        if (--S().passDepth == 0 && !S().retired.empty())
            S().retired.clear();
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
};

void Report(const std::exception& e) {
    if (auto report = S().bugReport)
        report->ReportException(e);
}

// Runs `phase` and hands its first exception to the reporter.
template <class F> void Guarded(F&& phase) {
    try {
        phase();
    } catch (const std::exception& e) {
        Report(e);
    } catch (...) {
        // The reporter takes only std::exception, so anything else thrown is wrapped in one.
        Report(std::runtime_error("unknown exception"));
    }
}

void RunItems(Slot slot) {
    const auto& field = S().arrays[slot];
    // With 3 items at the start, a 5-item array assigned by the first still ends the pass after
    // index 2, and a 1-item array ends it before index 1.
    const std::size_t length = field ? field->size() : 0;
    for (std::size_t i = 0; i < length; ++i) {
        const GameLoop::Items* current = field.get(); // re-read: an item may assign a new array
        if (!current || i >= current->size())
            break;
        // The raw pointer outlasts a replacement made inside Execute, because Assign retires the
        // old array while a pass runs.
        IUpdate* item = (*current)[i].get();
        if (item && item->CheckCondition())
            item->Execute();
    }
}

void WalkTaskLists() {
    auto& tasks = S().customUpdateTaskList;
    std::size_t count = tasks.size();
    // Lists added during the walk wait for the next frame. Say A and B are present and A adds C,
    // then completes: erasing A lowers count to 1 and moves B to index 0, so B still runs and C
    // does not.
    for (std::size_t i = 0; i < count && i < tasks.size();) {
        const std::shared_ptr<IParallelList> list = tasks[i]; // kept while it runs
        bool remove = false;
        try {
            if (list)
                list->Update();
        } catch (...) {
            remove = true; // dropped silently
        }
        // A list that threw is removed without being asked for its state; a null entry goes as
        // well.
        if (!remove)
            remove = !list || list->isCompleted() || list->isCancel();
        if (remove) {
            tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
            --count; // the walk ends at the lists it started with
        } else {
            ++i;
        }
    }
}

GameLoop::Items CopyOf(Slot slot) {
    const auto& field = S().arrays[slot];
    return field ? *field : GameLoop::Items{};
}

void Assign(Slot slot, std::shared_ptr<const GameLoop::Items> items) {
    auto& s = S();
    // Outside a pass the old array is released at once, along with any item that nobody else
    // holds.
    if (s.passDepth > 0 && s.arrays[slot])
        s.retired.push_back(s.arrays[slot]);
    s.arrays[slot] = std::move(items);
}

bool Holds(const Platform::PlayerLoop::Phase& phase, const std::type_info& marker) {
    return std::any_of(phase.subSystems.begin(), phase.subSystems.end(),
                       [&](const auto& entry) { return entry.type == std::type_index(marker); });
}

template <class Marker> Platform::PlayerLoop::Entry EntryOf(const char* name, void (*update)()) {
    return Platform::PlayerLoop::Entry{typeid(Marker), name, update, 0};
}

} // namespace

void GameLoop::SetupLoop(std::shared_ptr<BugReport> bugReport) {
    auto& s = S();
    s.bugReport = std::move(bugReport);
    // Dispose does not touch the task lists, so those of an earlier application are dropped here.
    s.customUpdateTaskList.clear();
    s.customUpdateTaskList.reserve(kInitialTaskCapacity);

    // `loop` is a local copy; the insertions take effect only when SetPlayerLoop hands it back.
    auto loop = Platform::PlayerLoop::GetCurrentPlayerLoop();
    for (auto& phase : loop) {
        auto& entries = phase.subSystems;
        if (phase.phase == Platform::PlayerLoopPhase::Update) {
            if (!Holds(phase, typeid(GameUpdate)))
                entries.insert(entries.begin(), EntryOf<GameUpdate>("GameLoop.GameUpdate", &GameLoop::Update));
        } else if (phase.phase == Platform::PlayerLoopPhase::PreLateUpdate) {
            if (!Holds(phase, typeid(GamePerLateUpdate)))
                entries.insert(entries.begin(),
                               EntryOf<GamePerLateUpdate>("GameLoop.GamePerLateUpdate", &GameLoop::PreLateUpdate));
            if (!Holds(phase, typeid(GameLateUpdate)))
                entries.push_back(EntryOf<GameLateUpdate>("GameLoop.GameLateUpdate", &GameLoop::LateUpdate));
        }
    }
    Platform::PlayerLoop::SetPlayerLoop(loop);
    // Only the Update array is replaced. A caller that later assigns its own array must carry this
    // TimerManager over, or it drops out of the loop.
    Assign(kUpdate, std::make_shared<const Items>(Items{std::make_shared<TimerManager>()}));
}

void GameLoop::Dispose() {
    auto& s = S();
    Guarded([&] {
        for (Slot slot : {kUpdate, kPreLate, kLate}) {
            // Holds the array during the walk, even if an item's Destroy assigns a new one to the
            // slot.
            const auto items = s.arrays[slot];
            if (!items)
                continue;
            for (const auto& item : *items)
                if (item)
                    item->Destroy();
        }
        // A second round, so the arrays can still be read from any Destroy. When disposal happens
        // inside a pass, Assign retires the arrays, the running item survives, and RunItems stops
        // at the null slot.
        for (Slot slot : {kUpdate, kPreLate, kLate})
            Assign(slot, nullptr);
    });
}

void GameLoop::AddCustomTaskQueue(std::shared_ptr<IParallelList> taskQueue) {
    S().customUpdateTaskList.push_back(std::move(taskQueue));
}

GameLoop::Items GameLoop::updateLoopItems() {
    return CopyOf(kUpdate);
}
void GameLoop::SetUpdateLoopItems(const Items& items) {
    Assign(kUpdate, std::make_shared<const Items>(items));
}
GameLoop::Items GameLoop::preLateUpdateLoopItems() {
    return CopyOf(kPreLate);
}
void GameLoop::SetPreLateUpdateLoopItems(const Items& items) {
    Assign(kPreLate, std::make_shared<const Items>(items));
}
GameLoop::Items GameLoop::lateUpdateLoopItems() {
    return CopyOf(kLate);
}
void GameLoop::SetLateUpdateLoopItems(const Items& items) {
    Assign(kLate, std::make_shared<const Items>(items));
}
int GameLoop::customTaskQueueCount() {
    return static_cast<int>(S().customUpdateTaskList.size());
}

void GameLoop::Update() {
    if (!Platform::Application::IsPlaying())
        return;
    Pass pass;
    // Items and task lists share one guard, so an item that throws also keeps the task lists from
    // running in that frame.
    Guarded([] {
        RunItems(kUpdate);
        WalkTaskLists();
    });
}

void GameLoop::PreLateUpdate() {
    // The array is tested first, so a phase without items asks the engine nothing and opens no
    // pass.
    if (!S().arrays[kPreLate] || !Platform::Application::IsPlaying())
        return;
    Pass pass;
    Guarded([] { RunItems(kPreLate); });
}

void GameLoop::LateUpdate() {
    if (!S().arrays[kLate] || !Platform::Application::IsPlaying())
        return;
    Pass pass;
    Guarded([] { RunItems(kLate); });
}

} // namespace OrbCore
