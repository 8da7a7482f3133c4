#include "tools/content-builder/ZipWriter.h"

#include <stdexcept>
#include <zip.h>

#include "platform/io/FileSystem.h"

namespace Vorex::Tools::ContentBuilder {

namespace {

// 2020-01-01 00:00:00 UTC: a fixed time keeps archives reproducible.
constexpr time_t kEntryTime = 1577836800;

[[noreturn]] void Fail(zip_t* z, const std::string& what) {
    throw std::runtime_error("ZipWriter: " + what + ": " + (z ? zip_strerror(z) : "no archive"));
}

} // namespace

ZipWriter::ZipWriter(const std::string& path) : m_path(path) {
    int error = 0;
    m_zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!m_zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        std::string text = zip_error_strerror(&e);
        zip_error_fini(&e);
        throw std::runtime_error("ZipWriter: cannot create '" + path + "': " + text);
    }
}

ZipWriter::~ZipWriter() {
    if (m_zip)
        zip_discard(m_zip);
}

void ZipWriter::SetAttributes(std::int64_t index, bool deflate, const std::string& name) {
    auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(m_zip, i, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0)
        Fail(m_zip, "set compression of '" + name + "'");
    if (zip_file_set_mtime(m_zip, i, kEntryTime, 0) != 0)
        Fail(m_zip, "set time of '" + name + "'");
}

void ZipWriter::AddFile(const std::string& name, std::span<const std::uint8_t> bytes, bool deflate) {
    if (!m_zip)
        throw std::logic_error("ZipWriter: already closed");
    zip_source_t* source = zip_source_buffer(m_zip, bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0);
    if (!source)
        Fail(m_zip, "buffer for '" + name + "'");
    zip_int64_t index = zip_file_add(m_zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        Fail(m_zip, "add '" + name + "'");
    }
    SetAttributes(index, deflate, name);
}

void ZipWriter::AddFile(const std::string& name, std::vector<std::uint8_t>&& bytes, bool deflate) {
    m_owned.push_back(std::move(bytes));
    AddFile(name, std::span<const std::uint8_t>(m_owned.back()), deflate);
}

void ZipWriter::AddDirectory(const std::string& name) {
    if (!m_zip)
        throw std::logic_error("ZipWriter: already closed");
    std::string dir = name.empty() || name.back() != '/' ? name + "/" : name;
    zip_int64_t index = zip_dir_add(m_zip, dir.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0)
        Fail(m_zip, "add folder '" + dir + "'");
    if (zip_file_set_mtime(m_zip, static_cast<zip_uint64_t>(index), kEntryTime, 0) != 0)
        Fail(m_zip, "set time of '" + dir + "'");
}

void ZipWriter::Close() {
    if (!m_zip)
        return;
    if (zip_get_num_entries(m_zip, 0) == 0) {
        // libzip writes no file for an archive without entries; an empty package is still a zip.
        zip_discard(m_zip);
        m_zip = nullptr;
        const std::uint8_t endOfCentralDirectory[22] = {0x50, 0x4b, 0x05, 0x06};
        Platform::FileSystem::WriteAllBytes(m_path, endOfCentralDirectory);
        return;
    }
    if (zip_close(m_zip) != 0)
        Fail(m_zip, "write '" + m_path + "'");
    m_zip = nullptr;
    m_owned.clear();
}

} // namespace Vorex::Tools::ContentBuilder
