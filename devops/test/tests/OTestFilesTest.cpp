// Test-server requests, table files and the run history: requests carry their headers and bodies and failures
// reach the handler as false; table downloads write only whole 2xx answers under the persistent folder (an
// earlier copy survives a 404, a cut answer and a full disk); ReadCSVToJson's conversions and refusals; the
// history newest first and capped; ReadCSV filling registered records whole or refusing the table.
#include <httplib.h>

#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "devops/test/OTestFiles.h"
#include "devops/test/OTestNetManager.h"
#include "devops/test/tests/RunnerFixture.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "platform/io/FileSystem.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/testing/PrivateMount.h"

namespace Devops::Testing {
namespace {

using Devops::Test::OTestFiles;
using Devops::Test::OTestNetManager;

// The test server: "result", "config", "getConfig", "upload" and table files, with faults on demand.
class TestServer {
public:
    // Returns only when the server answers requests. The handlers run on the server's own threads,
    // so they take the mutex before touching the recorded requests or the answer settings.
    TestServer() {
        for (const char* api : {"/result", "/config", "/getConfig"})
            m_server.Post(api, [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(mutex);
                // The request is recorded before the answer is set, so a post answered with an
                // error status can still be checked. The path is kept because one handler serves
                // all three addresses.
                posts.push_back({req.path, req.body, req.get_header_value("Content-Type")});
                res.status = status;
                res.set_content(answer, "application/json");
            });
        m_server.Post("/upload", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // A request without a part called "file" leaves no entry but still gets the normal
            // answer, so tests must compare the whole upload list rather than rely on the status.
            if (req.has_file("file"))
                uploads.push_back(req.get_file_value("file").filename + "=" + req.get_file_value("file").content);
            res.status = status;
            res.set_content("stored", "text/plain");
        });
        m_server.Get("/table.csv", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.status = status;
            res.set_content(table, "text/csv");
        });
        m_server.Get("/cut.csv", [](const httplib::Request&, httplib::Response& res) {
            // The answer announces 1000 bytes and delivers 8. The first call, at offset 0, sends
            // the header line; the next comes with offset 8 and returns false. The status stays a
            // success, so only the missing 992 bytes tell the client that the table is incomplete.
            res.set_content_provider(1000, "text/csv", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset > 0)
                    return false; // the connection drops after the first part
                sink.write("id,name\n", 8);
                return true;
            });
        });
        // Binding happens before the thread starts, so the port the system picked is known to
        // Url() and no test depends on a fixed port.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Without this wait a test could send its first request, or the destructor could call
        // stop(), before the accept loop runs.
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    // stop() makes listen_after_bind return, which lets the join finish. The thread must be joined
    // here, because destroying a joinable std::thread ends the process.
    ~TestServer() {
        m_server.stop();
        m_thread.join();
    }
    // The default path gives an address ending in a slash, the form SetUp stores as the base
    // address; the first test then sees its request arrive at "/getConfig".
    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    struct Post {
        std::string path, body, contentType;
    };
    // Held by the handlers while they read or write the five members below. A test that holds it
    // while waiting for an answer would block the handler and never get one.
    std::mutex mutex;
    std::vector<Post> posts;
    std::vector<std::string> uploads;
    // Read again for each request, so a test changes the outcome of the next request by assigning
    // it. The /cut.csv handler ignores it.
    int status = 200;
    std::string answer = R"({"result":true,"msg":"ok","data":{"planName":"nightly","caseList":[{"Type":"PassCase"}]}})";
    // A header line, a line of column types and one data line: the layout that CsvTextToJson
    // needs. ReadCSV's tables have no type line.
    std::string table = "id,name\nint,string\n1,one\n";

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

class TestServerRequests : public RunnerFixture {
protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        // The address is static state shared by the whole process, and each test's server has its
        // own port, so it must be set again for every test.
        Devops::Test::OTestNetConfig::url = server.Url();
        persistent = Platform::Application::PersistentDataPath();
        Platform::FileSystem::CreateDirectory(persistent);
    }
    // Runs one download to its end and returns its result: empty text for success, otherwise the
    // reason. It uses EXPECT_TRUE because the ASSERT macros cannot be used in a function that
    // returns a value.
    std::string Down(const std::string& path, const std::string& name) {
        auto task = OTestFiles::DownCSV(server.Url(path), name);
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    std::string Read(const std::string& name) {
        const auto bytes = Platform::FileSystem::ReadAllBytes(persistent + "/" + name);
        return {bytes.begin(), bytes.end()};
    }
    TestServer server;
    std::string persistent;
};

TEST_F(TestServerRequests, PostsCarryHeadersAndBodiesAndFailuresReachTheHandlerAsFalse) {
    // An empty optional means that no answer has come yet, which a plain bool could not tell apart
    // from a failed request.
    std::optional<bool> ok;
    std::string plan;
    OTestNetManager net;
    net.GetConfigPost(Devops::Test::ResponseGetData{},
                      [&](std::optional<Devops::Test::RequestData<Devops::Test::CaseNetList>> answer, bool success) {
                          ok = success;
                          if (answer)
                              plan = answer->data.planName;
                      });
    ASSERT_TRUE(StepUntil([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    EXPECT_EQ(plan, "nightly");
    {
        // The lock lives in its own block so that it is released before the next post. If it were
        // still held, the server's handler would wait for it and StepUntil would never see an
        // answer.
        std::lock_guard lock(server.mutex);
        ASSERT_EQ(server.posts.size(), 1u);
        EXPECT_EQ(server.posts[0].path, "/getConfig");
        EXPECT_EQ(server.posts[0].body, R"({"env":"dev"})");
        EXPECT_EQ(server.posts[0].contentType, "application/json;charset=utf-8");
        server.status = 500;
    }
    // Without the reset, the value left by the first request would end the next wait before the
    // second answer arrives.
    ok.reset();
    net.PostFile<Devops::Test::ResponseData>(
        net.reuslt, OTestNetManager::Result("1", "[]"),
        [&](std::optional<Devops::Test::RequestData<Devops::Test::ResponseData>> answer, bool success) {
            // The server sends the same well-formed JSON with status 500, so a false here comes
            // from the status and not from an unreadable body.
            ok = success && answer.has_value();
        });
    ASSERT_TRUE(StepUntil([&] { return ok.has_value(); }));
    EXPECT_FALSE(*ok);
    std::lock_guard lock(server.mutex);
    // Both arguments of Result are texts, yet they appear in the body without quotes: "1" becomes
    // the number 1 and "[]" an empty array.
    EXPECT_EQ(server.posts.back().body, R"({"container":1,"datas":[]})");
}

TEST_F(TestServerRequests, UploadsSendFilesInOrderAndNeverReadOutsideThePersistentFolder) {
    Platform::FileSystem::WriteAllBytes(persistent + "/a.png", std::vector<std::uint8_t>{'A'});
    Platform::FileSystem::WriteAllBytes(persistent + "/b.png", std::vector<std::uint8_t>{'B'});
    bool done = false;
    // The refused path stands between two good ones, so the upload of b.png shows that a refusal
    // skips one entry and does not end the batch. The completion callback still runs.
    OTestNetManager::SendUpLoadTexture({{"a", "a.png", ""}, {"x", "../outside.png", ""}, {"b", "b.png", ""}}, [&] {
        done = true;
    }).Forget();
    ASSERT_TRUE(StepUntil([&] { return done; }));
    EXPECT_TRUE(Logged(Devops::Test::OTestTexts::kLogUploadDone));
    EXPECT_TRUE(Logged(std::string(Devops::Test::OTestTexts::kLogUploadFailed) + "Refused path"));
    std::lock_guard lock(server.mutex);
    EXPECT_EQ(server.uploads, (std::vector<std::string>{"a.png=A", "b.png=B"}));
}

TEST_F(TestServerRequests, ATableIsSavedOnlyWholeAndFromASuccessfulAnswer) {
    EXPECT_EQ(Down("/table.csv", "t.csv"), "");
    EXPECT_EQ(Read("t.csv"), server.table);
    EXPECT_TRUE(Logged(Devops::Test::OTestTexts::kLogDownDone));

    server.status = 404;
    EXPECT_EQ(Down("/table.csv", "t.csv"), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(Read("t.csv"), server.table) << "the error page is not saved";
    // This answer has a success status, so the download must be refused for its length. The exact
    // error text is left open, unlike the 404's status line above.
    EXPECT_NE(Down("/cut.csv", "t.csv"), "");
    EXPECT_EQ(Read("t.csv"), server.table) << "a cut answer is not saved";
    EXPECT_TRUE(Logged(Devops::Test::OTestTexts::kLogDownFailed));

    server.status = 200;
    // The status is back to 200 first, so the file name that climbs out of the folder is the only
    // reason left for a refusal.
    EXPECT_NE(Down("/table.csv", "../escaped.csv"), "");
    EXPECT_FALSE(Platform::FileSystem::Exists(persistent + "/../escaped.csv"));

    std::string json;
    auto task = OTestFiles::DownCSVToJson(server.Url("/table.csv"), "j.csv", [&](const std::string& t) { json = t; });
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task.Result(), "");
    // The column types decide the quoting: int leaves 1 bare and string puts quotes around one. A
    // line break stands before the closing bracket, and the comparison is exact, so a change of
    // layout fails here.
    EXPECT_EQ(json, "[{\"id\":1,\"name\":\"one\"}\n]");
}

TEST_F(TestServerRequests, AFullDiskLeavesTheEarlierCopyAndFailsTheDownload) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    auto mount = Vorex::Testing::PrivateMount::MountTmpfs(persistent, "size=1m", false);
    // Mounting can be refused by the system the tests run on; the test is then skipped, not
    // failed.
    if (!mount)
        GTEST_SKIP() << mount.Error();
    // Written after the mount, because a mount hides what the folder held before. These three
    // bytes are the earlier copy that must survive.
    Platform::FileSystem::WriteAllBytes(persistent + "/t.csv", std::vector<std::uint8_t>{'o', 'l', 'd'});
    // The text is 2,097,160 bytes long (7 for the two head lines, 2,097,152 digits and a line
    // break), about twice the 1 MiB mount, so it cannot fit. The status is still 200, so the
    // failure comes from writing.
    server.table = "id\nint\n" + std::string(2 * 1024 * 1024, '7') + "\n";
    EXPECT_NE(Down("/table.csv", "t.csv"), "");
    EXPECT_EQ(Read("t.csv"), "old");
    EXPECT_TRUE(Logged(Devops::Test::OTestTexts::kLogDownFailed));
}

// One table and the exact JSON expected from it. A table with no data lines gives "[]", so an
// empty expected text is free to mean a refusal.
struct CsvCase {
    const char* name;
    std::string text;
    std::string json; // empty: refused
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const CsvCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvToJson : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvToJson, ConvertsOrRefuses) {
    if (GetParam().json.empty()) {
        EXPECT_THROW(OTestFiles::CsvTextToJson(GetParam().text), std::invalid_argument);
        return;
    }
    const std::string json = OTestFiles::CsvTextToJson(GetParam().text);
    EXPECT_EQ(json, GetParam().json);
    // With exceptions turned off, parse returns a discarded value for bad input. This also catches
    // an expected text in the list that matches the output but is not valid JSON itself.
    EXPECT_FALSE(nlohmann::json::parse(json, nullptr, false).is_discarded()) << json;
}

// Commas inside [a,b] or {a:1,b:2} do not split a cell, and both line endings work. For the line
// "," an int cell gives null and a string cell gives empty text. A map column given [] keeps it as
// an empty array. A backslash is doubled, while quotes are dropped. The cell 1}] is refused, since
// copied bare it would close the object and the array early. The number of cells must match the
// header exactly, and the type line is required.
INSTANTIATE_TEST_SUITE_P(
    Tables, CsvToJson,
    ::testing::Values(CsvCase{"NumberTextAndTextList", "id,name,tags\r\nint,string,string[]\r\n3,ann,[a,b]\r\n",
                              "[{\"id\":3,\"name\":\"ann\",\"tags\":[\"a\",\"b\"]}\n]"},
                      CsvCase{"EmptyCells", "id,name\nint,string\n,\n", "[{\"id\":null,\"name\":\"\"}\n]"},
                      CsvCase{"OnlyHeaders", "id\nint\n", "[]"},
                      CsvCase{"TwoLinesAndAMap", "id,m\nint,{int}\n1,{a:1,b:2}\n2,[]\n",
                              "[{\"id\":1,\"m\":{\"a\":1,\"b\":2}},\n{\"id\":2,\"m\":[]}\n]"},
                      CsvCase{"TextIsEscaped", "name\nstring\nback\\slash \"q\"\n",
                              "[{\"name\":\"back\\\\slash q\"}\n]"},
                      CsvCase{"NotANumber", "id\nint\n1}]\n", ""},
                      CsvCase{"TooFewCells", "id,name\nint,string\n1\n", ""},
                      CsvCase{"TooManyCells", "id\nint\n1,2\n", ""}, CsvCase{"NoTypes", "id\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The defaults are values that the failing rows below never contain, so a field that was written
// shows up against -1 or "unset".
struct MonsterRow : Platform::Reflection::Object {
    int id = -1;
    std::string name = "unset";
    float hp = -1;
    bool boss = false;
};
// Adds a field to a registered base, to show in which order inherited fields take their cells.
struct BossRow : MonsterRow {
    std::string phase;
};
// Derives from Object but is left out of RegisterRows on purpose; the refusal test needs a type
// that the registry does not know.
struct Unregistered : Platform::Reflection::Object {};

// SetUp calls this before each test, so it relies on EnsureModule accepting a module name it has
// already seen. The order of the Field calls is the order in which cells are assigned: id, name,
// hp, boss.
void RegisterRows() {
    Platform::Reflection::TypeRegistry::EnsureModule("OTestFilesTest.Rows", [](Platform::Reflection::ModuleBuilder& m) {
        m.Class<MonsterRow>("Game.Data.MonsterRow")
            .Field<&MonsterRow::id>("id")
            .Field<&MonsterRow::name>("name")
            .Field<&MonsterRow::hp>("hp")
            .Field<&MonsterRow::boss>("boss")
            .Constructor<MonsterRow>();
        // Naming the base here is what ties the inherited fields to BossRow; the five-cell row of
        // the boss table depends on it.
        m.Class<BossRow>("Game.Data.BossRow").Base<MonsterRow>().Field<&BossRow::phase>("phase").Constructor<BossRow>();
    });
}

class CsvRecords : public RunnerFixture {
protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        RegisterRows();
        Platform::FileSystem::CreateDirectory(Platform::Application::PersistentDataPath());
    }
    // Writes the text byte for byte, so each test controls its own line endings, and returns the
    // full path that ReadCSV takes.
    std::string Table(const std::string& name, const std::string& text) {
        const std::string path = OTestFiles::FilePath(name);
        Platform::FileSystem::WriteAllBytes(path,
                                            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        return path;
    }
};

TEST_F(CsvRecords, ReadCSVFillsOneRecordPerDataLineInFieldOrder) {
    const auto path =
        Table("monsters.csv", "id,name,hp,boss\r\n1,\"slime\",2.5,false,extra\r\n\r\n2,dragon king,900,True\n");
    const auto rows = OTestFiles::ReadCSV(path, MonsterRow());
    // Two records from three lines after the header: the blank one is skipped rather than refused
    // as too short.
    ASSERT_EQ(rows.size(), 2u);
    // A cast to a reference throws std::bad_cast when the record has another type, so a wrong type
    // fails the test instead of giving a null pointer.
    const auto& first = dynamic_cast<const MonsterRow&>(*rows[0]);
    const auto& second = dynamic_cast<const MonsterRow&>(*rows[1]);
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.name, "slime"); // quotes are removed, the extra cell ignored
    EXPECT_FLOAT_EQ(first.hp, 2.5f);
    EXPECT_FALSE(first.boss);
    EXPECT_EQ(second.name, "dragon king");
    EXPECT_TRUE(second.boss);

    // A derived record fills its own fields first, then the base's.
    const auto bosses =
        OTestFiles::ReadCSV(Table("bosses.csv", "h\nrage,3,golem,40,true\n"), Platform::Reflection::TypeOf<BossRow>());
    // The header here is the single cell "h" over five data cells, so header names and width play
    // no part. The cells go to phase, id, name, hp and boss in that order.
    ASSERT_EQ(bosses.size(), 1u);
    const auto& boss = dynamic_cast<const BossRow&>(*bosses[0]);
    EXPECT_EQ(boss.phase, "rage");
    EXPECT_EQ(boss.id, 3);
    EXPECT_EQ(boss.name, "golem");
    EXPECT_TRUE(OTestFiles::ReadCSV(Table("header.csv", "id,name,hp,boss\n"), MonsterRow()).empty());
}

TEST_F(CsvRecords, ABadCellOrAShortLineRefusesTheTableAndWritesNoField) {
    struct Bad {
        const char* table;
        const char* logged;
    };
    // The first table has a good line before the bad one and is still refused as a whole. A
    // missing cell is refused although an extra one is ignored, 99999999999 is above the int
    // maximum of 2147483647, and "maybe" is no bool.
    for (const Bad& bad : {Bad{"h\n1,a,1,false\n2,b,strong,false\n", "field hp"},
                           Bad{"h\n1,a,1\n", "3 cells for the 4 fields of Game.Data.MonsterRow"},
                           Bad{"h\n99999999999,a,1,false\n", "field id"}, Bad{"h\n1,a,1,maybe\n", "field boss"}}) {
        {
            // Lines logged for the previous table are removed, so each message is matched against
            // its own table only. The lock is needed because other code may be logging.
            std::lock_guard lock(m_logMutex);
            logLines.clear();
        }
        EXPECT_THROW(OTestFiles::ReadCSV(Table("bad.csv", bad.table), MonsterRow()), std::invalid_argument)
            << bad.table;
        EXPECT_TRUE(Logged(std::string(OTestFiles::kLogCsvRefused) + bad.logged)) << bad.table;
    }

    MonsterRow row;
    // The bad cell comes third, behind two good ones, so code that wrote field by field would
    // already have stored 7 and "bat".
    EXPECT_THROW(OTestFiles::SetCSVValue(row, {"7", "bat", "x", "true"}), std::invalid_argument);
    EXPECT_EQ(row.id, -1); // converted before any write: the good cells were not stored either
    EXPECT_EQ(row.name, "unset");
    // On success the same object comes back by reference, not a copy.
    EXPECT_EQ(&OTestFiles::SetCSVValue(row, {"7", "bat", "1.5", "true"}), &row);
    EXPECT_EQ(row.id, 7);

    Unregistered stranger;
    EXPECT_THROW(OTestFiles::SetCSVValue(stranger, {"1"}), std::invalid_argument);
    // The table itself is well formed, so the refusal can only come from the unregistered type.
    EXPECT_THROW(OTestFiles::ReadCSV(Table("s.csv", "h\n1\n"), stranger), std::invalid_argument);
    // Only the fact that a missing file throws is fixed here, not the type of the exception.
    EXPECT_ANY_THROW(OTestFiles::ReadCSV(OTestFiles::FilePath("missing.csv"), MonsterRow()));
}

TEST_F(RunnerFixture, HistoryIsNewestFirstCappedAndStored) {
    // The runs are timed "0" to "54". Keeping "54" down to "5" makes 50 entries, so the five
    // oldest, "0" to "4", must have been dropped.
    for (int i = 0; i < 55; ++i) {
        Devops::Test::CaseHistoryItemData run;
        run.time = std::to_string(i);
        run.caseSuccessed.push_back({"PassCase", 2});
        OTestFiles::SaveHistory(run);
    }
    const auto history = OTestFiles::LoadHistory();
    ASSERT_EQ(history.caseHistories.size(), Devops::Test::CaseHistoryData::kMaxRuns);
    EXPECT_EQ(history.caseHistories.front().time, "54");
    EXPECT_EQ(history.caseHistories.back().time, "5");
    // Parses the saved text itself, because LoadHistory alone would not show which key and field
    // names are stored. Renaming any of them breaks the reading of history already saved.
    const auto stored = nlohmann::json::parse(Platform::PlayerPrefs::GetString("TestHistory"));
    EXPECT_EQ(stored["caseHistories"][0]["caseSuccessed"][0]["type"], "PassCase");
}

} // namespace
} // namespace Devops::Testing
