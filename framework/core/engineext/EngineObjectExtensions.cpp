/*
 * Adds helpers for engine objects: delayed callbacks as routines, placing under a parent, a screen
 * test, guarded destruction and sorting children by name. The two waits work alike: a public
 * method starts a routine on a component, and the routine counts down once per pass and calls its
 * delegate at the end. Sorting and the public name comparison share one comparer, so both give the
 * same order.
 */
#include "framework/core/engineext/EngineObjectExtensions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace Vorex::Framework {

namespace {

// The comparison of child names, made once for the process: letters compare without case first, so "apple"
// sorts before "Banana" as a reader expects; ties put lower case first, then fall back to code points.
class NameComparer {
public:
    static const NameComparer& Instance() {
        static const NameComparer comparer;
        return comparer;
    }

    // Case only breaks ties between whole names: "apple" comes before "Apple", yet "Apple" comes
    // before "banana", because the folded pass already decides that pair.
    int Compare(std::string_view a, std::string_view b) const {
        if (int folded = Lexicographic(a, b, [](unsigned char c) { return Fold(c); }); folded != 0)
            return folded;
        if (int cased = Lexicographic(a, b, [](unsigned char c) { return CaseRank(c); }); cased != 0)
            return cased;
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }

private:
    // Folds ASCII letters only; other bytes keep their value. As letters become lower case, "_"
    // (95) sorts before every letter, "a" being 97.
    static int Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
    // Lower case before upper case at the same letter.
    static int CaseRank(unsigned char c) { return c >= 'A' && c <= 'Z' ? 1 : 0; }

    // The first differing key decides; with a common prefix the shorter text comes first. Digits
    // are compared one by one, so "Item10" sorts before "Item2".
    template <class Key> static int Lexicographic(std::string_view a, std::string_view b, Key key) {
        std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            // Without the cast to unsigned char, bytes from 128 up could turn negative and sort
            // before ASCII.
            int ka = key(static_cast<unsigned char>(a[i]));
            int kb = key(static_cast<unsigned char>(b[i]));
            if (ka != kb)
                return ka < kb ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
};

} // namespace

Platform::RoutineHandle EngineObjectExtensions::WaitForSecondsExt(const std::shared_ptr<Platform::Behaviour>& component,
                                                                  float duration, VoidDelegate del) {
    return Platform::StartRoutine(component, DoWaitForSecondsExt(component, duration, std::move(del), nullptr));
}

// The parameters are by value because a coroutine copies them into its frame, where they must
// outlive the caller. The unnamed component is held there as well, until the frame is destroyed.
Platform::Routine EngineObjectExtensions::DoWaitForSecondsExt(std::shared_ptr<Platform::Behaviour> /*component*/,
                                                              float duration, VoidDelegate del, VoidDelegate update) {
    float remaining = duration;
    for (;;) {
        // Written as a negation so that a NaN duration ends the wait at once and doesn't loop
        // forever. A duration of zero or less calls `del` on the first pass, without a yield.
        if (!(remaining > 0)) {
            if (del)
                del();
            co_return;
        }
        // With duration 0.5 and frames of 0.2, the passes leave 0.3, 0.1 and -0.1, each followed
        // by `update`; the fourth pass calls `del`. The wait thus ends on the first pass after the
        // time is used up.
        remaining -= Platform::Time::DeltaTime();
        if (update)
            update();
        co_yield nullptr;
    }
}

Platform::RoutineHandle
EngineObjectExtensions::WaitForNextFramesExt(const std::shared_ptr<Platform::Behaviour>& component, int frameCnt,
                                             VoidDelegate del) {
    return Platform::StartRoutine(component, DoWaitForNextFrameExt(component, frameCnt, std::move(del), nullptr));
}

Platform::Routine EngineObjectExtensions::DoWaitForNextFrameExt(std::shared_ptr<Platform::Behaviour> /*component*/,
                                                                int frameCnt, VoidDelegate del, VoidDelegate update) {
    int remaining = frameCnt;
    for (;;) {
        // A count of 2 gives two passes that yield and calls `del` on the third; zero or a
        // negative count calls it on the first.
        if (remaining <= 0) {
            if (del)
                del();
            co_return;
        }
        --remaining;
        if (update)
            update();
        co_yield nullptr;
    }
}

void EngineObjectExtensions::IdentityTransform(const std::shared_ptr<Platform::Transform>& parent,
                                               const std::shared_ptr<Platform::Transform>& target,
                                               bool /*checkParentChanged*/) {
    // The parent is set first, because the local position and scale that follow are relative to
    // it.
    target->SetParent(parent, false);
    target->SetLocalPosition(Platform::Vector3::Zero());
    target->SetLocalScale(Platform::Vector3::One());
}

bool EngineObjectExtensions::IsInScreen(const std::shared_ptr<Platform::Transform>& transform) {
    return IsInScreen(transform->GetPosition());
}

// Treats the origin as the screen centre and ignores z. The borders are outside: at a width of
// 1080, x = 539.9 passes and x = 540 doesn't. An odd size is halved downwards, 1081 also giving
// 540.
bool EngineObjectExtensions::IsInScreen(Platform::Vector3 position) {
    const int halfWidth = Platform::Application::ScreenWidth() / 2;
    const int halfHeight = Platform::Application::ScreenHeight() / 2;
    return std::fabs(position.x) < static_cast<float>(halfWidth) &&
           std::fabs(position.y) < static_cast<float>(halfHeight);
}

void EngineObjectExtensions::DestroyObject(const std::shared_ptr<Platform::Object>& object, float delay) {
    // Comes first because the branch below reads the object's name, which needs a live object.
    if (!Platform::IsAlive(object))
        return;
    // With no current engine nothing is destroyed; only the name is logged.
    if (Platform::Engine::Current() == nullptr) {
        Platform::Log::Info(object->GetName());
        return;
    }
    if (delay <= 0)
        Platform::Object::Destroy(object);
    else
        Platform::Object::Destroy(object, delay);
}

int EngineObjectExtensions::CompareNames(std::string_view a, std::string_view b) {
    return NameComparer::Instance().Compare(a, b);
}

void EngineObjectExtensions::TransformSortChildsByName(const std::shared_ptr<Platform::Transform>& transform,
                                                       bool AscendingOrder) {
    // The children are collected before any is moved, since SetSiblingIndex changes the positions
    // that GetChild reads.
    std::vector<std::shared_ptr<Platform::Transform>> children;
    for (int i = 0; i < transform->ChildCount(); ++i)
        children.push_back(transform->GetChild(i));
    const NameComparer& comparer = NameComparer::Instance();
    // Stable, so children with equal names keep their present order in both directions.
    std::stable_sort(children.begin(), children.end(), [&](const auto& a, const auto& b) {
        auto ownerA = a->GetSceneObject();
        auto ownerB = b->GetSceneObject();
        // The name comes from the owning scene object, or from the transform itself when there is
        // no owner.
        int order =
            comparer.Compare(ownerA ? ownerA->GetName() : a->GetName(), ownerB ? ownerB->GetName() : b->GetName());
        // Both comparisons are strict, as std::stable_sort requires; equal names must answer false
        // either way. Children "b", "A", "a" become "a", "A", "b" ascending and "b", "A", "a"
        // descending.
        return AscendingOrder ? order < 0 : order > 0;
    });
    // Filling from index 0 upwards leaves the places already set untouched, as each later child
    // moves in behind them.
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->SetSiblingIndex(static_cast<int>(i));
}

} // namespace Vorex::Framework
