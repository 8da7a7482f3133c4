// platform/testing/ScopedLocale.h
//
// ScopedLocale — runs a test under a named locale: the C library's (setlocale, LC_ALL) and the C++ global one
// (std::locale::global), both put back as they were when it goes out of scope. scripts/setup generates the
// locale tests use (kGerman: decimal comma, day-first dates); on a host without it the object is false and
// Error() says why, for GTEST_SKIP.
//
//   ScopedLocale german(ScopedLocale::kGerman);
//   if (!german) GTEST_SKIP() << german.Error();
//
// Threads: the locale is process-wide; use it only in tests that run no other threads meanwhile.
#pragma once
#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace Vorex::Testing {

class ScopedLocale {
public:
    static constexpr const char* kGerman = "de_DE.UTF-8";

    explicit ScopedLocale(const char* name) : m_savedC(Current()), m_savedCpp() {
        std::locale wanted;
        try {
            wanted = std::locale(name);
        } catch (const std::runtime_error&) {
            m_error = std::string("the locale ") + name + " is not installed on this host (scripts/setup generates it)";
            return;
        }
        if (std::setlocale(LC_ALL, name) == nullptr) {
            m_error = std::string("setlocale refused ") + name;
            return;
        }
        std::locale::global(wanted);
        m_active = true;
    }
    ~ScopedLocale() {
        if (!m_active)
            return;
        std::locale::global(m_savedCpp);
        std::setlocale(LC_ALL, m_savedC.c_str());
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    explicit operator bool() const { return m_active; }
    const std::string& Error() const { return m_error; }

private:
    static std::string Current() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        return current ? current : "C";
    }

    std::string m_savedC;
    std::locale m_savedCpp;
    std::string m_error;
    bool m_active = false;
};

} // namespace Vorex::Testing
