// The subpackage guard in front of every subpackage call. Each row runs one call three ways: with subpackages on
// but no subpackage loader (the neutral answer, no log), with the bundle loader as subpackage loader (the call
// reaches it with its arguments and its answer comes back), and in resources mode (the warning and the neutral
// answer).
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "framework/asset/tests/AssetFixture.h"
#include "platform/testing/NamedCase.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Platform::LogLevel;
using Tags = std::vector<std::string>;

// Stands for the answer of a call that returns nothing, so void calls fit the same string
// comparison as the others. Such a row has the same answer with and without a loader; what the
// loader recorded tells the cases apart.
constexpr const char* kVoid = "-";
const Tags kTags = {"a"};

// Copies the callable into the returned function, which runs it anew at each use and then answers
// kVoid.
template <class F> std::function<std::string()> Void(F call) {
    return [call] {
        call();
        return std::string(kVoid);
    };
}

std::string Show(bool v) {
    return v ? "true" : "false";
}
std::string Show(double v) {
    return Text(v);
}
std::string Show(std::int32_t v) {
    return std::to_string(v);
}
std::string Show(const std::optional<std::vector<std::string>>& v) {
    return v ? Text(*v) : "none";
}
// An unordered_map has no fixed order, so this text is fit for comparison only while a map holds
// at most one entry, as in the expected t=1.5; of the table. An absent map gives none, an empty
// one an empty string.
std::string Show(const std::optional<std::unordered_map<std::string, double>>& v) {
    if (!v)
        return "none";
    std::string out;
    for (const auto& [tag, size] : *v)
        out += tag + "=" + Text(size) + ";";
    return out;
}
std::string Show(const std::optional<std::unordered_map<std::string, std::vector<std::string>>>& v) {
    if (!v)
        return "none";
    std::string out;
    for (const auto& [res, tags] : *v)
        out += res + "=" + Text(tags) + ";";
    return out;
}
template <class T> std::string Show(const std::shared_ptr<T>& v) {
    return v ? "object" : "null";
}

// The type that call returns picks the Show overload. The overloads have to stand above this
// template, because lookup at the point of use adds only the namespaces of the argument's type,
// and those of double or std::optional don't contain this one.
template <class F> std::function<std::string()> Shown(F call) {
    return [call] { return Show(call()); };
}

// The name sits in the base NamedCase, so each row of the table opens with an inner pair of braces
// for it before the four own fields.
struct PassThroughCase : NamedCase {
    // Runs three times in one test, once in each setup, so it must not keep state between runs.
    std::function<std::string()> call;
    const char* fallback;  // the answer when the call reaches no loader
    std::string forwarded; // what the subpackage loader records
    const char* answer;    // the answer when it does
};

const PassThroughCase kPassThrough[] = {
    {{"DownloadSubpackageBundles"},
     Void([] { AssetManager::DownloadSubpackageBundles(nullptr, kTags); }),
     kVoid,
     Call("DownloadSubpackage", -1, -1.0, false, kTags),
     kVoid},
    {{"DownloadSubpackageBundlesMax"},
     Void([] { AssetManager::DownloadSubpackageBundles(3, nullptr, kTags); }),
     kVoid,
     Call("DownloadSubpackage", 3, -1.0, false, kTags),
     kVoid},
    {{"DownloadSubpackageInBackground"},
     Void([] { AssetManager::DownloadSubpackageInBackground(1024, nullptr, kTags); }),
     kVoid,
     Call("DownloadSubpackage", 1, 1024.0, true, kTags),
     kVoid},
    {{"AppendDownloadTags"},
     Void([] { AssetManager::AppendDownloadTags(nullptr, kTags); }),
     kVoid,
     Call("AppendDownloadTags", -1, -1.0, false, kTags),
     kVoid},
    {{"AppendDownloadTagsMax"},
     Void([] { AssetManager::AppendDownloadTags(4, nullptr, kTags); }),
     kVoid,
     Call("AppendDownloadTags", 4, -1.0, false, kTags),
     kVoid},
    {{"AppendDownloadTagsInBackground"},
     Void([] { AssetManager::AppendDownloadTagsInBackground(512, nullptr, kTags); }),
     kVoid,
     Call("AppendDownloadTags", 1, 512.0, true, kTags),
     kVoid},
    {{"IsSubpackageReadyTag"},
     Shown([] { return AssetManager::IsSubpackageReady(std::optional<std::string>("late")); }),
     "true",
     Call("IsSubpackageReady", std::optional<std::string>("late")),
     "false"},
    {{"IsSubpackageReadyTagsStopsAtTheFirstNotReady"},
     Shown([] {
         // The test marks late as not ready. a is asked first and is ready, late answers false and
         // ends the loop, so the last recorded call names late; had b been asked too, the record
         // would end with b.
         return AssetManager::IsSubpackageReady(Tags{"a", "late", "b"});
     }),
     "true",
     Call("IsSubpackageReady", std::optional<std::string>("late")),
     "false"},
    {{"PauseDownloading"}, Void([] { AssetManager::PauseDownloading(); }), kVoid, Call("PauseDownloading"), kVoid},
    {{"SetLimitSpeed"}, Void([] { AssetManager::SetLimitSpeed(2.5); }), kVoid, Call("SetLimitSpeed", 2.5), kVoid},
    {{"SetCarrierDataNetworkDownloading"},
     Void([] { AssetManager::SetCarrierDataNetworkDownloading(true); }),
     kVoid,
     Call("SetCarrierDataNetworkDownloading", true),
     kVoid},
    {{"SetAllowDownloadInBackground"},
     Void([] { AssetManager::SetAllowDownloadInBackground(true); }),
     kVoid,
     Call("SetAllowDownloadInBackground", true),
     kVoid},
    {{"GetCarrierDataNetworkDownloadingAllowed"},
     Shown([] { return AssetManager::GetCarrierDataNetworkDownloadingAllowed(); }),
     "false",
     Call("GetCarrierDataNetworkDownloadingAllowed"),
     "true"},
    {{"IsBackgroundDownloadAllowed"},
     Shown([] { return AssetManager::IsBackgroundDownloadAllowed(); }),
     "false",
     Call("IsBackgroundDownloadAllowed"),
     "true"},
    {{"GetIsAutoRetryDownloading"},
     Shown([] { return AssetManager::GetIsAutoRetryDownloading(); }),
     "false",
     Call("GetIsAutoRetryDownloading"),
     "true"},
    {{"SetCdnUrlText"}, Void([] { AssetManager::SetCdnUrl("a;b"); }), kVoid, Call("SetCdnUrl", "a;b"), kVoid},
    {{"SetCdnUrlList"},
     Void([] {
         AssetManager::SetCdnUrl(Tags{"a", "b"});
     }),
     kVoid,
     Call("SetCdnUrl", Tags{"a", "b"}),
     kVoid},
    {{"SetSucNotificationStr"},
     Void([] { AssetManager::SetSucNotificationStr("ok"); }),
     kVoid,
     Call("SetSucNotificationStr", "ok"),
     kVoid},
    {{"SetFailNotificationStr"},
     Void([] { AssetManager::SetFailNotificationStr("no"); }),
     kVoid,
     Call("SetFailNotificationStr", "no"),
     kVoid},
    {{"SetKeepAliveNotificationStr"},
     Void([] { AssetManager::SetKeepAliveNotificationStr("on"); }),
     kVoid,
     Call("SetKeepAliveNotificationStr", "on"),
     kVoid},
    {{"SetShowBackgroundDownloadProgress"},
     Void([] { AssetManager::SetShowBackgroundDownloadProgress(true, "d", "c", false); }),
     kVoid,
     Call("SetShowBackgroundDownloadProgress", true, "d", "c", false),
     kVoid},
    {{"SetKeepAliveMusicVolum"},
     Void([] { AssetManager::SetKeepAliveMusicVolum(0.5f); }),
     kVoid,
     Call("SetKeepAliveMusicVolum", 0.5f),
     kVoid},
    {{"SetCustomKeepAliveMusicClips"},
     Void([] { AssetManager::SetCustomKeepAliveMusicClips("clip"); }),
     kVoid,
     Call("SetCustomKeepAliveMusicClips", "clip"),
     kVoid},
    {{"SetNotificationSmallIcon"},
     Void([] { AssetManager::SetNotificationSmallIcon("n", "t", 1, 2, 3); }),
     kVoid,
     Call("SetNotificationSmallIcon", "n", "t", 1, 2, 3),
     kVoid},
    {{"SetNetworkStatusObseverUrls"},
     Void([] { AssetManager::SetNetworkStatusObseverUrls("h1;h2"); }),
     kVoid,
     Call("SetNetworkStatusObseverUrls", "h1;h2"),
     kVoid},
    {{"JumpNotificationPermissionSetting"},
     Void([] { AssetManager::JumpNotificationPermissionSetting(); }),
     kVoid,
     Call("JumpNotificationPermissionSetting"),
     kVoid},
    {{"GetTag2SizeDic"},
     Shown([] { return AssetManager::GetTag2SizeDic(true); }),
     "none",
     Call("GetTag2SizeDic", true),
     "t=1.5;"},
    {{"GetSubPackageSize"},
     [] {
         // Both start at -1, a value in neither expected answer, so 0/0 shows that the call writes
         // both outputs even when no loader is reached.
         double total = -1, complete = -1;
         AssetManager::GetSubPackageSize(total, complete, false);
         return Text(total) + "/" + Text(complete);
     },
     "0/0",
     Call("GetSubPackageSize", false),
     "100/40"},
    {{"IsHardDiskEnough"},
     Shown([] { return AssetManager::IsHardDiskEnough(kTags); }),
     "true",
     Call("IsHardDiskEnough", kTags),
     "false"},
    {{"CalcUnCompleteChunkSizeForTag"},
     Shown([] { return AssetManager::CalcUnCompleteChunkSizeForTag("a"); }),
     "0",
     Call("CalcUnCompleteChunkSizeForTag", "a"),
     "5"},
    {{"GetSizeToDownloadOfTag"},
     Shown([] { return AssetManager::GetSizeToDownloadOfTag("a"); }),
     "0",
     Call("GetSizeToDownloadOfTag", "a"),
     "6"},
    {{"GetTagSize"}, Shown([] { return AssetManager::GetTagSize("a"); }), "0", Call("GetTagSize", "a"), "7"},
    {{"CheckRemoteFileStatus"},
     Void([] { AssetManager::CheckRemoteFileStatus(nullptr); }),
     kVoid,
     Call("CheckRemoteFileStatus"),
     kVoid},
    {{"SetAssetLoadExceptionObserver"},
     Void([] { AssetManager::SetAssetLoadExceptionObserver(nullptr); }),
     kVoid,
     Call("SetAssetLoadExceptionObserver"),
     kVoid},
    {{"SetAssetRemoteLoadObserver"},
     Void([] { AssetManager::SetAssetRemoteLoadObserver(nullptr); }),
     kVoid,
     Call("SetAssetRemoteLoadObserver"),
     kVoid},
    {{"SetSubPackageTagStatusObserver"},
     Void([] { AssetManager::SetSubPackageTagStatusObserver(nullptr); }),
     kVoid,
     Call("SetTagStatusObserver"),
     kVoid},
    {{"AddPercentNotification"},
     Void([] { AssetManager::AddPercentNotification("a", 50, "half"); }),
     kVoid,
     Call("AddPercentNotification", "a", 50, "half"),
     kVoid},
    {{"ClearPercentNotificationTag"},
     Void([] { AssetManager::ClearPercentNotification("a"); }),
     kVoid,
     Call("ClearPercentNotification", "a"),
     kVoid},
    {{"ClearPercentNotification"},
     Void([] { AssetManager::ClearPercentNotification(); }),
     kVoid,
     Call("ClearPercentNotification"),
     kVoid},
    {{"SetIsAutoRetryDownloading"},
     Void([] { AssetManager::SetIsAutoRetryDownloading(true); }),
     kVoid,
     Call("SetIsAutoRetryDownloading", true),
     kVoid},
    {{"BeginBatchRemoteLoading"},
     Void([] { AssetManager::BeginBatchRemoteLoading(2); }),
     kVoid,
     Call("BeginBatchRemoteLoading", 2.0f),
     kVoid},
    {{"EndBatchRemoteLoading"},
     Void([] { AssetManager::EndBatchRemoteLoading(); }),
     kVoid,
     Call("EndBatchRemoteLoading"),
     kVoid},
    {{"CancelDownloadOptionalPackageTag"},
     Void([] { AssetManager::CancelDownloadOptionalPackageTag("opt"); }),
     kVoid,
     Call("CancelDownloadOptionalTag", "opt"),
     kVoid},
    {{"ChangeOptionalPackageTagState"},
     Void([] { AssetManager::ChangeOptionalPackageTagState("opt", 2); }),
     kVoid,
     Call("ChangeOptionalTagState", "opt", 2),
     kVoid},
    {{"GetOptionalPackageTagState"},
     Shown([] { return AssetManager::GetOptionalPackageTagState("opt"); }),
     "0",
     Call("GetOptionalTagState", "opt"),
     "2"},
    {{"GetAllOptionalPackageTags"},
     Shown([] { return AssetManager::GetAllOptionalPackageTags(); }),
     "none",
     Call("GetAllOptionalTags"),
     "[opt]"},
    {{"GetOptionalResFile2TagsDic"},
     Shown([] { return AssetManager::GetOptionalResFile2TagsDic(); }),
     "none",
     Call("GetOptionalResFile2TagsDic"),
     "res=[opt];"},
    {{"GetOptionalTagInfoData"},
     Shown([] { return AssetManager::GetOptionalTagInfoData("opt"); }),
     "null",
     Call("GetOptionalTagInfoData", "opt"),
     "null"},
    {{"DisposeTagData"},
     Void([] { AssetManager::DisposeTagData("opt"); }),
     kVoid,
     Call("DisposeTagData", "opt"),
     kVoid},
    {{"SetAutoCompleteRequiredTags"},
     Void([] { AssetManager::SetAutoCompleteRequiredTags(true); }),
     kVoid,
     Call("SetAutoCompleteRequiredTags", true),
     kVoid},
    {{"SetUrgentResDownloadObserver"},
     Void([] { AssetManager::SetUrgentResDownloadObserver(nullptr); }),
     kVoid,
     Call("SetUrgentResDownloadObserver"),
     kVoid},
    {{"AddUrgentResDownloadTask"},
     Void([] { AssetManager::AddUrgentResDownloadTask("res", nullptr); }),
     kVoid,
     Call("AddUrgentResDownloadTask", "res"),
     kVoid},
    {{"ResumePreDownload"}, Void([] { AssetManager::ResumePreDownload(); }), kVoid, Call("ResumePreDownload"), kVoid},
    {{"CancelPreDownload"}, Void([] { AssetManager::CancelPreDownload(); }), kVoid, Call("CancelPreDownload"), kVoid},
    {{"GetAssetTag"},
     Shown([] { return AssetManager::GetAssetTag("UI/a.png"); }),
     "none",
     Call("GetAssetTag", "UI/a.png"),
     "[FirstPackage]"},
};

// The fixture stops after the packages are started and creates no loader, because the first part
// of the test needs settings without one.
class SubpackageGuard : public AssetFixture, public ::testing::WithParamInterface<PassThroughCase> {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
    }
};

// One row goes through three setups in a fixed order. The part without a loader has to come first,
// since both InitWith calls after it create one. The log is not cleared in between: the two zero
// counts prove that the warning found at the end comes from the resources part.
TEST_P(SubpackageGuard, AnswersByGuardAndLoader) {
    const auto& c = GetParam();

    // The true switches subpackages on, so the guard lets the call pass and the fallback comes
    // from the absent loader. That is why no warning may appear.
    WriteSettings(SettingsText(AssetLoaderType::AssetBundle, true));
    AssetManager::InitSetting(); // settings, no loader yet
    EXPECT_EQ(c.call(), c.fallback) << "without a subpackage loader";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

    auto bundle = InitWith(AssetLoaderType::AssetBundle, true);
    // Makes the two IsSubpackageReady rows answer false here, which differs from their fallback
    // true and so proves that the loader's answer came back.
    bundle->tagReady["late"] = false;
    // Forgets what the setup itself may have recorded, so that the check for a non-empty list
    // speaks of the row's call alone.
    bundle->calls.clear();
    EXPECT_EQ(c.call(), c.answer) << "through the bundle loader";
    // Stops the test before back() is taken from an empty vector, which would be undefined.
    ASSERT_FALSE(bundle->calls.empty());
    EXPECT_EQ(bundle->calls.back(), c.forwarded);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

    auto resources = InitWith(AssetLoaderType::Resources);
    EXPECT_EQ(c.call(), c.fallback) << "in resources mode";
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, AssetManager::kSubPackageNotOpen));
    // Not cleared after InitWith: the resources loader must have recorded nothing, neither during
    // setup nor from the call.
    EXPECT_TRUE(resources->calls.empty());
}

// CaseName supplies the name of each row's test. GoogleTest demands that these names are unique
// and use only letters, digits and underscores, so a new row needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(Calls, SubpackageGuard, ::testing::ValuesIn(kPassThrough), CaseName{});

class SubpackageGuardSpecial : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
    }
};

// Unlike the table's calls, this one logs no warning in resources mode; it just answers true. With
// the bundle loader the question does go through and comes back false.
TEST_F(SubpackageGuardSpecial, RequiredTagsAreReadyWithoutAWarningWhenSubpackagesAreOff) {
    InitWith(AssetLoaderType::Resources);
    EXPECT_TRUE(AssetManager::IsRequiredSubpackageReady());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

    auto bundle = InitWith(AssetLoaderType::AssetBundle, true);
    EXPECT_FALSE(AssetManager::IsRequiredSubpackageReady());
    EXPECT_EQ(bundle->Last(), Call("IsSubpackageReady", std::optional<std::string>()));
}

// An empty list gives opposite answers. With subpackages on there is no tag to ask about, so the
// result is false and the loader records nothing; in resources mode the failed guard answers true
// before the list matters.
TEST_F(SubpackageGuardSpecial, NoTagsAreNotReadyWhenSubpackagesAreOn) {
    auto bundle = InitWith(AssetLoaderType::AssetBundle, true);
    bundle->calls.clear();
    EXPECT_FALSE(AssetManager::IsSubpackageReady(Tags{}));
    EXPECT_TRUE(bundle->calls.empty());

    InitWith(AssetLoaderType::Resources);
    EXPECT_TRUE(AssetManager::IsSubpackageReady(Tags{}));
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, AssetManager::kSubPackageNotOpen));
}

// The callback has three outcomes: it is not called without a loader, gets true from the bundle
// loader, and gets false when the guard fails. The final comparison holds just two entries, so the
// first call stayed silent to the end.
TEST_F(SubpackageGuardSpecial, NotificationPermissionAnswersFalseOnlyWhenTheGuardFails) {
    std::vector<std::string> answers;
    auto record = [&answers](bool granted) { answers.push_back(Show(granted)); };

    WriteSettings(SettingsText(AssetLoaderType::AssetBundle, true));
    AssetManager::InitSetting();
    AssetManager::TryCheckNotificationPermission(record);
    EXPECT_TRUE(answers.empty()) << "no loader: no answer at all";

    InitWith(AssetLoaderType::AssetBundle, true);
    AssetManager::TryCheckNotificationPermission(record);
    InitWith(AssetLoaderType::Resources);
    AssetManager::TryCheckNotificationPermission(record);
    EXPECT_EQ(answers, (std::vector<std::string>{"true", "false"}));
}

// A file may give null bundle settings: the record has none until a caller gives them, and nothing reads through
// the missing object.
TEST_F(SubpackageGuardSpecial, WithoutBundleSettingsTheGuardFailsWithItsErrorInEveryMode) {
    // The guard is tried under each of these loader types because the missing bundle settings, not
    // the mode, must decide the outcome: even AssetBundle mode answers as if subpackages were off.
    for (const AssetLoaderType type :
         {AssetLoaderType::AssetBundle, AssetLoaderType::Resources, AssetLoaderType::EditorAssets}) {
        SCOPED_TRACE(static_cast<int>(type));
        // The checks below ask that some messages are absent, so those of the round before have to
        // go.
        log.Clear();
        WriteSettings(R"({"assetLoaderType":)" + std::to_string(static_cast<int>(type)) +
                      R"(,"bundleLoaderSetting":null})");
        AssetManager::Init();
        // The settings were written by hand and not through InitWith, so the loader that Init
        // built is fetched from the builders.
        auto loader = builders.Last();
        ASSERT_TRUE(loader);
        ASSERT_FALSE(AssetManager::AssetSetting()->bundleLoaderSetting);

        EXPECT_FALSE(AssetManager::IsUseSubpackage());
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetManager::kBundleSettingNull));
        // The record itself exists, so the error for a missing record must not appear beside the
        // one for missing bundle settings.
        EXPECT_FALSE(log.HasContaining(LogLevel::Error, AssetManager::kSettingNull));
        loader->calls.clear();
        EXPECT_TRUE(AssetManager::IsSubpackageReady(std::optional<std::string>("late")));
        EXPECT_TRUE(log.HasContaining(LogLevel::Warning, AssetManager::kSubPackageNotOpen));
        EXPECT_TRUE(loader->calls.empty());
        // Calls that take their answer from the bundle settings give an empty or false result
        // instead of reading through null.
        EXPECT_TRUE(AssetManager::GetCdnUrls().empty());
        EXPECT_FALSE(AssetManager::IsSupportBackgroundDownload());
        // The setter has nowhere to store the 3 and must leave the pointer null, not create
        // settings to hold it.
        AssetManager::SetMaxAssetLoadRequests(3);
        EXPECT_FALSE(AssetManager::AssetSetting()->bundleLoaderSetting) << "nothing is made up behind the caller";
    }

    auto given = std::make_shared<AssetBundleLoaderSetting>();
    given->useSubPackage = true;
    WriteSettings(R"({"assetLoaderType":0,"bundleLoaderSetting":null})");
    AssetManager::InitSetting();
    // Assigned to the live record after InitSetting, because loading the file again would bring
    // the null back.
    AssetManager::AssetSetting()->bundleLoaderSetting = given;
    log.Clear();
    EXPECT_TRUE(AssetManager::IsUseSubpackage()) << "once given, the bundle settings answer";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Null has to survive the trip through the file: it is saved as an explicit null and not left out,
// since a missing key reads back as the defaults.
TEST_F(SubpackageGuardSpecial, ARecordWithoutBundleSettingsSavesAndReadsThemAsNull) {
    auto setting = std::make_shared<AssetManagerSetting>();
    setting->assetLoaderType = AssetLoaderType::Resources;
    setting->bundleLoaderSetting = nullptr;
    ASSERT_TRUE(AssetManagerSetting::SaveSetting(setting));
    EXPECT_NE(ReadFile(WritableSettingsPath()).find(R"("bundleLoaderSetting": null)"), std::string::npos);
    const auto read = AssetManagerSetting::LoadSetting();
    EXPECT_EQ(read->assetLoaderType, AssetLoaderType::Resources);
    EXPECT_FALSE(read->bundleLoaderSetting);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // The bundle key is left out here, so the default bundle settings stay: absent and null are
    // two distinct inputs.
    WriteSettings(R"({"assetLoaderType":1})");
    EXPECT_TRUE(AssetManagerSetting::Read()->bundleLoaderSetting) << "a file without the key keeps the defaults";
}

} // namespace
} // namespace Vorex::Testing::AssetTest
