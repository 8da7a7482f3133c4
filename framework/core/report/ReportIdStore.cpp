/*
 * Loads each counter from its text file on first use and afterwards answers from the cached
 * member, where -1 means not loaded. The public methods take the lock and the Locked helpers
 * expect it to be held, so one helper can call another. Setters update the cache and then rewrite
 * the file.
 */
#include "framework/core/report/ReportIdStore.h"

#include <charconv>
#include <filesystem>
#include <string_view>

#include "framework/core/report/ReportConsts.h"
#include "framework/core/report/ReportFiles.h"
#include "framework/core/utility/FileUtil.h"
#include "platform/log/Log.h"

namespace Vorex::Core::ReportSystem {
namespace {

// Strips blanks at both ends: " 42\n" has first 1 and last 2, so two characters remain. Blank text
// gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

ReportIdStore::ReportIdStore(std::string folder) : m_folder(std::move(folder)) {}

std::int64_t ReportIdStore::ReadFile(const std::string& name) const {
    const std::string path = m_folder + name;
    if (!std::filesystem::exists(path))
        return 0;
    const std::string text = FileUtil::LoadFileText(path);
    const std::string_view digits = Trim(text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole trimmed text must be one number: "12a" stops early, a value beyond 64 bits sets
    // ec, and "-5" is refused because negative values mean "not loaded" to the callers.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || value < 0)
        return -1;
    return value;
}

void ReportIdStore::WriteFile(const std::string& name, std::int64_t id) const {
    ReportFiles::ReplaceText(m_folder + name, std::to_string(id));
}

std::int64_t ReportIdStore::ReportedLocked() {
    if (m_reportedId < 0) {
        m_reportedId = ReadFile(ReportConsts::kReportedIdFile);
        if (m_reportedId < 0) {
            m_reportedId = 0;
            WriteFile(ReportConsts::kReportedIdFile, m_reportedId);
        }
    }
    return m_reportedId;
}

std::int64_t ReportIdStore::GrownLocked() {
    if (m_grownId < 0) {
        m_grownId = ReadFile(ReportConsts::kGrownIdFile);
        if (m_grownId < 0) {
            // Calls the Locked helper, since m_mutex is not recursive and is already held here.
            m_grownId = ReportedLocked();
            WriteFile(ReportConsts::kGrownIdFile, m_grownId);
        }
    }
    return m_grownId;
}

std::int64_t ReportIdStore::GetReportedId() {
    std::lock_guard lock(m_mutex);
    return ReportedLocked();
}

void ReportIdStore::SetReportedId(std::int64_t id) {
    std::lock_guard lock(m_mutex);
    m_reportedId = id;
    WriteFile(ReportConsts::kReportedIdFile, id);
}

std::int64_t ReportIdStore::GetGrownId() {
    std::lock_guard lock(m_mutex);
    return GrownLocked();
}

void ReportIdStore::StoreGrownId(std::int64_t id) {
    std::lock_guard lock(m_mutex);
    // Loads the stored value first so the comparison works on the first call too. With 10 stored,
    // 12 passes silently; 10 or 9 is logged and still stored.
    const std::int64_t stored = GrownLocked();
    if (stored >= id)
        Platform::Log::Error(std::string(ReportConsts::kGrownIdBackwards1) + std::to_string(id) +
                             ReportConsts::kGrownIdBackwards2 + std::to_string(stored) +
                             ReportConsts::kGrownIdBackwards3);
    m_grownId = id;
    WriteFile(ReportConsts::kGrownIdFile, id);
}

} // namespace Vorex::Core::ReportSystem
