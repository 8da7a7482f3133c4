// client/app/Progress.h
//
// Progress of one piece of long work (a download, an unpacking, a patching) as the headless client prints it.
// Work that ends within its first second prints nothing. Past that, a line at a steady rate: how much is done of
// the total, the rate since the work began and the time left at that rate, e.g.
//     "download: 1.5 MiB of 4.0 MiB (37%), 1.2 MiB/s, 2 s left"
// On a terminal the line is rewritten in place (every 0.2 s); anywhere else (a pipe, a log file) a plain line is
// printed every second. Finish closes it with the total time. Other console lines written while the terminal
// line is open clear it first (platform/log/ConsoleText.h); it is drawn again at the next update.
// Threads: one instance is used from one thread (the client's main thread).
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace Vorex::Client {

// `value` with `decimals` digits after the point ("1062.37"), the one number format of the client's lines.
std::string FormatFixed(double value, int decimals = 1);

// Where a Progress prints.
struct ProgressOutput {
    std::FILE* stream = stdout;
    // Whether `stream` is a terminal; unset: asked of the stream.
    std::optional<bool> terminal{};
    // Seconds on a steady clock; unset: the process's steady clock.
    std::function<double()> clock{};
};

class Progress {
public:
    enum class Unit { Bytes, Files };
    using Output = ProgressOutput;

    Progress(std::string label, Unit unit, Output output = {});
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` of `total` so far (the first call starts the clock; a total of 0 or less is unknown).
    void Update(std::int64_t done, std::int64_t total);
    // Prints again with the last values when a line is due, so that a stalled transfer still shows its rate fall.
    void Tick();
    // Ends the work: a closing line if any line was printed. Called by the destructor when not called before.
    void Finish();

    // The text of one line, without the label: "1.5 MiB of 4.0 MiB (37%), 1.2 MiB/s, 2 s left".
    static std::string Describe(Unit unit, std::int64_t done, std::int64_t total, double seconds,
                                std::int64_t doneAtStart = 0);

private:
    void Print(bool closing);
    double Now() const;

    std::string m_label;
    Unit m_unit;
    Output m_output;
    bool m_terminal;
    bool m_started = false, m_printed = false, m_finished = false;
    double m_start = 0, m_lastLine = 0;
    std::int64_t m_doneAtStart = 0, m_done = 0, m_total = 0;
};

} // namespace Vorex::Client
