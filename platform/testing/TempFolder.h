// platform/testing/TempFolder.h
//
// A fresh folder under the system's temporary folder for one test, removed with everything in it afterwards.
// A child process that a test runs from its own binary may be handed its parent's folder through
// VOREX_TEST_ADOPT_FOLDER: it then works in that folder and leaves it to the parent.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace Vorex::Testing {

class TempFolder {
public:
    TempFolder() {
        if (const char* adopted = std::getenv("VOREX_TEST_ADOPT_FOLDER"); adopted && *adopted) {
            m_path = adopted;
            m_owned = false;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "vorex-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder() {
        if (!m_owned)
            return;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Path() + "/" + relative.
    std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

private:
    std::string m_path;
    bool m_owned = true;
};

} // namespace Vorex::Testing
