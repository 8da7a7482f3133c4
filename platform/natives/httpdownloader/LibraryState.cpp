/*
 * Holds the settings and notes that all downloads share, and the last result of each calling
 * thread. The shared part is one LibraryState with two locks: one for the notes and the detail
 * log, another for the byte budget, so log writing never holds up a limited transfer. Results and
 * error texts are thread-local and need no lock. The curl helpers at the end give a request its
 * common options, reading the connect timeout from the shared state.
 */
#include "platform/natives/httpdownloader/LibraryState.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <curl/curl.h>
#include <sys/stat.h>

#include "platform/natives/httpdownloader/DestPaths.h"

namespace VorexHttpDl {
namespace {

constexpr const char* kDetailLogName = "HttpLogDetail.log";

thread_local VxHttpDlResult t_result = VXHD_OK;
thread_local std::string t_errorText;
thread_local std::int32_t t_callbackHandle = 0;

} // namespace

LibraryState& LibraryState::Get() {
    static auto* state = new LibraryState();
    return *state;
}

MultiRange LibraryState::MultiRangeOf(const std::string& origin) {
    std::lock_guard lock(mutex);
    auto it = multiRangeByOrigin.find(origin);
    return it == multiRangeByOrigin.end() ? MultiRange::Unknown : it->second;
}

void LibraryState::NoteMultiRange(const std::string& origin, MultiRange value) {
    std::lock_guard lock(mutex);
    multiRangeByOrigin[origin] = value;
}

bool LibraryState::TakeBudget(std::size_t bytes) {
    const std::int64_t limit = speedLimit.load();
    // Without a limit neither the lock nor the refill time is touched; the cap below keeps that
    // gap from counting once a limit is set.
    if (limit <= 0)
        return true;
    std::lock_guard lock(budgetMutex);
    const auto now = std::chrono::steady_clock::now();
    // The first limited call only starts the clock: it finds a budget of 0 and is refused.
    if (budgetRefilled == std::chrono::steady_clock::time_point{})
        budgetRefilled = now;
    const double rate = static_cast<double>(limit);
    // While nothing is taken, at most a tenth of a second's bytes gather: an idle spell buys no burst.
    budget = std::min(rate / 10, budget + rate * std::chrono::duration<double>(now - budgetRefilled).count());
    budgetRefilled = now;
    if (budget <= 0)
        return false;
    // With a limit of 1,000,000 the budget holds at most 100,000; taking 300,000 then leaves
    // -200,000, and calls are refused for the next 0.2 seconds.
    budget -= static_cast<double>(bytes);
    return true;
}

bool LibraryState::DetailEnabled() {
    std::string mark;
    {
        // Only the copy is made under the lock, so a slow disk in stat does not block the other
        // users of the mutex.
        std::lock_guard lock(mutex);
        mark = detailMarkPath;
    }
    struct stat st {};
    return !mark.empty() && ::stat(mark.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void LibraryState::DetailLine(const std::string& line) {
    // Held until the line is written, so lines of different threads do not mix.
    std::lock_guard lock(mutex);
    if (detailMarkPath.empty())
        return;
    auto path = std::filesystem::path(detailMarkPath).parent_path() / kDetailLogName;
    std::ofstream out(path, std::ios::app);
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // The stamp is in UTC.
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    out << stamp << " " << line << "\n";
}

void SetResult(VxHttpDlResult result, const std::string& text) {
    t_result = result;
    // A success leaves the earlier failure's text in place.
    if (result != VXHD_OK)
        t_errorText = text;
}

void SetLastErrorText(const std::string& text) {
    t_errorText = text;
}

VxHttpDlResult LastResult() {
    return t_result;
}

const char* LastErrorText() {
    // The pointer holds only until this thread's error text is next set, or the thread ends.
    return t_errorText.c_str();
}

std::int32_t& CallbackHandleOfThisThread() {
    return t_callbackHandle;
}

void SetTlsVerification(void* easy) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
}

void SetRequestDefaults(void* easy) {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects need their own list: a server must not be able to lead a request to another
    // scheme.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    SetTlsVerification(easy);
    // libcurl may otherwise use signals for timeouts, which is unsafe with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(LibraryState::Get().connectTimeoutMs.load()));
}

void EnsureCurl() {
    static std::once_flag once;
    // Threads that arrive during the first call wait until it has finished.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace VorexHttpDl
