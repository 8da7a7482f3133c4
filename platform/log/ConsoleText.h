// platform/log/ConsoleText.h
//
// How a log line looks on a console. Engine texts carry rich-text markup (<color=red>..</color>, <b>, <i>, <u>,
// <s>, <size=N>, <material=..>, <quad ..>, ...) that only a text renderer understands: on a terminal the colours,
// bold, italic, underline and strike are rendered as ANSI escape sequences and the other tags dropped; anywhere
// else (a pipe, a file) every known tag is dropped and only the text stays. A '<' that opens no known tag (a
// path such as "<root>/a", "a < b") is kept as it stands. The log itself keeps the text as it was written.
// Threads: the functions keep no state.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/log/Log.h"

namespace Platform {

enum class ConsoleStyle {
    Plain, // markup dropped
    Ansi,  // markup rendered as terminal escape sequences
};

// The text of `message` for a console of `style`.
std::string ConsoleText(std::string_view message, ConsoleStyle style);

// Ansi when `stream` is a terminal (and NO_COLOR is unset, TERM is not "dumb"), Plain otherwise.
ConsoleStyle ConsoleStyleOf(std::FILE* stream);

// Writes "[Level] text" and a line end to `stream`, in the style the stream calls for (the text's own trailing
// spaces and line ends dropped), and flushes it.
void WriteConsoleLine(const LogEntry& entry, std::FILE* stream);

// A line rewritten in place on a terminal (a progress line) stays open until its end. Every console line written
// meanwhile (WriteConsoleLine, and the client's own lines) first clears it, so that the two never share a line; the
// open line is drawn again by its owner at its next update.
void OpenTransientLine(std::FILE* stream);
void CloseTransientLine();
void ClearTransientLine();

} // namespace Platform
