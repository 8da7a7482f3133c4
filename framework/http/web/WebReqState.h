// framework/http/web/WebReqState.h
//
// WebReqState — the local side of one single-file download in progress. The body goes to a temporary file
// beside the target ("<path>.<n>.vorextemp"); only Commit() puts it in place of the target, with one rename, so
// a download that fails half way leaves the old copy (or no file) behind, never a truncated one.
// Threads: one thread at a time.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace Vorex::Framework::Http {

class WebReqState {
public:
    static constexpr const char* kTempSuffix = ".vorextemp";

    // Creates the temporary file (the folder must exist). Throws Platform::IOException (or
    // Platform::UnauthorizedAccessException) when it cannot.
    explicit WebReqState(std::string path);
    // Removes the temporary file unless it was committed.
    ~WebReqState();
    WebReqState(const WebReqState&) = delete;
    WebReqState& operator=(const WebReqState&) = delete;

    // Appends the bytes; throws Platform::IOException on a write failure (a full disk, say).
    void Write(std::span<const std::uint8_t> bytes);
    // Flushes and closes the temporary file and renames it over the target. Throws on failure; the target is
    // then unchanged.
    void Commit();

    const std::string& Path() const { return m_path; }
    const std::string& TempPath() const { return m_tempPath; }

private:
    void Close();

    std::string m_path;
    std::string m_tempPath;
    std::FILE* fs = nullptr;
    bool m_committed = false;
};

} // namespace Vorex::Framework::Http
