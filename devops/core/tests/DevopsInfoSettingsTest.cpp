// The devops core's configuration and web lookups against a real service on loopback: what is cached, what is
// asked afresh, what a failure yields, and what is never sent.
#include <gtest/gtest.h>

#include "devops/core/DevopsCoreDefine.h"
#include "devops/core/DevopsInfoSettings.h"
#include "devops/core/UrlEscape.h"
#include "devops/core/tests/DevopsTestService.h"
#include "framework/core/base/DevelopmentSetting.h"
#include "platform/json/JsonException.h"
#include "platform/log/Log.h"
#include "platform/net/WebRequest.h"
#include "platform/testing/Loopback.h"

namespace Devops::Testing {
namespace {

using Core::DevopsCoreDefine;
using Core::DevopsInfoSettings;
using Settings = DevopsFixture;

TEST_F(Settings, WithoutAConfigurationOrTheDevelopmentSettingNothingIsSent) {
    for (const bool developmentBuild : {true, false}) {
        SCOPED_TRACE(developmentBuild ? "no record" : "development setting off");
        Vorex::Testing::FreshProcess();
        Vorex::Core::DevelopmentSetting::SetDevelopmentBuild(developmentBuild);
        if (developmentBuild)
            Package(std::nullopt);
        else
            PackageConfig();
        auto& settings = DevopsInfoSettings::Instance();
        auto info = settings.GetPerformanceInfo();
        auto report = settings.GetReportId();
        auto upload = settings.GetDiskUploadURL();
        ASSERT_TRUE(Finish(info) && Finish(report) && Finish(upload));
        EXPECT_FALSE(info.Result());
        EXPECT_FALSE(report.Result());
        EXPECT_FALSE(upload.Result());
        EXPECT_FALSE(settings.GetDevopsInfo());
        EXPECT_EQ(0, service.ProjectVarRequests());
        EXPECT_EQ(0, service.ReportIdRequests());
    }
}

TEST_F(Settings, PerformanceInfoIsCachedAfterASuccessAndTheUploadAddressIsAskedEveryTime) {
    service.projectVarBody = ProjectVars(12, {{"OTHER", "x"},
                                              {DevopsCoreDefine::ServerIpVar, "10.0.0.7"},
                                              {DevopsCoreDefine::ServerIpVar, "10.0.0.8"},
                                              {DevopsCoreDefine::DiskUploadUrlVar, "http://disk"},
                                              {"SECRET_TOKEN", "tok-123"}});
    PackageConfig();
    Platform::LogCapture capture;
    auto& settings = DevopsInfoSettings::Instance();
    auto first = settings.GetPerformanceInfo();
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(first.Result());
    const auto& info = *first.Result();
    EXPECT_EQ("10.0.0.7", info.ServerIp); // the first of two of the same name
    EXPECT_EQ(service.Base(), info.WebIpPort);
    EXPECT_EQ("v1", info.VersionId);
    EXPECT_EQ("20270101", info.BuildTimestamp);
    EXPECT_EQ(12, info.Id);
    EXPECT_TRUE(capture.Has(Platform::LogLevel::Info, std::string(DevopsCoreDefine::kLogCoreInfoUrl) + service.Base() +
                                                          DevopsCoreDefine::ProjectVarPath + "v1"));
    EXPECT_TRUE(capture.HasContaining(Platform::LogLevel::Info, DevopsCoreDefine::kLogCoreInfoJson));
    EXPECT_FALSE(capture.HasContaining(Platform::LogLevel::Info, "tok-123")) << "the service's other variables";

    auto second = settings.GetPerformanceInfo();
    ASSERT_TRUE(Finish(second));
    EXPECT_EQ(12, second.Result()->Id);
    EXPECT_EQ(1, service.ProjectVarRequests());

    for (int i = 0; i < 2; ++i) {
        auto upload = settings.GetDiskUploadURL();
        ASSERT_TRUE(Finish(upload));
        EXPECT_EQ("http://disk", upload.Result().value_or("none"));
    }
    EXPECT_EQ(3, service.ProjectVarRequests());

    auto report = settings.GetReportId();
    auto again = settings.GetReportId();
    ASSERT_TRUE(Finish(report) && Finish(again));
    EXPECT_EQ("345", report.Result().value_or("none"));
    EXPECT_EQ(2, service.ReportIdRequests()); // a new id each time
    EXPECT_TRUE(capture.Has(Platform::LogLevel::Info, std::string(DevopsCoreDefine::kLogReportId) + "345"));
}

TEST_F(Settings, MissingVariablesAndFailedRequestsYieldTheirEmptyResults) {
    service.projectVarBody = ProjectVars(4, {{"OTHER", "x"}});
    PackageConfig();
    auto& settings = DevopsInfoSettings::Instance();
    auto info = settings.GetPerformanceInfo();
    auto upload = settings.GetDiskUploadURL();
    ASSERT_TRUE(Finish(info) && Finish(upload));
    EXPECT_EQ("", info.Result()->ServerIp);
    EXPECT_EQ("", upload.Result().value_or("none"));

    Platform::LogCapture capture;
    service.reportStatus = 500;
    auto report = settings.GetReportId();
    ASSERT_TRUE(Finish(report));
    EXPECT_EQ("", report.Result().value_or("none"));
    EXPECT_TRUE(capture.HasContaining(Platform::LogLevel::Error, DevopsCoreDefine::kLogGetUrlData));

    {
        std::lock_guard lock(service.m_mutex);
        service.projectVarStatus = 500;
    }
    settings._ReGetCoreInfoDatas(); // drops the cache and asks again, which now fails
    auto failed = settings.GetPerformanceInfo();
    ASSERT_TRUE(Finish(failed));
    EXPECT_FALSE(failed.Result());
    auto data = settings.GetData(service.Base() + "/devops/dataRequest/getPerformanceReportId");
    ASSERT_TRUE(Finish(data));
    EXPECT_EQ("", data.Result());
    auto noInfo = settings.GetReportId();
    ASSERT_TRUE(StepUntil([&] { return noInfo.IsCompleted() && service.ProjectVarRequests() >= 3; }));
    EXPECT_FALSE(settings.CachedPerformanceInfo());
}

TEST_F(Settings, ABodyThatIsNotTheServicesJsonFailsTheLookup) {
    service.projectVarBody = "<html>proxy login</html>";
    PackageConfig();
    auto info = DevopsInfoSettings::Instance().GetPerformanceInfo();
    ASSERT_TRUE(Finish(info));
    EXPECT_TRUE(info.IsFaulted());
    EXPECT_THROW(info.Result(), Platform::JsonException);
    EXPECT_FALSE(DevopsInfoSettings::Instance().CachedPerformanceInfo());
}

TEST_F(Settings, AStalledReportIdEndsAtTheRequestTimeOut) {
    Core::DevopsSetting::Current().requestTimeoutSeconds = 1;
    service.stallReportId = true;
    PackageConfig();
    Platform::LogCapture capture;
    auto report = DevopsInfoSettings::Instance().GetReportId();
    ASSERT_TRUE(Finish(report));
    EXPECT_EQ(1, service.ReportIdRequests());
    EXPECT_EQ("", report.Result().value_or("none"));
    EXPECT_TRUE(capture.Has(Platform::LogLevel::Error,
                            std::string(DevopsCoreDefine::kLogGetUrlData) + Platform::WebRequest::kErrorTimeout));
}

TEST_F(Settings, PostAnswersItsBodyOnSuccessAndEmptyTextOtherwise) {
    PackageConfig();
    auto& settings = DevopsInfoSettings::Instance();
    auto ok = settings.PostUrl(service.Base() + "/json", std::string("{\"a\":1}"));
    ASSERT_TRUE(Finish(ok));
    EXPECT_EQ("{\"a\":1}", ok.Result());
    EXPECT_EQ("application/json", service.jsonContentType);

    Platform::LogCapture capture;
    service.jsonStatus = 404;
    auto notFound = settings.PostUrl(service.Base() + "/json", std::string("{}"));
    ASSERT_TRUE(Finish(notFound));
    EXPECT_EQ("", notFound.Result());
    EXPECT_TRUE(capture.Entries().empty()) << "a 404 is not logged";

    auto refused =
        settings.PostUrl("http://127.0.0.1:" + std::to_string(Vorex::Testing::UnusedLoopbackPort()), std::nullopt);
    ASSERT_TRUE(Finish(refused));
    EXPECT_EQ("", refused.Result());
    EXPECT_TRUE(capture.HasContaining(Platform::LogLevel::Error, DevopsCoreDefine::kLogPostUrlError));
}

TEST_F(Settings, AStoredRecordOfTheWrongShapeIsRefusedNamingTheField) {
    struct Case {
        const char* name;
        nlohmann::ordered_json record;
        const char* error;
    };
    const Case cases[] = {
        {"VersionMissing", {{"DevopsIpPort", "http://x"}, {"BuildTimestamp", "t"}}, "VersionId: missing"},
        {"PortNotText", {{"DevopsIpPort", 8080}, {"VersionId", "v"}, {"BuildTimestamp", "t"}}, "DevopsIpPort:"},
        {"NotAnObject", nlohmann::ordered_json::array({1, 2}), "(file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vorex::Testing::FreshProcess();
        Vorex::Core::DevelopmentSetting::SetDevelopmentBuild(true);
        if (c.record.is_array()) {
            Package(std::nullopt);
            // The builder refuses a non-object, so the entry is written by hand.
            Vorex::Tools::ContentBuilder::PackageDescription description;
            const std::string text = c.record.dump();
            description.rawEntries.push_back(
                {std::string("resources/") + DevopsCoreDefine::ConfigResourcePath + ".json",
                 std::vector<std::uint8_t>(text.begin(), text.end())});
            Vorex::Tools::ContentBuilder::PackageOptions options;
            options.basePath = folder.Path() + "/base.apk";
            Vorex::Tools::ContentBuilder::PackageBuilder::Build(description, options);
            Platform::BuiltinPackage::Close();
        } else {
            Package(c.record);
        }
        Platform::LogCapture capture;
        EXPECT_FALSE(DevopsInfoSettings::Instance().GetDevopsInfo());
        EXPECT_FALSE(DevopsInfoSettings::Instance().HasInit());
        EXPECT_TRUE(capture.HasContaining(Platform::LogLevel::Error, std::string(DevopsCoreDefine::kLogConfigRefused) +
                                                                         DevopsCoreDefine::ConfigResourcePath + ": " +
                                                                         c.error));
    }
}

TEST_F(Settings, SettersReplaceTheirValueAndLookAgainAndClearingKeepsTheRecordUnread) {
    PackageConfig("a b&c/d#e");
    auto& settings = DevopsInfoSettings::Instance();
    auto first = settings.GetPerformanceInfo();
    ASSERT_TRUE(Finish(first));
    ASSERT_EQ(1u, service.projectVarPaths.size());
    EXPECT_EQ(std::string(DevopsCoreDefine::ProjectVarPath) + "a%20b%26c%2Fd%23e", service.projectVarPaths[0]);

    settings.InternalSetDevopsInfo_VersionId("v2");
    ASSERT_TRUE(StepUntil([&] { return settings.CachedPerformanceInfo().has_value(); }));
    EXPECT_EQ("v2", settings.CachedPerformanceInfo()->VersionId);
    EXPECT_EQ(2, service.ProjectVarRequests());

    settings.ClearDevopsInfo();
    EXPECT_FALSE(settings.GetDevopsInfo());
    settings.InternalSetDevopsInfo_IpPort("http://elsewhere"); // no configuration: nothing happens
    EXPECT_FALSE(settings.GetDevopsInfo());
}

TEST(UrlEscape, EncodesOnlyWhatWouldBreakTheQueryOrTheSegment) {
    EXPECT_EQ("12/reportId-345/", Core::EscapeUrlPath("12/reportId-345/"));
    EXPECT_EQ("a%26b%23c%25d%2Be%2Cf%20g%0A", Core::EscapeUrlPath("a&b#c%d+e,f g\n"));
    EXPECT_EQ("v1.2-rc_3", Core::EscapeUrlSegment("v1.2-rc_3"));
    EXPECT_EQ("x%2Fy%3Fz", Core::EscapeUrlSegment("x/y?z"));
}

} // namespace
} // namespace Devops::Testing
