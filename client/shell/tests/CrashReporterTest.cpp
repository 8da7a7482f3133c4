// The crash reporter against a real POST endpoint on 127.0.0.1 (the content server, in-process): which messages
// make reports, the report's lines and file, the post, de-duplication, exclusions, the first failure disabling
// posts, a full disk, and the size cap of the crash folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "client/shell/CodeLoader.h"
#include "client/shell/crash/CrashReporter.h"
#include "client/shell/foundation/Log.h"
#include "client/shell/foundation/TextFormat.h"
#include "client/shell/tests/ShellTestSupport.h"
#include "platform/engine/CallStack.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SystemInfo.h"
#include "platform/log/Log.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/WaitUntil.h"
#include "tools/content-server/ContentServer.h"

// What the frame chain alone gives for the innermost function's two callers: its count (or -1) and the frames'
// text. Two only: the test framework's own code keeps no frame pointers, and the chain may break off in it.
struct FollowedChain {
    int count = 0;
    std::string text;
} followedFromInner;

// Known call chains for the stack lines, outside any namespace so that their names are exported. Each call is
// followed by more work so that none becomes a jump that would leave its caller's frame out of the stack.
__attribute__((noinline)) void VorexCrashChainInner() {
    void* frames[2];
    followedFromInner.count = Platform::CallStack::FollowFrames(__builtin_frame_address(0), frames, 2);
    if (followedFromInner.count > 0)
        followedFromInner.text =
            Platform::CallStack::Text(Platform::CallStack::Frames(frames, frames + followedFromInner.count));
    Platform::Log::Error("a failure deep in a call chain");
    asm volatile("");
}
__attribute__((noinline)) void VorexCrashChainMiddle() {
    VorexCrashChainInner();
    asm volatile("");
}
__attribute__((noinline)) void VorexCrashChainOuter() {
    VorexCrashChainMiddle();
    asm volatile("");
}
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Keeps no frame of its own and calls with a frame pointer that points nowhere: the record the next function
// pushes links out of the stack, as a corrupted chain or code built without frame pointers may leave it.
__attribute__((noinline, optimize("omit-frame-pointer"))) void VorexCrashChainFakeLink() {
    asm volatile("mov $16, %%rbp" ::: "rbp");
    VorexCrashChainInner();
    asm volatile("");
}
constexpr bool kFakeLink = true;
#else
void VorexCrashChainFakeLink() {
    VorexCrashChainInner();
}
constexpr bool kFakeLink = false;
#endif
__attribute__((noinline)) void VorexCrashChainFakeOuter() {
    VorexCrashChainFakeLink();
    asm volatile("");
}

namespace {

using namespace std::chrono_literals;
using namespace Vorex::Shell;
using namespace Vorex::Shell::Testing;
using Vorex::Tools::ContentServer;
using Vorex::Tools::HandlerReply;
using Vorex::Tools::HandlerRequest;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CrashReporterTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        At(Utc(2024, 1, 31, 2, 5, 7), "Asia/Bangkok");
        Platform::SystemInfo::SetDeviceModel("Pixel 8");
        Platform::SystemInfo::SetDeviceName("phone");
        Platform::SystemInfo::SetGraphicsDeviceName("Mali-G715");
        Platform::SystemInfo::SetGraphicsDeviceVersion("OpenGL ES 3.2");
        Platform::SystemInfo::SetDeviceUniqueIdentifier("dev42");
        StartEngine(folder.Path());
        // As the entry behaviour installs them: the facade's lines go to the engine log.
        Log::logHandler = [](const std::string& line) { Platform::Log::Info(line); };
        Log::errorHandler = [](const std::string& line) { Platform::Log::Error(line); };
        std::filesystem::create_directories(folder / "www");
        Vorex::Tools::ContentServerOptions options;
        options.root = folder / "www";
        server = std::make_unique<ContentServer>(options);
        ASSERT_TRUE(server->Start());
        server->AddPostHandler("/crash", [this](const HandlerRequest& request) {
            std::unique_lock lock(mutex);
            posts.push_back(request);
            stalled.wait(lock, [this] { return !stall; });
            return HandlerReply{status, "ok"};
        });
        CodeLoader::OnCrashReporter = [this](const std::string& text) {
            std::lock_guard lock(mutex);
            hooked.push_back(text);
        };
    }
    void TearDown() override {
        Release();
        EXPECT_TRUE(CrashReporter::WaitIdle());
        server->Stop();
        engine.reset();
        ShellTest::TearDown();
    }
    void StartEngine(const std::string& persistent) {
        Platform::EngineOptions options;
        options.app.persistentDataPath = persistent;
        engine = std::make_unique<Platform::Engine>(options);
    }
    void Release() {
        {
            std::lock_guard lock(mutex);
            stall = false;
        }
        stalled.notify_all();
    }
    std::vector<HandlerRequest> Posts() {
        std::lock_guard lock(mutex);
        return posts;
    }
    std::vector<std::string> Hooked() {
        std::lock_guard lock(mutex);
        return hooked;
    }

public:
    Vorex::Testing::TempFolder folder;
    std::unique_ptr<Platform::Engine> engine;
    std::unique_ptr<ContentServer> server;
    std::mutex mutex;
    std::condition_variable stalled;
    bool stall = false;                // under mutex
    int status = 200;                  // under mutex (read by the handler)
    std::vector<HandlerRequest> posts; // under mutex
    std::vector<std::string> hooked;   // under mutex
};

TEST_F(CrashReporterTest, ErrorsAndExceptionsBecomeReportsWrittenPostedAndHooked) {
    CrashReporter::ExceptionUploadURL = server->Url("/crash");
    CrashReporter::VersionCLR_Version = 7;
    CrashReporter::Username = "ada";
    CrashReporter::Account = "a1";
    CrashReporter::Platform = "android";
    CrashReporter::ZoneId = "12";
    CrashReporter::Start();
    EXPECT_EQ(CrashReporter::FileName(), folder / "Crashes/crash_20240131_090507_dev42.log");

    Platform::Log::Info("just a line");
    Platform::Log::Warning("a warning");
    Platform::Log::Error("boom");
    Platform::Log::Exception("bang \xc3\xa9");
    ASSERT_TRUE(CrashReporter::WaitIdle());

    const std::string file = ReadText(CrashReporter::FileName());
    const std::string first = CrashReporter::BuildReport("boom", "");
    // Line by line: the stack line holds the frames where "boom" was logged, so compare around it.
    std::vector<std::string> lines;
    std::stringstream split(file);
    for (std::string line; std::getline(split, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 26u);
    EXPECT_EQ(lines[0], "Assert(01/31/2024 09:05:07)=>");
    EXPECT_EQ(lines[1], "msg=boom");
    EXPECT_EQ(lines[2].rfind("  at ", 0), 0u);
    const std::vector<std::string> tail = {"version=0.0.12.7",
                                           "deviceModel=Pixel 8",
                                           "deviceName=phone",
                                           "graphicsDeviceName=Mali-G715",
                                           "graphicsDeviceVersion=OpenGL ES 3.2",
                                           "deviceUniqueIdentifier=dev42",
                                           "user_cfg.username=ada_a1",
                                           "user_cfg.channelName=googleplay",
                                           "user_cfg.platform=android",
                                           "user_cfg.recentServerID=12"};
    const auto at = std::find(lines.begin(), lines.end(), "version=0.0.12.7");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 10), tail);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "msg=bang \xc3\xa9"), lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Assert(01/31/2024 09:05:07)=>"), 2);

    // Each report posted once, in order, as UTF-8 text; the file holds exactly the posted texts back to back.
    ASSERT_TRUE(server->WaitForRequests(2));
    const auto sent = Posts();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].headers.at("content-type"), CrashReporter::kContentType);
    EXPECT_EQ(sent[0].headers.at("content-length"), std::to_string(sent[0].body.size()));
    EXPECT_EQ(sent[0].body + sent[1].body, file);
    EXPECT_NE(sent[1].body.find("msg=bang \xc3\xa9\n"), std::string::npos);
    EXPECT_EQ(Hooked(), (std::vector<std::string>{sent[0].body, sent[1].body}));
    EXPECT_EQ(first.substr(0, first.find("msg=")), "Assert(01/31/2024 09:05:07)=>\n");
}

// The stack line names the frames where the error was logged, innermost first, also where the frame chain breaks
// off and the stack is taken another way.
TEST_F(CrashReporterTest, TheStackLineNamesTheCallChainInOrder) {
    CrashReporter::Start();
    struct Case {
        void (*entry)();
        std::vector<std::string> names;
        bool run;
    };
    const Case cases[] = {
        {&VorexCrashChainOuter, {"VorexCrashChainInner()", "VorexCrashChainMiddle()", "VorexCrashChainOuter()"}, true},
        {&VorexCrashChainFakeOuter,
         {"VorexCrashChainInner()", "VorexCrashChainFakeLink()", "VorexCrashChainFakeOuter()"},
         kFakeLink},
    };
    for (const Case& c : cases) {
        if (!c.run)
            continue;
        c.entry();
        ASSERT_TRUE(CrashReporter::WaitIdle());
        const std::string text = Hooked().back();
        std::vector<std::string> lines;
        std::stringstream split(text);
        for (std::string line; std::getline(split, line);)
            lines.push_back(line);
        const auto inner = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind("  at " + c.names[0], 0) == 0;
        });
        ASSERT_NE(inner, lines.end()) << text;
        ASSERT_GE(lines.end() - inner, 3) << text;
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(inner[i].rfind("  at " + c.names[i] + " in ", 0), 0u) << text;
        // The chain by itself: it climbs the intact calls, and refuses the link out of the stack.
        if (c.entry == &VorexCrashChainOuter) {
            ASSERT_EQ(followedFromInner.count, 2);
            EXPECT_EQ(followedFromInner.text.rfind("  at VorexCrashChainMiddle() in ", 0), 0u)
                << followedFromInner.text;
            EXPECT_NE(followedFromInner.text.find("\n  at VorexCrashChainOuter() in "), std::string::npos);
        } else {
            EXPECT_EQ(followedFromInner.count, -1);
        }
    }
}

// Reports queued behind a busy worker: a burst beyond the ring's slots goes on into the growing queue, reports
// saved in turn with logged ones queue behind the ring's, and a later burst runs across the ring's end before it
// spills too. They come out in the order logged, each with its own text (the room is used again).
TEST_F(CrashReporterTest, ABurstBehindABusyWorkerKeepsItsOrderAndEachReportItsOwnText) {
    CodeLoader::OnCrashReporter = [this](const std::string& text) {
        std::unique_lock lock(mutex);
        hooked.push_back(text);
        stalled.wait(lock, [this] { return !stall; });
    };
    CrashReporter::Start();
    struct Expected {
        bool saved;
        std::string text; // the saved text, or the logged message
        std::string zoneId = "null";
    };
    std::vector<Expected> expected;
    // More than the ring holds, and more than the queue keeps room for after.
    const std::size_t burst = CrashReporter::kReportSlots + 70;
    const auto stalledBurst = [&](const std::string& prefix) {
        {
            std::lock_guard lock(mutex);
            stall = true;
        }
        for (std::size_t i = 0; i < burst; ++i) {
            expected.push_back({false, prefix + std::to_string(i), CrashReporter::ZoneId});
            Platform::Log::Error(expected.back().text);
        }
        Release();
    };
    stalledBurst("a long first-round failure number ");
    ASSERT_TRUE(CrashReporter::WaitIdle());
    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 1) {
            expected.push_back({true, "saved " + std::to_string(i) + "\n"});
            CrashReporter::SaveCrash(CrashReporter::FileName(), expected.back().text);
        } else {
            expected.push_back({false, "second " + std::to_string(i)});
            Platform::Log::Error(expected.back().text);
        }
    }
    ASSERT_TRUE(CrashReporter::WaitIdle());
    // A field changed to another of the same length: the reused room must not keep the old one.
    CrashReporter::ZoneId = "7777";
    stalledBurst("third ");
    ASSERT_TRUE(CrashReporter::WaitIdle());

    const std::vector<std::string> texts = Hooked();
    ASSERT_EQ(texts.size(), expected.size());
    std::string all;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        all += text;
        if (expected[i].saved) {
            EXPECT_EQ(text, expected[i].text);
            continue;
        }
        EXPECT_EQ(text.rfind("Assert(01/31/2024 09:05:07)=>\nmsg=" + expected[i].text + "\n  at ", 0), 0u) << i;
        EXPECT_NE(text.find("\nuser_cfg.recentServerID=" + expected[i].zoneId + "\n"), std::string::npos) << i;
    }
    EXPECT_EQ(ReadText(CrashReporter::FileName()), all);
}

TEST_F(CrashReporterTest, EqualReportsWithinASecondArePostedOnce) {
    CrashReporter::ExceptionUploadURL = server->Url("/crash");
    CrashReporter::Start();
    CrashReporter::SaveCrash(CrashReporter::FileName(), "same report\n");
    CrashReporter::SaveCrash(CrashReporter::FileName(), "same report\n");
    ASSERT_TRUE(CrashReporter::WaitIdle());
    EXPECT_EQ(ReadText(CrashReporter::FileName()), "same report\nsame report\n");
    EXPECT_EQ(Posts().size(), 1u);
    EXPECT_EQ(Hooked().size(), 2u);

    Platform::DeviceClock::AdvanceUtc(1s);
    CrashReporter::SaveCrash(CrashReporter::FileName(), "same report\n");
    CrashReporter::SaveCrash(CrashReporter::FileName(), "another report\n");
    ASSERT_TRUE(CrashReporter::WaitIdle());
    ASSERT_TRUE(server->WaitForRequests(3));
    EXPECT_EQ(Posts().size(), 3u);
}

TEST_F(CrashReporterTest, ExcludedTextsAndAnUnsetAddressAreWrittenAndHookedButNotPosted) {
    CrashReporter::ExceptionUploadURL = server->Url("/crash");
    CrashReporter::Start();
    CrashReporter::SaveCrash(CrashReporter::FileName(), "msg=WebSocket was disconnected\n");
    CrashReporter::SaveCrash(CrashReporter::FileName(), "msg=Invalid request, 3\n");
    ASSERT_TRUE(CrashReporter::WaitIdle());
    CrashReporter::ExceptionUploadURL.clear();
    CrashReporter::SaveCrash(CrashReporter::FileName(), "msg=no address\n");
    ASSERT_TRUE(CrashReporter::WaitIdle());
    EXPECT_EQ(ReadText(CrashReporter::FileName()),
              "msg=WebSocket was disconnected\nmsg=Invalid request, 3\nmsg=no address\n");
    EXPECT_EQ(Hooked().size(), 3u);
    EXPECT_TRUE(Posts().empty());
    EXPECT_TRUE(server->Requests().empty());
}

struct FailedPostCase {
    const char* name;
    std::function<void(CrashReporterTest&)> arrange;
};

TEST_F(CrashReporterTest, TheFirstFailedPostDisablesPostingAndIsLoggedOnce) {
    Platform::LogCapture log;
    // A 500 answer first; other failures are in the table below.
    {
        std::lock_guard lock(mutex);
        status = 500;
    }
    CrashReporter::ExceptionUploadURL = server->Url("/crash") + "?token=secret";
    CrashReporter::Start();
    Platform::Log::Error("first");
    ASSERT_TRUE(CrashReporter::WaitIdle());
    EXPECT_TRUE(CrashReporter::invalid);
    const std::string failed = "ExceptionUploadURL " + server->Url("/crash") + " failed to access\n";
    ASSERT_TRUE(Vorex::Testing::WaitUntil([&] { return log.HasContaining(Platform::LogLevel::Error, failed); }));
    EXPECT_FALSE(log.HasContaining(Platform::LogLevel::Error, "secret"));

    {
        std::lock_guard lock(mutex);
        status = 200; // the address works again: posting stays off for the run
    }
    Platform::Log::Error("second");
    ASSERT_TRUE(CrashReporter::WaitIdle());
    ASSERT_TRUE(server->WaitForRequests(1));
    EXPECT_EQ(Posts().size(), 1u);
    std::size_t failures = 0;
    for (const auto& entry : log.Entries())
        failures += entry.message.find(failed) != std::string::npos;
    EXPECT_EQ(failures, 1u);
    // The failure line was logged off the main thread: it is not a report.
    const std::string file = ReadText(CrashReporter::FileName());
    EXPECT_EQ(file.find("failed to access"), std::string::npos);
    EXPECT_NE(file.find("msg=second"), std::string::npos);
}

TEST_F(CrashReporterTest, StalledCutRefusedAndUnreachablePostsFailToo) {
    const FailedPostCase cases[] = {
        {"StallPastTheTimeOut",
         [](CrashReporterTest& t) {
             {
                 std::lock_guard lock(t.mutex);
                 t.stall = true;
             }
             CrashReporter::UploadTimeoutMs = 300;
             CrashReporter::ExceptionUploadURL = t.server->Url("/crash");
         }},
        {"ConnectionDropped",
         [](CrashReporterTest& t) {
             t.server->AddFault({.kind = Vorex::Tools::ContentServerFault::DropConnection,
                                 .path = "/crash",
                                 .afterBytes = 0,
                                 .times = 1});
             CrashReporter::ExceptionUploadURL = t.server->Url("/crash");
         }},
        {"NoHandler", [](CrashReporterTest& t) { CrashReporter::ExceptionUploadURL = t.server->Url("/none"); }},
        {"NotAnAddress", [](CrashReporterTest&) { CrashReporter::ExceptionUploadURL = "no-scheme://"; }},
        {"NoServerListening",
         [](CrashReporterTest& t) {
             const std::string url = t.server->Url("/crash");
             t.server->Stop();
             CrashReporter::ExceptionUploadURL = url;
         }},
    };
    for (const FailedPostCase& c : cases) {
        SCOPED_TRACE(c.name);
        CrashReporter::invalid = false;
        c.arrange(*this);
        CrashReporter::Start();
        CrashReporter::SaveCrash(CrashReporter::FileName(), std::string("report of ") + c.name + "\n");
        ASSERT_TRUE(CrashReporter::WaitIdle());
        EXPECT_TRUE(CrashReporter::invalid);
        Release();
        EXPECT_EQ(Hooked().back(), std::string("report of ") + c.name + "\n"); // the hook still runs
    }
}

TEST_F(CrashReporterTest, AFailedAppendSkipsThatReportsPostAndHookOnly) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const std::string disk = folder / "disk";
    const auto mount = Vorex::Testing::PrivateMount::MountTmpfs(disk, "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    Platform::LogCapture log;
    CrashReporter::CrashPath = disk + "/Crashes";
    CrashReporter::ExceptionUploadURL = server->Url("/crash");
    CrashReporter::Start();
    CrashReporter::SaveCrash(CrashReporter::FileName(), std::string(2 << 20, 'x')); // larger than the disk
    ASSERT_TRUE(CrashReporter::WaitIdle());
    EXPECT_TRUE(Posts().empty());
    EXPECT_TRUE(Hooked().empty());
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "CrashReporter: could not append a report to "));

    std::filesystem::remove(CrashReporter::FileName()); // room again
    CrashReporter::SaveCrash(CrashReporter::FileName(), "small\n");
    ASSERT_TRUE(CrashReporter::WaitIdle());
    EXPECT_EQ(ReadText(CrashReporter::FileName()), "small\n");
    ASSERT_TRUE(server->WaitForRequests(1));
    EXPECT_EQ(Posts().size(), 1u);
    EXPECT_EQ(Hooked(), std::vector<std::string>{"small\n"});
}

TEST_F(CrashReporterTest, StartTrimsTheOldestFilesToTheCapNeverThisRuns) {
    const std::string crashes = folder / "Crashes";
    std::filesystem::create_directories(crashes);
    const auto write = [&](const std::string& name, std::size_t size, int age) {
        std::ofstream(crashes + "/" + name) << std::string(size, 'r');
        std::filesystem::last_write_time(crashes + "/" + name,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(age));
    };
    write("crash_old.log", 600, 30);
    write("crash_mid.log", 600, 20);
    write("crash_new.log", 600, 10);
    write("crash_20240131_090507_dev42.log", 600, 40); // this run's name: kept though oldest
    CrashReporter::MaxCrashFolderBytes = 1300;
    CrashReporter::Start();
    EXPECT_FALSE(std::filesystem::exists(crashes + "/crash_old.log"));
    EXPECT_FALSE(std::filesystem::exists(crashes + "/crash_mid.log"));
    EXPECT_TRUE(std::filesystem::exists(crashes + "/crash_new.log"));
    EXPECT_TRUE(std::filesystem::exists(CrashReporter::FileName()));
}

} // namespace
