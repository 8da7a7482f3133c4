// devops/test/OTestFiles.h
//
// OTestFiles — the table files and history of the runner (the BOTestNode services of case code):
//   FilePath     a remote-set name resolved under the persistent folder (VirtualPath::Resolve): a name that climbs
//                out, is absolute or empty is refused (VirtualPathRefused) before anything is read or written.
//   DownCSV      GETs a table file and saves it there: a transport failure or a status other than 2xx fails with
//                "OTest :file Failed down :" and writes nothing; the body is written to a temporary and renamed
//                over the file only when whole (a full disk leaves any earlier copy as it was).
//   ReadCSVToJson converts a table file (line 0 names, line 1 types, then data lines) into a JSON array, one
//                object per line on its own line; texts are escaped by the JSON writer, cells of other types must
//                be numbers or true/false, and a line with fewer or more cells than names is refused
//                (std::invalid_argument naming the line) with a log line.
//   History      the run history under the preference "TestHistory", newest first, at most 50 runs.
// Threads: main thread.
#pragma once
#include <functional>
#include <string>

#include "devops/test/OTestRecords.h"
#include "platform/async/Task.h"

namespace Devops::Test {

struct OTestFiles {
    static constexpr const char* kLogCsvRefused = "OTest :csv refused: ";

    static std::string FilePath(const std::string& contentName);
    // Completes with an empty text on success, else the error (also logged).
    static Platform::Task<std::string> DownCSV(std::string url, std::string contentName);
    // DownCSV, then ReadCSVToJson of the file; handler(json) on success only. Completes as DownCSV does (a
    // conversion failure gives its error).
    static Platform::Task<std::string> DownCSVToJson(std::string url, std::string contentName,
                                                     std::function<void(const std::string&)> handler);
    static std::string ReadCSVToJson(const std::string& path);
    static std::string CsvTextToJson(const std::string& text);

    static CaseHistoryData LoadHistory();
    // Adds `run` first (the oldest beyond 50 dropped) and saves the history.
    static void SaveHistory(CaseHistoryItemData run);
};

} // namespace Devops::Test
