/*
 * Turns byte or file counts into progress text and decides when a line is due. Update stores the
 * counts and passes on to Tick, which applies the quiet first second and the spacing between lines
 * before it calls Print. Finish goes to Print directly, past both limits, but only when an earlier
 * line went out, so short work stays silent to the end. Time comes from Now, which prefers the
 * clock given in the output settings, so a caller can drive the timing itself.
 */
#include "client/app/Progress.h"

#include <unistd.h>

#include <chrono>
#include <cmath>

#include "platform/log/ConsoleText.h"

namespace Vorex::Client {
namespace {

constexpr double kQuietSeconds = 1.0;    // work shorter than this prints nothing
constexpr double kTerminalSeconds = 0.2; // between rewrites of the terminal line
constexpr double kPlainSeconds = 1.0;    // between plain lines

// Formats totals and rates alike, switching unit at powers of 1024: 1023 gives "1023 B" and 1536
// gives "1.5 KiB". Files and plain bytes are cut to whole numbers, not rounded.
std::string Amount(Progress::Unit unit, double value) {
    if (unit == Progress::Unit::Files)
        return std::to_string(static_cast<std::int64_t>(value));
    if (value < 1024)
        return std::to_string(static_cast<std::int64_t>(value)) + " B";
    if (value < 1024.0 * 1024)
        return FormatFixed(value / 1024) + " KiB";
    if (value < 1024.0 * 1024 * 1024)
        return FormatFixed(value / (1024.0 * 1024)) + " MiB";
    return FormatFixed(value / (1024.0 * 1024 * 1024)) + " GiB";
}

// Rounds up, so unfinished work never reads "0 s": 0.2 gives "1 s" and 59.5 gives "1 min 0 s".
std::string Duration(double seconds) {
    const auto whole = static_cast<std::int64_t>(std::ceil(seconds));
    if (whole < 60)
        return std::to_string(whole) + " s";
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

} // namespace

std::string FormatFixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// m_terminal is worked out from the member m_output, because the parameter has been moved from by
// then. This relies on m_output being declared before m_terminal.
Progress::Progress(std::string label, Unit unit, Output output)
    : m_label(std::move(label)), m_unit(unit), m_output(std::move(output)),
      m_terminal(m_output.terminal ? *m_output.terminal : ::isatty(::fileno(m_output.stream)) != 0) {}

Progress::~Progress() {
    Finish();
}

double Progress::Now() const {
    if (m_output.clock)
        return m_output.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Progress::Describe(Unit unit, std::int64_t done, std::int64_t total, double seconds,
                               std::int64_t doneAtStart) {
    std::string text = Amount(unit, static_cast<double>(done));
    if (total > 0)
        text += " of " + Amount(unit, static_cast<double>(total)) + " (" + std::to_string(done * 100 / total) + "%)";
    if (unit == Unit::Files)
        text += " files";
    // Work done before the first update is left out of the rate but stays in the percentage. A
    // download resumed at 1 MiB that reaches 3 MiB after 2 s shows 1.0 MiB/s.
    const double rate = seconds > 0 ? static_cast<double>(done - doneAtStart) / seconds : 0;
    text += ", " + (unit == Unit::Files ? FormatFixed(rate) + " files" : Amount(unit, rate)) + "/s";
    if (total > 0 && done < total)
        text += rate > 0 ? ", " + Duration(static_cast<double>(total - done) / rate) + " left" : ", time left unknown";
    return text;
}

void Progress::Update(std::int64_t done, std::int64_t total) {
    if (m_finished)
        return;
    if (!m_started) {
        m_started = true;
        m_start = Now();
        m_doneAtStart = done;
    }
    m_done = done;
    m_total = total;
    Tick();
}

void Progress::Tick() {
    if (!m_started || m_finished)
        return;
    const double now = Now();
    if (now - m_start < kQuietSeconds)
        return;
    // The first line needs no spacing, since m_lastLine means nothing until something was printed.
    if (m_printed && now - m_lastLine < (m_terminal ? kTerminalSeconds : kPlainSeconds))
        return;
    m_lastLine = now;
    Print(false);
}

void Progress::Finish() {
    if (m_finished)
        return;
    m_finished = true;
    if (m_printed)
        Print(true);
}

void Progress::Print(bool closing) {
    const double seconds = Now() - m_start;
    std::string line = m_label + ": " + Describe(m_unit, m_done, m_total, seconds, m_doneAtStart);
    if (closing)
        line += ", in " + FormatFixed(seconds) + " s";
    if (m_terminal) {
        // The carriage return goes back to the start of the line, and the escape sequence erases
        // what a longer previous text left behind it.
        std::fprintf(m_output.stream, "\r%s\x1b[K%s", line.c_str(), closing ? "\n" : "");
        if (closing)
            Platform::CloseTransientLine();
        else
            Platform::OpenTransientLine(m_output.stream);
    } else
        std::fprintf(m_output.stream, "%s\n", line.c_str());
    // The open terminal line has no newline, so without a flush it could stay in the stream's
    // buffer.
    std::fflush(m_output.stream);
    m_printed = true;
}

} // namespace Vorex::Client
