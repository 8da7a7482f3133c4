// platform/natives/httpdownloader/FailureLog.h
//
// FailureLog — what went wrong in one run: the error bits of the finish callback, the text of the first
// failure, whether the run must end, and the detail log's lines of the download.
// Threads: one log per transfer, used by the transfer's thread.
#pragma once
#include <cstdint>
#include <string>

namespace VorexHttpDl {

struct RangeState;

bool IsDiskFull(int err);
std::string ErrnoText(int err);

class FailureLog {
public:
    explicit FailureLog(std::int32_t handle) : m_handle(handle) {}

    // Reads once whether the detail log is on for this run.
    void StartRun();
    bool DetailOn() const { return m_detail; }
    // "download <handle>: <text>" in the detail log, when it is on.
    void Detail(const std::string& text) const;

    // Adds `bit`; the first failure's text is the one the callback gets.
    void Fail(std::int32_t bit, const std::string& text);
    // A write that found no space fails its range alone: the others go on, and those complete take their place
    // (a rename needs no space). Any other write error ends the download.
    void FailWrite(RangeState* range, int err, const std::string& what);
    // "cannot write" and the range's temporary file, or a temporary file when no range is known.
    static std::string WriteWhat(const RangeState* range);

    void SetFatal() { m_fatal = true; }
    bool Fatal() const { return m_fatal; }
    std::int32_t Bits() const { return m_bits; }
    const std::string& Text() const { return m_text; }

private:
    const std::int32_t m_handle;
    bool m_detail = false;
    bool m_fatal = false;
    std::int32_t m_bits = 0;
    std::string m_text;
};

} // namespace VorexHttpDl
