// The update's exception and the error recording rule across runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/hotfix/error/HotfixException.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/tests/HotfixFixture.h"

namespace {

using namespace Vorex::Framework::Hotfix;
using Platform::LogLevel;

TEST(HotfixException, MessageCarriesTheTypeName) {
    const HotfixException plain("resVersion Load Fail,Please Retry");
    EXPECT_EQ(plain.errorType(), HotfixError::Exception);
    // The type name in brackets is put in front when the message is built; BaseMessage keeps the
    // bare text, from which another exception can be made without doubling the tag.
    EXPECT_EQ(plain.Message(), "[Exception] resVersion Load Fail,Please Retry");
    EXPECT_STREQ(plain.what(), plain.Message().c_str());
    EXPECT_EQ(plain.BaseMessage(), "resVersion Load Fail,Please Retry");

    EXPECT_EQ(HotfixException().Message(), "[Exception] ");
    EXPECT_EQ(HotfixException(HotfixError::HardDiskFull).Message(), "[HardDiskFull] ");
    const HotfixException full("x", HotfixError::HttpStatusCode404Error, 42);
    EXPECT_EQ(full.Message(), "[HttpStatusCode404Error] x");
    // The parameter travels as `std::any`, so the cast must name the exact stored type: the
    // literal 42 is an int, and any other type would throw.
    EXPECT_EQ(std::any_cast<int>(full.param()), 42);
    // A value outside the enumeration prints as its number.
    EXPECT_EQ(HotfixException("y", static_cast<HotfixError>(40)).Message(), "[40] y");

    const Vorex::VorexException& base = plain;
    EXPECT_STREQ(base.what(), "[Exception] resVersion Load Fail,Please Retry");
}

class TriggerErrorTest : public Vorex::Testing::HotfixFixture {};

TEST_F(TriggerErrorTest, RecordsEachDistinctErrorOncePerRun) {
    HFPatchInfo info;
    const HotfixException download("[HotfixService] Download Patch Fail.", HotfixError::DownloadError);
    // TriggerError hands back the exception to report; for an error not seen before, that is the
    // same one, now also logged and saved.
    EXPECT_EQ(info.TriggerError(download).Message(), download.Message());
    // With the record file removed, a second save would bring it back, which makes the absence of
    // a save visible.
    std::filesystem::remove(RecordPath());
    EXPECT_EQ(info.TriggerError(download).errorType(), HotfixError::DownloadError);
    EXPECT_FALSE(std::filesystem::exists(RecordPath())); // not new: not saved again
    EXPECT_EQ(m_log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(m_log.Has(LogLevel::Error, Vorex::Testing::HotfixLine("Hotfix New Exception DownloadError Message: " +
                                                                      download.Message())));

    // Same message, another type: a new error.
    info.TriggerError(HotfixException(download.BaseMessage(), HotfixError::CheckFail));
    // An error is identified by its type together with its text: the same words under CheckFail
    // count as a second entry and write the record again.
    EXPECT_EQ(info.NewErrorList().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(RecordPath()));
}

TEST_F(TriggerErrorTest, AnErrorOfAnEarlierRunComesBackAsMulTimesSameException) {
    const HotfixException unzip("Unzip Empty , manifestFileName not found!", HotfixError::UnzipError);
    {
        // The first object is gone before the restart, so the second one can know the error only
        // from the record file.
        HFPatchInfo first;
        first.TriggerError(unzip);
        // Unrecorded types pass through untouched.
        for (HotfixError type : {HotfixError::NetError, HotfixError::HardDiskFull, HotfixError::MulTimesSameException})
            EXPECT_EQ(first.TriggerError(HotfixException("pass", type)).errorType(), type);
        EXPECT_EQ(first.NewErrorList().size(), 1u);
    }
    Restart();
    HFPatchInfo second;
    // The history has to be loaded before TriggerError can recognise an error of the earlier run.
    ASSERT_TRUE(second.LoadProgressInfo());
    const HotfixException again = second.TriggerError(unzip);
    EXPECT_EQ(again.errorType(), HotfixError::MulTimesSameException);
    // The old type appears twice: once after "ErrorType" and once as the tag of the old error's
    // full message.
    EXPECT_EQ(again.BaseMessage(),
              "Same Exception Happened, ErrorType UnzipError Meesage:[UnzipError] " + unzip.BaseMessage());
    EXPECT_EQ(second.TriggerError(HotfixException("pass", HotfixError::HardDiskFull)).errorType(),
              HotfixError::HardDiskFull);

    // Cleared when the update finishes: the next run starts with no history.
    second.ClearErrorInfo();
    // The record file survives a restart, so an empty history afterwards shows that the clearing
    // was saved and not just done in memory.
    Restart();
    HFPatchInfo third;
    ASSERT_TRUE(third.LoadProgressInfo());
    EXPECT_TRUE(third.LoadedErrorList().empty());
    EXPECT_EQ(third.TriggerError(unzip).errorType(), HotfixError::UnzipError);
}

} // namespace
