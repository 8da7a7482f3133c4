/*
 * Tests the markup rendering on strings and the line writing on real streams. A table of cases
 * runs each message through both styles. The line tests use a pseudo-terminal for the Ansi side
 * and a temporary file for the plain side, with NO_COLOR and TERM pinned by ScopedEnv where the
 * terminal result depends on them. The last test checks that a sink receives the markup
 * unrendered.
 */
#include "platform/log/ConsoleText.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

using namespace Platform;

namespace {

struct MarkupCase {
    const char* name;
    std::string message;
    std::string plain;
    std::string ansi;
};

// GoogleTest finds this overload by argument type and shows the case name in its output instead of
// a dump of the object.
void PrintTo(const MarkupCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleTextTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(ConsoleTextTest, StripsOrRendersTheMarkup) {
    const auto& c = GetParam();
    EXPECT_EQ(ConsoleText(c.message, ConsoleStyle::Plain), c.plain);
    EXPECT_EQ(ConsoleText(c.message, ConsoleStyle::Ansi), c.ansi);
}

// In the nesting case the inner closing tag sends 255;0;255 again, as the outer colour is still
// open. In the unbalanced case </color> writes nothing because no colour is open, while </b>
// always sends its off code 22, which in turn brings the final reset.
INSTANTIATE_TEST_SUITE_P(
    Markup, ConsoleTextTest,
    ::testing::Values(
        MarkupCase{"no_markup", "Bundle load failed: a/b", "Bundle load failed: a/b", "Bundle load failed: a/b"},
        MarkupCase{"named_colour", "<color=red>failed</color> here", "failed here",
                   "\x1b[38;2;255;0;0mfailed\x1b[39m here\x1b[0m"},
        MarkupCase{"hex_colour_and_nesting", "<color=#ff00ff>a<color=#0f0>b</color>c</color>", "abc",
                   "\x1b[38;2;255;0;255ma\x1b[38;2;0;255;0mb\x1b[38;2;255;0;255mc\x1b[39m\x1b[0m"},
        MarkupCase{"quoted_and_unknown_colour", "<color=\"orange\">o</color><color=nosuch>n</color>", "on",
                   "\x1b[38;2;255;165;0mo\x1b[39m\x1b[39mn\x1b[39m\x1b[0m"},
        MarkupCase{"styles", "<b>bold</b> <i>it</i> <u>u</u> <s>s</s>", "bold it u s",
                   "\x1b[1mbold\x1b[22m \x1b[3mit\x1b[23m \x1b[4mu\x1b[24m \x1b[9ms\x1b[29m\x1b[0m"},
        MarkupCase{"tags_a_terminal_cannot_show",
                   "<size=30>big</size><quad material=1 size=20 x=0.1><material=2>m</material>", "bigm", "bigm"},
        MarkupCase{"angle_brackets_that_open_no_tag", "<root>/a < b, <bold>, <b, </color=red>, <color\n=red>",
                   "<root>/a < b, <bold>, <b, </color=red>, <color\n=red>",
                   "<root>/a < b, <bold>, <b, </color=red>, <color\n=red>"},
        MarkupCase{"unbalanced_close", "a</color></b>b", "ab", "a\x1b[22mb\x1b[0m"}));

// A pseudo-terminal whose far end is read back, so that the line is seen as a terminal shows it.
class Terminal {
public:
    // A failed step leaves the stream null, so a test must check Stream() before using it.
    Terminal() {
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
        // process.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The far end can be opened only after grantpt and unlockpt have succeeded.
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        const int slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        m_stream = slave < 0 ? nullptr : ::fdopen(slave, "w");
    }
    ~Terminal() {
        // fclose also closes the descriptor under the stream, so only the master is left to close
        // by hand.
        if (m_stream)
            std::fclose(m_stream);
        if (m_master >= 0)
            ::close(m_master);
    }
    std::FILE* Stream() const { return m_stream; }
    // What the terminal received, up to the first line end.
    std::string ReadLine() const {
        std::string line;
        char c = 0;
        // Reading byte by byte leaves anything after the line end for a later call. The read
        // blocks until a whole line has been written.
        while (::read(m_master, &c, 1) == 1 && c != '\n')
            line += c;
        // By default a terminal turns "\n" into "\r\n" on output, so a carriage return stands
        // before the line end.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

private:
    int m_master = -1;
    std::FILE* m_stream = nullptr;
};

// Sets an environment variable for the test's life and puts back what was there.
class ScopedEnv {
public:
    // The name is kept as a pointer and must outlive this object, which string literals do. A null
    // value unsets the variable.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    const char* m_name;
    // Empty when the variable was not set, which differs from being set to an empty string.
    std::optional<std::string> m_old;
};

TEST(ConsoleLineTest, ATerminalGetsColoursAFileOnlyTheText) {
    const LogEntry entry{LogLevel::Warning, "<color=red>disk</color> low \n"};
    // Without this, a NO_COLOR in the environment of the test run would make the Ansi checks fail.
    ScopedEnv noColor("NO_COLOR", nullptr);
    ScopedEnv term("TERM", "xterm");

    Terminal terminal;
    ASSERT_NE(terminal.Stream(), nullptr);
    EXPECT_EQ(ConsoleStyleOf(terminal.Stream()), ConsoleStyle::Ansi);
    WriteConsoleLine(entry, terminal.Stream());
    // The message's trailing space and line end are gone, and the final reset follows "low".
    EXPECT_EQ(terminal.ReadLine(), "[Warning] \x1b[38;2;255;0;0mdisk\x1b[39m low\x1b[0m");
    {
        // Restored at the end of the block, so the TERM check below is not decided by NO_COLOR.
        ScopedEnv off("NO_COLOR", "1");
        EXPECT_EQ(ConsoleStyleOf(terminal.Stream()), ConsoleStyle::Plain);
    }
    {
        ScopedEnv dumb("TERM", "dumb");
        EXPECT_EQ(ConsoleStyleOf(terminal.Stream()), ConsoleStyle::Plain);
    }

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ConsoleStyleOf(file), ConsoleStyle::Plain);
    WriteConsoleLine(entry, file);
    // C requires repositioning between writing and reading on the same stream.
    std::rewind(file);
    char buffer[128] = {};
    ASSERT_NE(std::fgets(buffer, sizeof buffer, file), nullptr);
    EXPECT_STREQ(buffer, "[Warning] disk low\n");
    std::fclose(file);
}

TEST(ConsoleLineTest, AnOpenTransientLineIsClearedBeforeTheNextLine) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("\rdownload: 50%", file);
    // Clearing does not ask whether the stream is a terminal, so a plain file can record the erase
    // sequence.
    OpenTransientLine(file);
    WriteConsoleLine({LogLevel::Error, "failed"}, file);
    WriteConsoleLine({LogLevel::Info, "next"}, file); // cleared once: nothing open any more
    OpenTransientLine(file);
    CloseTransientLine(); // ended by its owner: nothing to clear
    WriteConsoleLine({LogLevel::Info, "last"}, file);
    std::rewind(file);
    std::string text;
    // An int is needed to tell EOF from a byte with the value 0xFF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    // The erase sequence appears once, ahead of "failed". Neither the second line nor the one
    // after CloseTransientLine brings another.
    EXPECT_EQ(text, "\rdownload: 50%\r\x1b[K[Error] failed\n[Info] next\n[Info] last\n");
    std::fclose(file);
}

TEST(ConsoleLineTest, TheLogKeepsTheMarkupItWasGiven) {
    // The capture must exist before the warning is logged, since a sink gets no earlier entries.
    LogCapture capture;
    Log::Warning("<color=orange>slow</color>");
    EXPECT_TRUE(capture.Has(LogLevel::Warning, "<color=orange>slow</color>"));
}

} // namespace
