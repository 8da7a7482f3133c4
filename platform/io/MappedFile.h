// platform/io/MappedFile.h
//
// MappedFile — a file's bytes mapped read-only into memory, for readers that want them without the copy a read
// makes. The view covers the file's size at opening, never more.
//  - Open gives false for a missing or unreadable file (Error() says why) and leaves the view empty; an empty file
//    opens with an empty view.
//  - The file may change under the mapping: its new bytes can show through at any time, so a reader treats every
//    byte it reads from the view as unchecked input, each time it reads it. Pages that lost their file bytes (the
//    file was truncated) read as zeros instead of raising SIGBUS: a process-wide handler, installed with the first
//    mapping, puts a zero page in the place of the faulting one, and Damaged() is true from then on. Every other
//    SIGBUS goes to the handler that was there before (or the default action).
// Threads: the view may be read from any thread; Open, Close and moves from one thread, never while others read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Closes what was open, then maps `path`.
    bool Open(const std::string& path);
    void Close();

    bool IsOpen() const { return open_; }
    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }
    // True once a page of the view was found without file bytes behind it (it reads as zeros).
    bool Damaged() const;
    const std::string& Error() const { return error_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1; // the handler's record of the range, or -1
    bool open_ = false;
    std::string error_;
};

} // namespace Platform
