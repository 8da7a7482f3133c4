/*
 * Loads real files through the background reader and checks what reaches the callback on the main
 * thread. Each test writes its input into a temporary folder, begins a load and steps the engine
 * until the callback has stored its results or the deadline passes. A failing file is reported in
 * its own result and in the log, without spoiling the rest of the batch. Invalid arguments are
 * logged and lead to no callback.
 */
#include "framework/core/kernel/FileReaderTaskManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "framework/core/kernel/AppRoot.h"
#include "framework/core/kernel/FileReaderAsyncTask.h"
#include "framework/core/kernel/tests/KernelFixture.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/testing/TempFolder.h"

using namespace Vorex::Core;
namespace fs = std::filesystem;

namespace {

class FileReaderTaskManagerTest : public Testing::KernelFixture {
protected:
    void SetUp() override {
        // The base class builds the engine, which has to exist before the scene object with the
        // application root is created in it.
        KernelFixture::SetUp();
        // A folder of this run's own: test programs of other builds run at the same time on one machine.
        dir = m_temp.Path();
        Platform::SceneObject::Create("AppRoot")->AddComponent<AppRoot>();
    }
    void TearDown() override { KernelFixture::TearDown(); }
    // Binary mode keeps the bytes exactly as given. The temporary stream is closed at the end of
    // its statement, so the content is written out before the path is handed to a reader.
    std::string Write(const std::string& name, const std::string& content) {
        auto path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    Vorex::Testing::TempFolder m_temp;
    fs::path dir;
};

} // namespace

TEST_F(FileReaderTaskManagerTest, BatchWithAMissingFileFillsTheOthers) {
    Platform::LogCapture log;
    const auto missing = (dir / "missing.txt").string();
    // Results are expected in the order of these requests, with the failing one in the middle to
    // show that the requests after it are still read. The last argument is a caller's value that
    // comes back untouched in m_Param.
    std::vector<std::shared_ptr<FileReadRequest>> requests{
        std::make_shared<FileReadRequest>(Write("a.txt", "alpha"), FileType::String, 1),
        std::make_shared<FileReadRequest>(missing, FileType::Byte, 2),
        std::make_shared<FileReadRequest>(Write("c.bin", std::string("\x01\x02\x03", 3)), FileType::Byte, 3),
    };
    // An optional tells a callback that has not come yet from one that delivered an empty list.
    std::optional<std::vector<FileReadResult>> got;
    bool onMain = false;
    FileReaderTaskManager::BeginLoadFile(requests, [&](const std::vector<FileReadResult>& results) {
        onMain = Platform::IsMainThread();
        got = results;
    });
    // Stepping is needed, not just waiting, because the results are delivered on the main thread,
    // which is the one running this test.
    ASSERT_TRUE(StepUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(onMain);
    ASSERT_EQ(got->size(), 3u);
    const auto& r = *got;
    EXPECT_EQ(r[0].m_Request, requests[0]);
    EXPECT_EQ(r[0].GetStringContent(), "alpha");
    EXPECT_FALSE(r[0].GetByteContent().has_value()); // a String read leaves the bytes empty
    EXPECT_FALSE(r[0].WithError());
    EXPECT_TRUE(r[1].WithError());
    EXPECT_FALSE(r[1].GetByteContent().has_value());
    // The failure travels as an exception_ptr in the result, so a caller can rethrow it and still
    // see the concrete type.
    EXPECT_THROW(std::rethrow_exception(r[1].m_Error), Platform::FileNotFoundException);
    EXPECT_EQ(r[2].GetByteContent(), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(r[2].GetStringContent().has_value()); // a Byte read leaves the text empty
    EXPECT_EQ(std::any_cast<int>(r[2].m_Request->m_Param), 3);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, FileReaderAsyncTask::kLoadErrorPrefix + missing));
    EXPECT_EQ(log.Count(Platform::LogLevel::Exception), 1u);
}

TEST_F(FileReaderTaskManagerTest, SingleFileFormPassesItsOwnResult) {
    std::optional<FileReadResult> got;
    FileReaderTaskManager::BeginLoadFile(std::make_shared<FileReadRequest>(Write("one.txt", "x"), FileType::String),
                                         [&](const FileReadResult& result) { got = result; });
    ASSERT_TRUE(StepUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->GetStringContent(), "x");
}

TEST_F(FileReaderTaskManagerTest, InvalidArgumentsAreLoggedAndNeverCallBack) {
    Platform::LogCapture log;
    bool called = false;
    FileReaderTaskManager::BeginLoadFile(std::vector<std::shared_ptr<FileReadRequest>>{},
                                         [&](const std::vector<FileReadResult>&) { called = true; });
    // The file exists and the request is valid, which leaves the empty callback as the only reason
    // for refusal.
    FileReaderTaskManager::BeginLoadFile(std::make_shared<FileReadRequest>(Write("a.txt", "a"), FileType::String),
                                         FileReaderTaskManager::Callback{});
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, FileReaderAsyncTask::kEmptyRequestMessage));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, FileReaderAsyncTask::kNullCallbackMessage));
    // A few frames give a wrongly queued callback the chance to run before the flag is checked.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(called);
    EXPECT_EQ(SystemMessageQueue::Instance().GetCount(), 0);
}
