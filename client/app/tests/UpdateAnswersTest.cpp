// The headless answers: which questions are retried, how long each wait is, and when the run gives up.
#include "client/app/UpdateAnswers.h"

#include <gtest/gtest.h>

namespace {

using Vorex::Client::AnswerPolicy;
using Vorex::Client::UpdateAnswer;
using Vorex::Client::UpdateAnswers;
using Vorex::Framework::Hotfix::HotfixError;
using Vorex::Framework::Hotfix::HotfixTips;
using Kind = UpdateAnswer::Kind;

TEST(UpdateAnswers, NetworkErrorsAreRetriedWithADoublingWaitThenGivenUp) {
    // Three retries starting at 0.5 s give waits of 0.5, 1 and 2 s; the fourth error in a row gets
    // no further wait.
    UpdateAnswers answers(AnswerPolicy{.networkRetries = 3, .retryWaitSeconds = 0.5}, "http://127.0.0.1:9");
    // Network errors of either kind share the retries.
    const HotfixError errors[] = {HotfixError::NetError, HotfixError::DownloadError, HotfixError::NetError};
    double wait = 0.5;
    for (HotfixError error : errors) {
        // The count of retries lives in `answers`, so the whole sequence has to go through this
        // one object.
        const UpdateAnswer answer = answers.ForError(error, 0, 0);
        EXPECT_EQ(answer.kind, Kind::Yes);
        EXPECT_DOUBLE_EQ(answer.waitSeconds, wait);
        EXPECT_NE(answer.line.find("for the network"), std::string::npos) << answer.line;
        wait *= 2;
    }
    const UpdateAnswer last = answers.ForError(HotfixError::NetError, 0, 0);
    EXPECT_EQ(last.kind, Kind::GiveUp);
    EXPECT_EQ(last.cause, "the update server http://127.0.0.1:9 cannot be reached (3 retries)");
    EXPECT_FALSE(last.advice.empty());
}

TEST(UpdateAnswers, AFullDiskIsWaitedForUpToItsBoundThenGivenUp) {
    // A bound of 2 s checked every 1 s leaves room for two waits, so the third question is the one
    // given up.
    UpdateAnswers answers(AnswerPolicy{.diskWaitSeconds = 2.0, .diskCheckSeconds = 1.0});
    for (int check = 1; check <= 2; ++check) {
        const UpdateAnswer answer = answers.ForTip(HotfixTips::HardDiskFull, 3 << 20, 1 << 10);
        EXPECT_EQ(answer.kind, Kind::Yes);
        EXPECT_DOUBLE_EQ(answer.waitSeconds, 1.0);
        // The time shown as waited already includes the wait this answer asks for: the first
        // answer says 1.0 s of 2.0 s. The sizes are 3 << 20 bytes, 3.0 MiB, and 1 << 10 bytes, 1
        // KiB.
        EXPECT_NE(answer.line.find("3.0 MiB needed, 1 KiB free; waited " + std::to_string(check) + ".0 s of 2.0 s"),
                  std::string::npos)
            << answer.line;
    }
    // The error routine's disk-full error draws on the same bound.
    const UpdateAnswer last = answers.ForError(HotfixError::HardDiskFull, 3 << 20, 1 << 10);
    EXPECT_EQ(last.kind, Kind::GiveUp);
    EXPECT_EQ(last.cause, "not enough free space in the writable folder: 3.0 MiB needed, 1 KiB free");
}

TEST(UpdateAnswers, WhatAskingAgainCannotMendIsGivenUpAtOnce) {
    for (HotfixError error :
         {HotfixError::CheckFail, HotfixError::UnzipError, HotfixError::HttpStatusCode404Error, HotfixError::InitError,
          HotfixError::NoResVersionData, HotfixError::MulTimesSameException, HotfixError::Exception}) {
        // A new object for each error, with the default policy, so no earlier answer has used up
        // any retries and giving up must come from the error itself.
        UpdateAnswers answers;
        const UpdateAnswer answer = answers.ForError(error, 0, 0);
        // The error's number is printed on failure, as the loop would otherwise not show which one
        // was answered differently.
        EXPECT_EQ(answer.kind, Kind::GiveUp) << static_cast<int>(error);
        EXPECT_FALSE(answer.cause.empty());
        EXPECT_FALSE(answer.advice.empty());
    }
}

TEST(UpdateAnswers, OffersAreAcceptedOptionalWorkDeclinedARequiredStoreUpgradeGivenUp) {
    UpdateAnswers answers;
    EXPECT_EQ(answers.ForTip(HotfixTips::ForceDownload, 3000, 0).kind, Kind::Yes);
    EXPECT_EQ(answers.ForTip(HotfixTips::RecommendDownload, 3000, 0).kind, Kind::Yes);
    // Optional work gets No, which is a different answer from GiveUp: only the store upgrade that
    // is required, two lines further down, ends in GiveUp.
    EXPECT_EQ(answers.ForTip(HotfixTips::PreDownload, 3000, 0).kind, Kind::No);
    EXPECT_EQ(answers.ForTip(HotfixTips::AppStoreRecommandDownload, 0, 0).kind, Kind::No);
    EXPECT_EQ(answers.ForTip(HotfixTips::AppStoreDownload, 0, 0).kind, Kind::GiveUp);
    // Asking about the same download a second time still gets a yes, so accepting an offer uses
    // nothing up. The 3000 bytes are 2.93 KiB and show as 3 KiB.
    EXPECT_EQ(answers.ForTip(HotfixTips::ForceDownload, 3000, 0).line,
              "update: asked \"download the required update of 3 KiB?\"; answered: yes");
}

} // namespace
