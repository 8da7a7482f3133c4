// client/app/UpdateAnswers.h
//
// The headless client's answers to the update's questions. With no player at the patch screen, every dialog the
// update raises is answered by a policy: a network error is retried a few times with a doubling back-off, then given
// up; a full disk is waited for at intervals up to a bound, then given up; a checksum failure, a release missing on
// the server, damaged control data and every other error are given up at once, since asking again gets the same
// answer. Offers to download are accepted, a pre-download and a recommended store upgrade declined, a required upgrade
// through the store given up (a headless host cannot install one). Each answer carries the line that prints the
// question and the answer; a given-up answer carries the cause and what to do, for the run's verdict.
//
// Threads: any; the decisions touch nothing but the object's own counts.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "framework/hotfix/error/HotfixEnums.h"

namespace Vorex::Client {

struct AnswerPolicy {
    // Network errors retried before the run gives up.
    int networkRetries = 3;
    // The wait before the first retry; each further one waits twice as long.
    double retryWaitSeconds = 0.5;
    // How long a full disk is waited for in all before the run gives up, and how often it is looked at again.
    double diskWaitSeconds = 3.0;
    double diskCheckSeconds = 1.0;
};

struct UpdateAnswer {
    enum class Kind { Yes, No, GiveUp };
    Kind kind = Kind::Yes;
    // Yes and No are given after this wait (the back-off, the wait for disk space).
    double waitSeconds = 0;
    // The question and the answer, in one line.
    std::string line;
    // With GiveUp: why the update cannot go on, and what the user can do about it.
    std::string cause;
    std::string advice;
};

class UpdateAnswers {
public:
    // `server`: the update server's address, named when it cannot be reached.
    explicit UpdateAnswers(AnswerPolicy policy = {}, std::string server = {})
        : m_policy(policy), m_server(std::move(server)) {}

    // An error dialog (the error routine's confirm or choice); `bytes` is the error's size, if any. `freeBytes`:
    // the writable folder's free space now.
    UpdateAnswer ForError(Framework::Hotfix::HotfixError error, std::int64_t bytes, std::int64_t freeBytes);
    // A question of a step; `bytes` is the size it is about.
    UpdateAnswer ForTip(Framework::Hotfix::HotfixTips tips, std::int64_t bytes, std::int64_t freeBytes);

    // "12.3 MiB", "456 KiB", "78 bytes".
    static std::string Size(std::int64_t bytes);

private:
    UpdateAnswer WaitForDisk(const std::string& question, std::int64_t need, std::int64_t freeBytes);

    AnswerPolicy m_policy;
    std::string m_server;
    int m_networkRetriesUsed = 0;
    double m_diskWaited = 0;
};

} // namespace Vorex::Client
