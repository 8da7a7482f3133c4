// The shadow cache's managers, release helpers, pools, events, log and text builder.
#include <gtest/gtest.h>

#include <stack>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/log/Log.h"
#include "shadow-cache/EventManager.h"
#include "shadow-cache/LogManager.h"
#include "shadow-cache/MemoryManager.h"
#include "shadow-cache/Pool.h"
#include "shadow-cache/tests/ShadowCacheFixture.h"

namespace ShadowCache::Testing {
namespace {

using Infrastructure = ShadowCacheTest;

// Counts its resets and releases into shared counters, so a test sees them after the pool dropped it.
struct Counters {
    int resets = 0;
    int releases = 0;
};
// Tests in one process share this object, so a test that reads it has to clear it first.
Counters g_counters;

// Reset only counts and leaves the id alone, so the id can prove that the pool handed back the
// same object.
class CountedElement : public PoolElement {
public:
    int id = 0;
    void Reset() override { ++g_counters.resets; }
    void Release() override { ++g_counters.releases; }
};

// Counts per object, unlike the element above. The test holds its own pointer and can read the
// count after the container is gone.
class CountedRelease : public IRelease {
public:
    int releases = 0;
    void Release() override { ++releases; }
};

// Instance answers with one object until OnDisable gives up the slot. HasInstance is asked first
// because Instance would fill the slot again.
TEST_F(Infrastructure, OnDisableClearsTheSlotSoTheNextInstanceIsFresh) {
    EventManager& first = EventManager::Instance();
    EXPECT_EQ(&first, &EventManager::Instance());
    first.OnDisable();
    EXPECT_FALSE(EventManager::HasInstance());
    EXPECT_NE(&first, &EventManager::Instance());
}

TEST_F(Infrastructure, RenderTargetHelpersFreeDestroyAndClearOnce) {
    Platform::Application::SetPlaying(false); // edit mode: destroyed at once
    auto rt = std::make_shared<Platform::RenderTexture>(4, 4, 0, Platform::RenderTextureFormat::Default);
    // The helper clears the pointer it is given, so a second owner is needed to look at the
    // texture afterwards.
    auto held = rt;
    MemoryManager::ReleaseRT_Ref(rt);
    EXPECT_EQ(nullptr, rt);
    EXPECT_EQ(1, held->ReleaseCount());
    EXPECT_TRUE(held->IsDestroyed());
    MemoryManager::ReleaseRT_Ref(rt); // a second call does nothing
    EXPECT_EQ(1, held->ReleaseCount());

    // The array holds a null entry on purpose: the helper has to pass over it and still release
    // the others.
    auto array = std::make_shared<std::vector<std::shared_ptr<Platform::RenderTexture>>>();
    auto kept = std::make_shared<Platform::RenderTexture>(2, 2, 0, Platform::RenderTextureFormat::Default);
    array->push_back(kept);
    array->push_back(nullptr);
    MemoryManager::ReleaseRTArray_Ref(array);
    EXPECT_EQ(nullptr, array);
    EXPECT_EQ(1, kept->ReleaseCount());
}

// In play mode the caller's pointer is cleared at once, but the object lives on until the frame
// ends.
TEST_F(Infrastructure, DestroyDefersToTheFrameEndWhilePlaying) {
    Platform::Application::SetPlaying(true);
    std::shared_ptr<Platform::SceneObject> object = Platform::SceneObject::Create("deferred");
    auto held = object;
    MemoryManager::Destroy(object);
    EXPECT_EQ(nullptr, object);
    EXPECT_FALSE(held->IsDestroyed());
    // One engine step brings the frame end at which the waiting object is destroyed.
    engine->Step(0.016f);
    EXPECT_TRUE(held->IsDestroyed());
}

// Values are released per key and not per distinct object: the value under keys 1 and 2 gets two
// calls, the one under key 3 gets one, and the null under key 4 is skipped. A value stored under
// several keys must therefore bear repeated releases.
TEST_F(Infrastructure, ReleaseDicReleasesOncePerKeyEvenForASharedValue) {
    auto shared = std::make_shared<CountedRelease>();
    auto single = std::make_shared<CountedRelease>();
    auto dic = std::make_shared<std::unordered_map<int, std::shared_ptr<CountedRelease>>>();
    (*dic)[1] = shared;
    (*dic)[2] = shared;
    (*dic)[3] = single;
    (*dic)[4] = nullptr;
    MemoryManager::ReleaseDic_IRel(dic);
    EXPECT_EQ(nullptr, dic);
    EXPECT_EQ(2, shared->releases);
    EXPECT_EQ(1, single->releases);
}

TEST_F(Infrastructure, APoolKeepsAHundredAndReleasesTheSurplus) {
    // The counters are global, so the totals below hold only from a cleared start.
    g_counters = {};
    Pool<CountedElement> pool;
    auto fresh = pool.Alloc(); // empty pool: a new element, not reset
    EXPECT_EQ(0, g_counters.resets);
    fresh->id = 7;
    // Free takes ownership, so the plain address is kept to recognise the element when it returns.
    // It is only compared, not followed.
    CountedElement* raw = fresh.get();
    pool.Free(std::move(fresh));
    auto again = pool.Alloc();
    EXPECT_EQ(raw, again.get());
    EXPECT_EQ(7, again->id);
    // A full round trip through the pool costs exactly one reset.
    EXPECT_EQ(1, g_counters.resets);
    // The index points at the last stored element: -1 means empty, and 99 means that all hundred
    // places are taken.
    EXPECT_EQ(-1, pool.CurIndex());

    // The pool is empty at this point, so this fills it exactly to its capacity.
    for (int i = 0; i < Pool<CountedElement>::CAPACITY; ++i)
        pool.Free(std::make_unique<CountedElement>());
    EXPECT_EQ(99, pool.CurIndex());
    // The surplus element is released at once instead of being stored, so the index stays at 99
    // and the release count goes to 1.
    pool.Free(std::move(again)); // the 101st
    EXPECT_EQ(99, pool.CurIndex());
    EXPECT_EQ(1, g_counters.releases);
    pool.Release();
    // 1 for the surplus element plus 100 for those the pool still held.
    EXPECT_EQ(101, g_counters.releases);
}

// Before Init there is no map of pools and Alloc gives null. Afterwards Alloc gives a new element
// even when its type has no pool yet.
TEST_F(Infrastructure, PoolManagerAnswersNothingBeforeInitAndMakesPoolsOnlyOnFree) {
    PoolManager& manager = PoolManager::Instance();
    EXPECT_EQ(nullptr, manager.Alloc<PoolVector3>());
    manager.Init();
    auto element = manager.Alloc<PoolVector3>();
    ASSERT_NE(nullptr, element);
    EXPECT_EQ(nullptr, manager.FindPool<PoolVector3>()); // Alloc never makes a pool
    element->vector = {1, 2, 3};
    // Compared with the reused element below to show that the same object comes back.
    auto* raw = element.get();
    manager.Free(std::move(element));
    ASSERT_NE(nullptr, manager.FindPool<PoolVector3>());
    auto reused = manager.Alloc<PoolVector3>();
    EXPECT_EQ(raw, reused.get());
    // The vector was (1, 2, 3) when it was freed, so its reset clears the value before it is used
    // again.
    EXPECT_EQ(Platform::Vector3::Zero(), reused->vector);
    manager.OnDisable();
    EXPECT_EQ(nullptr, PoolManager::Instance().Alloc<PoolVector3>()); // fresh manager without a map
}

// Writes each call as text into a list shared by several listeners, so one comparison checks who
// was called, with which arguments and in what order.
struct Listener {
    // Not owned: the list has to outlive every listener that points to it.
    std::vector<std::string>* calls;
    std::string name;
    void OnNone() { calls->push_back(name + "()"); }
    void OnOne(int a) { calls->push_back(name + "(" + std::to_string(a) + ")"); }
    void OnTwo(int a, int b) { calls->push_back(name + "(" + std::to_string(a) + "," + std::to_string(b) + ")"); }
    // Has the same signature as OnTwo but leaves a different text, so two callbacks on one target
    // can be told apart.
    void OnTwoOther(int, int) { calls->push_back(name + ".other"); }
};

TEST_F(Infrastructure, EventsRegisterOncePerCallbackAndKeepTheShapesApart) {
    std::vector<std::string> calls;
    Listener a{&calls, "a"}, b{&calls, "b"};
    auto& events = EventManager::Instance();
    // Kept in a variable because the same callback is needed again to unregister it.
    const auto aTwo = EventManager::Callback2::Bind(&a, &Listener::OnTwo);
    events.RegisterEvent(EEventType::ReadyToRender, aTwo);
    // Bound anew, yet equal to the first because target and method are the same, so it is refused
    // and a(3,1) appears only once.
    events.RegisterEvent(EEventType::ReadyToRender, EventManager::Callback2::Bind(&a, &Listener::OnTwo)); // again
    events.RegisterEvent(EEventType::ReadyToRender, EventManager::Callback1::Bind(&b, &Listener::OnOne));
    events.RegisterEvent(EEventType::ReadyToRender, EventManager::Callback0::Bind(&b, &Listener::OnNone));
    events.RegisterEvent(EEventType::ReadyToRender, EventManager::Callback2::Bind(&b, &Listener::OnTwo));

    events.PushEvent(EEventType::ReadyToRender, 3, 1);
    EXPECT_EQ((std::vector<std::string>{"a(3,1)", "b(3,1)"}), calls); // registration order, two-argument only
    calls.clear();
    events.PushEvent(EEventType::SunDurationFinish); // nobody registered: dropped
    // A single argument reaches only the one-argument callback, although all three shapes are
    // registered for this event.
    events.PushEvent(EEventType::ReadyToRender, 5);
    EXPECT_EQ((std::vector<std::string>{"b(5)"}), calls);

    calls.clear();
    // Removes this one callback; the other two-argument listener still gets the next push.
    events.UnregisterEvent(EEventType::ReadyToRender, aTwo);
    events.PushEvent(EEventType::ReadyToRender, 0, 1);
    EXPECT_EQ((std::vector<std::string>{"b(0,1)"}), calls);
}

TEST_F(Infrastructure, DifferentCallbacksAreDifferentEvenOnOneTargetOrOneFunction) {
    // Keying by a hash code alone let two callbacks collide: the second was refused and removing one removed both.
    std::vector<std::string> calls;
    Listener a{&calls, "a"}, b{&calls, "b"};
    auto& events = EventManager::Instance();
    // Shares its target with the callback registered next and its signature with all of them; only
    // the method differs.
    const auto aOther = EventManager::Callback2::Bind(&a, &Listener::OnTwoOther);
    events.RegisterEvent(EEventType::ReadyToRender, EventManager::Callback2::Bind(&a, &Listener::OnTwo));
    events.RegisterEvent(EEventType::ReadyToRender, aOther);
    events.RegisterEvent(EEventType::ReadyToRender, EventManager::Callback2::Bind(&b, &Listener::OnTwo));
    // Both neighbours must survive this: the one on the same target and the one on the other
    // listener.
    events.UnregisterEvent(EEventType::ReadyToRender, aOther);
    events.PushEvent(EEventType::ReadyToRender, 1, 1);
    EXPECT_EQ((std::vector<std::string>{"a(1,1)", "b(1,1)"}), calls);
}

// The adder registers a listener for the very event being dispatched. A dispatch over a snapshot,
// or over a length taken beforehand, would leave the list of calls empty.
TEST_F(Infrastructure, ACallbackAddedDuringDispatchRunsInTheSameDispatch) {
    std::vector<std::string> calls;
    Listener late{&calls, "late"};
    struct Adder {
        Listener* late;
        void Add() {
            EventManager::Instance().RegisterEvent(EEventType::SunDurationFinish,
                                                   EventManager::Callback0::Bind(late, &Listener::OnNone));
        }
    } adder{&late};
    EventManager::Instance().RegisterEvent(EEventType::SunDurationFinish,
                                           EventManager::Callback0::Bind(&adder, &Adder::Add));
    EventManager::Instance().PushEvent(EEventType::SunDurationFinish);
    EXPECT_EQ((std::vector<std::string>{"late()"}), calls);
}

// The reference taken before OnDisable is used again afterwards, so the old manager must still
// accept calls and simply do nothing with them.
TEST_F(Infrastructure, AfterOnDisablePushesAndRegistrationsDoNothing) {
    std::vector<std::string> calls;
    Listener a{&calls, "a"};
    EventManager& events = EventManager::Instance();
    events.RegisterEvent(EEventType::ReadyToRender, EventManager::Callback2::Bind(&a, &Listener::OnTwo));
    events.OnDisable();
    events.RegisterEvent(EEventType::ReadyToRender, EventManager::Callback2::Bind(&a, &Listener::OnTwo));
    events.PushEvent(EEventType::ReadyToRender, 1, 1);
    EventManager::Instance().PushEvent(EEventType::ReadyToRender, 1, 1); // the fresh manager has nobody
    EXPECT_TRUE(calls.empty());
}

// Levels are switched on one by one: enabling Error does not let warnings through.
TEST_F(Infrastructure, TheLogIsSilentUntilALevelIsEnabledAndWrapsInWhite) {
    Platform::LogCapture capture;
    LogManager& log = LogManager::Instance();
    log.LogWarning("hidden");
    log.LogError("hidden");
    log.EnableLogLevel(ELogLevel::Error);
    log.LogWarning("still hidden");
    EXPECT_EQ(0u, capture.Count(Platform::LogLevel::Warning));
    log.SetLogEnabled(ELogLevel::Warning, true);
    log.LogWarning("platform do not support tex2darray!!!");
    log.LogWarning(""); // an empty message is never sent
    EXPECT_TRUE(
        capture.Has(Platform::LogLevel::Warning, "<color=#FFFFFF> platform do not support tex2darray!!! </color>"));
    // Of the four warnings sent, two came before the level was on and one was empty, which leaves
    // one.
    EXPECT_EQ(1u, capture.Count(Platform::LogLevel::Warning));
    // The only error so far was logged before its level was enabled; it is dropped and not kept
    // for later.
    EXPECT_EQ(0u, capture.Count(Platform::LogLevel::Error));
    // The colour becomes two hex digits per channel: 1 gives FF, 0.5 x 255 = 127.5 rounds to 80,
    // and 0 gives 00. Alpha is left out.
    log.LogCore("tinted", ELogLevel::Error, Platform::Color{1, 0.5f, 0, 0.2f});
    EXPECT_TRUE(capture.Has(Platform::LogLevel::Error, "<color=#FF8000> tinted </color>"));
    log.SetLogEnabled(ELogLevel::Warning, false);
    EXPECT_FALSE(log.IsLogLevelEnable(ELogLevel::Warning));
    // The static form tests the level value it is given and not the manager's own state, so it
    // answers true although Warning has just been switched off.
    EXPECT_TRUE(LogManager::IsLogLevelEnable(6, ELogLevel::Warning));
}

TEST_F(Infrastructure, ConcatStrStackListsTopFirstWithSeparatorsBetweenNeighbours) {
    std::stack<std::string> stack;
    for (const char* text : {"first", "second", "third"})
        stack.push(text);
    // Passed by pointer, so that "no separator" can be told from a separator text.
    const std::string separator = " / ";
    EXPECT_EQ("third / second / first", StringManager::Instance().ConcatStrStack(stack, &separator));
    // The stack is passed by reference and emptied by the call, so a caller who needs the entries
    // again has to keep a copy.
    EXPECT_TRUE(stack.empty());
    stack.push("only");
    // A single entry has no neighbour and so gets no separator.
    EXPECT_EQ("only", StringManager::Instance().ConcatStrStack(stack, &separator));
    // A null separator gives no value at all instead of an empty text.
    EXPECT_EQ(std::nullopt, StringManager::Instance().ConcatStrStack(stack, nullptr));
    EXPECT_EQ("a1.5", StringManager::Instance().ConcatStr(std::vector<std::string_view>{"a", "1.5"}));
}

} // namespace
} // namespace ShadowCache::Testing
