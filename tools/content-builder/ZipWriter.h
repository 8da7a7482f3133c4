// tools/content-builder/ZipWriter.h
//
// ZipWriter — writes a zip archive through libzip, entry names exactly as given (no checks: tests use it
// to write hostile archives too). Entries are stored or deflated; every entry gets the same fixed time, so
// equal input gives equal archives. Nothing reaches the disk before Close.
// Errors: std::runtime_error with libzip's text. One thread at a time.
#pragma once
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

struct zip;

namespace Vorex::Tools::ContentBuilder {

class ZipWriter {
public:
    // Creates or truncates the archive at `path` (its folder must exist).
    explicit ZipWriter(const std::string& path);
    // Without Close, the archive is abandoned (no file is written).
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // `bytes` is borrowed and must stay alive until Close.
    void AddFile(const std::string& name, std::span<const std::uint8_t> bytes, bool deflate);
    // The writer keeps the bytes.
    void AddFile(const std::string& name, std::vector<std::uint8_t>&& bytes, bool deflate);
    // A folder entry; "/" is appended when missing.
    void AddDirectory(const std::string& name);
    // Writes the archive.
    void Close();

private:
    void SetAttributes(std::int64_t index, bool deflate, const std::string& name);

    std::string m_path;
    zip* m_zip = nullptr;
    std::deque<std::vector<std::uint8_t>> m_owned;
};

} // namespace Vorex::Tools::ContentBuilder
