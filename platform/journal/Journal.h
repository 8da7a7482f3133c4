// platform/journal/Journal.h
//
// Journal — the record of calls that have no effect in a headless process (a notification shown,
// a store page opened, a vibration). Recording implementations write one entry per call and answer
// from settable answers, so a test sees exactly what was asked and decides what comes back.
// Threads: every call may come from any thread; entries keep the order in which Record returned.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct JournalEntry {
    std::string facility; // who was called, e.g. "Notifications"
    std::string call;     // what, e.g. "Schedule"
    std::vector<std::string> args;
    std::uint64_t sequence = 0; // 1, 2, 3 ... in recording order; keeps counting across Clear()
};

class Journal {
public:
    static void Record(std::string facility, std::string call, std::vector<std::string> args = {});
    // A copy of every entry, oldest first.
    static std::vector<JournalEntry> Entries();
    // The entries of one facility and call, oldest first.
    static std::vector<JournalEntry> Find(const std::string& facility, const std::string& call);
    static std::size_t Count(const std::string& facility, const std::string& call);
    // The newest entry of one facility and call, if any.
    static std::optional<JournalEntry> Last(const std::string& facility, const std::string& call);
    // Drops the entries (answers stay).
    static void Clear();

    // Settable answers by key (convention: "Facility.Question").
    static void SetAnswer(std::string key, std::string value);
    static std::string GetAnswer(const std::string& key, const std::string& defaultValue = "");
    static bool HasAnswer(const std::string& key);
    static void RemoveAnswer(const std::string& key);
    static void ClearAnswers();

    // Clear() and ClearAnswers() together: a fresh journal for the next test.
    static void Reset();
};

} // namespace Platform
