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
//   ReadCSV      one new object of a registered class per data line of a table file (line 0 a header), each
//                filled by SetCSVValue; a line that does not fit refuses the whole table (std::invalid_argument,
//                logged), so no list of half-filled records is ever returned.
//   SetCSVValue  sets the public instance fields of the object's registered class (own fields first, then the
//                bases', in declaration order) from the cells in order, each by the standard text conversion of its
//                type; extra cells are ignored. Fewer cells than fields, a field without text accessors or a cell
//                that does not convert is refused naming the field, before any field is written.
//   History      the run history under the preference "TestHistory", newest first, at most 50 runs.
// Threads: main thread.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devops/test/OTestRecords.h"
#include "platform/async/Task.h"
#include "platform/reflection/Type.h"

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

    static std::vector<std::unique_ptr<Platform::Reflection::Object>> ReadCSV(const std::string& path,
                                                                              const Platform::Reflection::Type& type);
    // The class of `t` (its dynamic type, registered).
    static std::vector<std::unique_ptr<Platform::Reflection::Object>> ReadCSV(const std::string& path,
                                                                              const Platform::Reflection::Object& t);
    static std::vector<std::unique_ptr<Platform::Reflection::Object>>
    CsvTextToObjects(const std::string& text, const Platform::Reflection::Type& type);
    static Platform::Reflection::Object& SetCSVValue(Platform::Reflection::Object& data,
                                                     const std::vector<std::string>& infos);

    static CaseHistoryData LoadHistory();
    // Adds `run` first (the oldest beyond 50 dropped) and saves the history.
    static void SaveHistory(CaseHistoryItemData run);
};

} // namespace Devops::Test
