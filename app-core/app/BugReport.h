// app-core/app/BugReport.h
//
// BugReport — the game's sink for failures of the application core. The game supplies the implementation; the game
// loop hands it every exception that ends one of its phases.
// Threads: called on the main thread.
#pragma once
#include <exception>
#include <string>

namespace OrbCore {

class BugReport {
public:
    BugReport() = default;
    virtual ~BugReport() = default;
    virtual void ReportException(const std::exception& e) = 0;
    virtual void ReportGameError(const std::string& error) = 0;
    virtual void ReportGameLog(const std::string& log) = 0;
};

} // namespace OrbCore
