// Every bridge, one row each: an empty slot raises its exact message and exception kind; a filled slot is
// called (a second fill replaces the first, an empty fill empties it again) and what the target throws passes
// through unchanged. A fill on the main thread while a worker calls is no data race.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "framework/subpackage/VorexAssetException.h"
#include "framework/subpackage/bridge/AndroidJNIUtilBridge.h"
#include "framework/subpackage/bridge/AssetsBridge.h"
#include "framework/subpackage/bridge/CoreBridge.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/WaitUntil.h"

namespace {

using namespace Vorex::Framework::Asset::Subpackage::Bridge;
using Vorex::VorexException;
using Vorex::Framework::Asset::VorexAssetException;

using Hit = std::function<void()>;

// A delegate of signature R(A...) that calls `hit`, or an empty one for an empty `hit`.
template <class Sig> struct Probe;
// Splits a signature into result and parameters, so that the delegate made has the exact type the
// slot takes, whatever its arguments.
template <class R, class... A> struct Probe<R(A...)> {
    // An empty `hit` has to become an empty delegate: wrapped in a lambda it would count as a
    // filled slot and fail with std::bad_function_call instead of the bridge's own message.
    static std::function<R(A...)> Make(Hit hit) {
        if (!hit)
            return nullptr;
        return [hit](A...) -> R {
            // Runs before any result is made, so an exception from `hit` leaves through the bridge
            // just as one from a real target would.
            hit();
            // A reference result needs an object that outlives the call, so it is a static shared
            // by all calls of this signature; `return R{}` would not do for a reference. A bool
            // result takes the next branch and gives false, and a void one takes neither.
            if constexpr (std::is_reference_v<R>) {
                static std::remove_reference_t<R> value{};
                return value;
            } else if constexpr (!std::is_void_v<R>) {
                return R{};
            }
        };
    }
};

// Deduces the signature from the init function it is given and hides it behind one common type,
// which lets slots of different signatures share a single table. For a slot of bool(const
// std::string&), Sig is that type and the probe ignores the string.
template <class Sig> std::function<void(Hit)> Filler(void (*init)(std::function<Sig>)) {
    return [init](Hit hit) { init(Probe<Sig>::Make(std::move(hit))); };
}

// One bridge slot as the tests see it: how to fill it, how to call it and how it fails when empty.
// The inner braces of a row fill the NamedCase base.
struct BridgeCase : Vorex::Testing::NamedCase {
    // Given an empty Hit, this empties the slot again.
    std::function<void(Hit)> fill;
    // Drops the target's result; the tests watch only whether the target ran and what was thrown.
    std::function<void()> call;
    // Compared character for character, so a row keeps the bridge's text as it stands:
    // IsApplicationQuit's has no full stop, and StartRoutine's says StartCoroutine.
    const char* message;
    bool plain; // VorexException itself, not VorexAssetException
};

using CB = CoreBridge;
using AB = AssetsBridge;
using ABU = AssetsBridge::AssetBundleUtils;
// Placeholder arguments for the calls below. They are at namespace scope because the lambdas in
// the table capture nothing, and their values don't matter, as the probes ignore arguments.
const std::string s;
const std::vector<std::string> v;

// A new row also needs the count in CoversEveryBridge raised. `plain` is true in three rows:
// StartRoutine, AttachCurrentThread and DetachCurrentThread.
const BridgeCase kCases[] = {
    {{"ExistsDirectory"},
     Filler(CB::VFileSystem::InitExistsDirectory),
     [] { CB::VFileSystem::ExistsDirectory(s); },
     "Init ExistsDirectory First.",
     false},
    {{"GetVorexSettingPath"},
     Filler(CB::VFileSystem::InitGetVorexSettingPath),
     [] { CB::VFileSystem::GetVorexSettingPath(s); },
     "Init GetVorexSettingPath First.",
     false},
    {{"ExistsFile"},
     Filler(CB::VFileSystem::InitExistsFile),
     [] { CB::VFileSystem::ExistsFile(s); },
     "Init ExistsFile First.",
     false},
    {{"ReadAllBytes"},
     Filler(CB::VFileSystem::InitReadAllBytes),
     [] { CB::VFileSystem::ReadAllBytes(s); },
     "Init ReadAllBytes First.",
     false},
    {{"FormatPathSeparator"},
     Filler(CB::PathUtil::InitFormatPathSeparator),
     [] { CB::PathUtil::FormatPathSeparator(s); },
     "Init FormatPathSeparator First.",
     false},
    {{"EnsureFolder"},
     Filler(CB::FileUtil::InitEnsureFolder),
     [] { CB::FileUtil::EnsureFolder(s); },
     "Init EnsureFolder First.",
     false},
    {{"DeleteFile"},
     Filler(CB::FileUtil::InitDeleteFile),
     [] { CB::FileUtil::DeleteFile(s); },
     "Init DeleteFile First.",
     false},
    {{"LoadAllLines"},
     Filler(CB::FileUtil::InitLoadAllLines),
     [] { CB::FileUtil::LoadAllLines(s); },
     "Init LoadAllLines First.",
     false},
    {{"SaveFileText"},
     Filler(CB::FileUtil::InitSaveFileText),
     [] { CB::FileUtil::SaveFileText(s, s); },
     "Init SaveFileText First.",
     false},
    {{"IsFileExistByPathParts"},
     Filler(CB::OuterPackage::InitIsFileExistByPathParts),
     [] { CB::OuterPackage::IsFileExistByPathParts(v); },
     "Init IsFileExistByPathParts First.",
     false},
    {{"GetRealPath"},
     Filler(CB::OuterPackage::InitGetRealPath),
     [] { CB::OuterPackage::GetRealPath(s); },
     "Init GetRealPath First.",
     false},
    {{"GetRootPath"},
     Filler(CB::OuterPackage::InitGetRootPath),
     [] { CB::OuterPackage::GetRootPath(); },
     "Init GetRootPath First.",
     false},
    {{"IsApplicationQuit"},
     Filler(CB::VorexCore::InitIsApplicationQuit),
     [] { CB::VorexCore::IsApplicationQuit(); },
     "Init IsApplicationQuit First",
     false},
    {{"AddMainThreadTask"},
     Filler(CB::VorexCore::InitAddMainThreadTask),
     [] { CB::VorexCore::AddMainThreadTask([] {}); },
     "Init AddMainThreadTask First.",
     false},
    {{"RegisterUpdate"},
     Filler(CB::VorexCore::InitRegisterUpdate),
     [] { CB::VorexCore::RegisterUpdate({}); },
     "Init RegisterUpdate First.",
     false},
    {{"UnRegisterUpdate"},
     Filler(CB::VorexCore::InitUnRegisterUpdate),
     [] { CB::VorexCore::UnRegisterUpdate({}); },
     "Init UnRegisterUpdate First.",
     false},
    {{"RegisterOnApplicationQuit"},
     Filler(CB::VorexCore::InitRegisterOnApplicationQuit),
     [] { CB::VorexCore::RegisterOnApplicationQuit({}); },
     "Init RegisterOnApplicationQuit First.",
     false},
    {{"UnRegisterOnApplicationQuit"},
     Filler(CB::VorexCore::InitUnRegisterOnApplicationQuit),
     [] { CB::VorexCore::UnRegisterOnApplicationQuit({}); },
     "Init UnRegisterOnApplicationQuit First.",
     false},
    {{"RegisterLateUpdate"},
     Filler(CB::VorexCore::InitRegisterLateUpdate),
     [] { CB::VorexCore::RegisterLateUpdate({}); },
     "Init RegisterLateUpdate First.",
     false},
    {{"UnRegisterLateUpdate"},
     Filler(CB::VorexCore::InitUnRegisterLateUpdate),
     [] { CB::VorexCore::UnRegisterLateUpdate({}); },
     "Init UnRegisterLateUpdate First.",
     false},
    {{"RegisterOnApplicationFocus"},
     Filler(CB::VorexCore::InitRegisterOnApplicationFocus),
     [] { CB::VorexCore::RegisterOnApplicationFocus({}); },
     "Init RegisterOnApplicationFocus First.",
     false},
    {{"UnRegisterOnApplicationFocus"},
     Filler(CB::VorexCore::InitUnRegisterOnApplicationFocus),
     [] { CB::VorexCore::UnRegisterOnApplicationFocus({}); },
     "Init UnRegisterOnApplicationFocus First.",
     false},
    {{"StartRoutine"},
     Filler(CB::VorexCore::InitStartRoutine),
     [] { CB::VorexCore::StartRoutine(Platform::Routine{}); },
     "Init StartCoroutine First.",
     true},
    {{"CombineUri"},
     Filler(CB::UriUtil::InitCombineUri),
     [] { CB::UriUtil::CombineUri(v); },
     "Init CombineUri First.",
     false},
    {{"GetCrc32FromFile"},
     Filler(CB::CRC32Util::InitGetCrc32FromFile),
     [] { CB::CRC32Util::GetCrc32FromFile(s); },
     "Init GetCrc32FromFile First.",
     false},
    {{"CheckAvailableSpaceBytes"},
     Filler(CB::DiskUtils::InitCheckAvailableSpaceBytes),
     [] { CB::DiskUtils::CheckAvailableSpaceBytes(); },
     "Init CheckAvailableSpaceBytes First.",
     false},
    {{"GetRemoteURL"}, Filler(AB::InitGetRemoteURL), [] { AB::GetRemoteURL(); }, "Init GetRemoteURL First.", false},
    {{"GetEnableOptionalPackageHasDuplicateAssets"},
     Filler(AB::InitGetEnableOptionalPackageHasDuplicateAssets),
     [] { AB::GetEnableOptionalPackageHasDuplicateAssets(); },
     "Init GetEnableOptionalPackageHasDuplicateAssets First.",
     false},
    {{"GetAssetBundleOuterPackagePath"},
     Filler(ABU::InitGetAssetBundleOuterPackagePath),
     [] { ABU::GetAssetBundleOuterPackagePath(s); },
     "Init GetAssetBundleOuterPackagePath First.",
     false},
    {{"GetAssetBundlePathParts"},
     Filler(ABU::InitGetAssetBundlePathParts),
     [] { ABU::GetAssetBundlePathParts(s); },
     "Init GetAssetBundlePathParts First.",
     false},
    {{"GetAssetBundlePathPartsRef"},
     Filler(ABU::InitGetAssetBundlePathPartsRef),
     [] {
         // The bridge fills a caller's vector, so the call needs a named object to pass; a fresh
         // one each time carries nothing over.
         std::vector<std::string> parts;
         ABU::GetAssetBundlePathPartsRef(s, parts);
     },
     "Init GetAssetBundlePathPartsRef First.",
     false},
    {{"GetAssetBundleRelativePathParts"},
     Filler(ABU::InitGetAssetBundleRelativePathParts),
     [] { ABU::GetAssetBundleRelativePathParts(s); },
     "Init GetAssetBundleRelativePathParts First.",
     false},
    {{"GetAssetBundleRelativePath"},
     Filler(ABU::InitGetAssetBundleRelativePath),
     [] { ABU::GetAssetBundleRelativePath(s); },
     "Init GetAssetBundleRelativePath First.",
     false},
    {{"AttachCurrentThread"},
     Filler(AndroidJNIUtilBridge::SetAttachCurrentThread),
     [] { AndroidJNIUtilBridge::AttachCurrentThread(); },
     "Init AttachCurrentThread First.",
     true},
    {{"DetachCurrentThread"},
     Filler(AndroidJNIUtilBridge::SetDetachCurrentThread),
     [] { AndroidJNIUtilBridge::DetachCurrentThread(); },
     "Init DetachCurrentThread First.",
     true},
};

// The exact kind and message of an empty slot's failure.
void ExpectEmpty(const BridgeCase& c) {
    // The narrower type is caught first, because a VorexException handler ahead of it would take
    // both kinds and the check of `plain` would lose its meaning.
    try {
        c.call();
        // Reached only when the call returned normally, which means the slot was still filled.
        ADD_FAILURE() << "no exception";
    } catch (const VorexAssetException& e) {
        EXPECT_FALSE(c.plain) << "VorexAssetException where plain VorexException is stated";
        EXPECT_STREQ(e.what(), c.message);
    } catch (const VorexException& e) {
        EXPECT_TRUE(c.plain) << "plain VorexException where VorexAssetException is stated";
        EXPECT_STREQ(e.what(), c.message);
    }
}

class Bridges : public ::testing::TestWithParam<BridgeCase> {
protected:
    // The slots are static and outlive a test, while the first ExpectEmpty needs an untouched one.
    // Clearing afterwards too removes the throwing target that the second test leaves in its slot.
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST_P(Bridges, EmptyFilledRefilledAndEmptiedAgain) {
    const auto& c = GetParam();
    ExpectEmpty(c);

    int first = 0, second = 0;
    // After this fill and call `first` is 1. The next fill and call must raise only `second`; if
    // fills added up instead of replacing, `first` would end at 2.
    c.fill([&] { ++first; });
    c.call();
    c.fill([&] { ++second; });
    c.call();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1) << "the second fill replaces the first";

    // Emptying must restore the very failure of a slot never filled, same kind and same text. It
    // also drops the delegate that refers to the local counters before they go.
    c.fill(nullptr);
    ExpectEmpty(c);
}

TEST_P(Bridges, TheTargetsExceptionPassesThrough) {
    const auto& c = GetParam();
    // A standard exception, unrelated to the framework's own kinds, so wrapping or translating it
    // on the way would change the type caught below.
    c.fill([] { throw std::out_of_range("from the target"); });
    // EXPECT_THROW checks the type but doesn't hand over the exception, so the text is checked in
    // an inner handler. That handler must rethrow, or the outer check would see nothing thrown.
    EXPECT_THROW(
        try { c.call(); } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "from the target");
            throw;
        },
        std::out_of_range);
}

// Runs both tests for each row, so 35 rows give 70 test cases.
INSTANTIATE_TEST_SUITE_P(All, Bridges, ::testing::ValuesIn(kCases), Vorex::Testing::CaseName());

TEST(BridgeTable, CoversEveryBridge) {
    // Counts the table's rows, not the slots the bridge headers declare, so a bridge added without
    // a row doesn't show up here.
    EXPECT_EQ(std::size(kCases), 35u);
}

// Refills while a worker calls: the copy under the lock keeps each call on one whole delegate.
TEST(BridgeThreads, RefillWhileAWorkerCalls) {
    Vorex::Testing::FreshProcess();
    std::atomic<int> calls{0};
    // Filled before the worker starts, since an empty slot throws and an exception leaving a
    // thread's function ends the process. Every version of the target returns true, so the
    // worker's check holds whichever one it meets.
    CB::VFileSystem::InitExistsFile([&](const std::string&) { return ++calls > 0; });
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop.load())
            EXPECT_TRUE(CB::VFileSystem::ExistsFile("a"));
    });
    // Refill until the worker has made many calls through refilled slots.
    const bool called = Vorex::Testing::WaitUntil(
        [&] { return calls.load() >= 2000; }, std::chrono::seconds(30),
        [&] { CB::VFileSystem::InitExistsFile([&](const std::string&) { return ++calls > 0; }); });
    // Set before the join, as the worker loops until it sees this. The outcome is checked only
    // after the join, so a timeout still ends the thread in order.
    stop = true;
    worker.join();
    EXPECT_TRUE(called);
    // The last delegate refers to the local `calls`, so the slot is cleared while that counter
    // still exists.
    Vorex::Testing::FreshProcess();
}

} // namespace
