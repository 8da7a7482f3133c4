/*
 * Keeps one process-wide list of recorded calls and one table of answers, both behind a single
 * mutex. Each public method fetches that shared state and holds the lock for its whole body.
 * Results go back as copies, so a caller can keep them while other threads record or clear.
 * Entries and answers never influence each other; Reset is the one operation that empties both.
 */
#include "platform/journal/Journal.h"

#include <mutex>
#include <unordered_map>

#include "platform/process/ProcessReset.h"

namespace Platform {

namespace {

struct JournalState {
    std::mutex mutex;
    std::vector<JournalEntry> entries;                    // under mutex
    std::unordered_map<std::string, std::string> answers; // under mutex
    std::uint64_t nextSequence = 1;                       // under mutex
};

// The state is built on first use, so a static initializer elsewhere can record before this file's
// own statics are set up.
JournalState& State() {
    static JournalState* state = new JournalState(); // never destroyed: recordings may come during exit
    return *state;
}

// The constant exists for its initializer, which registers the hook during static initialization.
// The hook takes the journal's mutex, so it must not run on a thread already holding it.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Journal", [] { Journal::Reset(); });

} // namespace

void Journal::Record(std::string facility, std::string call, std::vector<std::string> args) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The number is taken under the same lock as the append, so list order and sequence order
    // always agree.
    s.entries.push_back({std::move(facility), std::move(call), std::move(args), s.nextSequence++});
}

std::vector<JournalEntry> Journal::Entries() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.entries;
}

std::vector<JournalEntry> Journal::Find(const std::string& facility, const std::string& call) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<JournalEntry> out;
    for (const auto& e : s.entries)
        if (e.facility == facility && e.call == call)
            out.push_back(e);
    return out;
}

std::size_t Journal::Count(const std::string& facility, const std::string& call) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::size_t n = 0;
    for (const auto& e : s.entries)
        n += (e.facility == facility && e.call == call) ? 1 : 0;
    return n;
}

std::optional<JournalEntry> Journal::Last(const std::string& facility, const std::string& call) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Searching from the back makes the first match the newest one.
    for (auto it = s.entries.rbegin(); it != s.entries.rend(); ++it)
        if (it->facility == facility && it->call == call)
            return *it;
    return std::nullopt;
}

void Journal::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
}

void Journal::SetAnswer(std::string key, std::string value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.answers[std::move(key)] = std::move(value);
}

std::string Journal::GetAnswer(const std::string& key, const std::string& defaultValue) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Only a missing key gives the default; an answer stored as an empty string is returned as
    // such.
    auto it = s.answers.find(key);
    return it == s.answers.end() ? defaultValue : it->second;
}

bool Journal::HasAnswer(const std::string& key) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.answers.count(key) != 0;
}

void Journal::RemoveAnswer(const std::string& key) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.answers.erase(key);
}

void Journal::ClearAnswers() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.answers.clear();
}

void Journal::Reset() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // nextSequence is left alone: after three entries and a Reset, the next entry gets 4.
    s.entries.clear();
    s.answers.clear();
}

} // namespace Platform
