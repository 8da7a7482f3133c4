// world/pvs/PVSByteStream.h
//
// PVSByteReader / PVSByteWriter — the little-endian byte forms of every PVS file. The reader works over bytes it
// does not own and never reads past them: a field that does not fit throws PVSFormatError naming the file and the
// field, and every count a caller derives from the file is checked against Remaining() before anything is sized by
// it. The writer appends to a byte vector.
// Threads: one reader or writer per thread; the bytes must outlive the reader.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace PVS {

// A refused file: what() is "[PVS] bad file <file>, field <field>: <why>".
class PVSFormatError : public std::runtime_error {
public:
    PVSFormatError(const std::string& file, const std::string& field, const std::string& why)
        : std::runtime_error("[PVS] bad file " + file + ", field " + field + ": " + why) {}
};

class PVSByteReader {
public:
    PVSByteReader(std::span<const std::uint8_t> bytes, std::string file) : m_bytes(bytes), m_file(std::move(file)) {}

    const std::string& File() const { return m_file; }
    std::size_t Size() const { return m_bytes.size(); }
    std::size_t Position() const { return m_pos; }
    std::size_t Remaining() const { return m_bytes.size() - m_pos; }
    // Moves to an absolute offset inside the bytes (the end included).
    void Seek(std::uint64_t offset, const char* field) {
        if (offset > m_bytes.size())
            Fail(field, "offset " + std::to_string(offset) + " outside the file of " + std::to_string(Size()));
        m_pos = static_cast<std::size_t>(offset);
    }
    void Skip(std::uint64_t count, const char* field) { Seek(Need(count, field) + count, field); }

    std::uint8_t U8(const char* field) { return Take<std::uint8_t>(field); }
    std::int32_t I32(const char* field) { return Take<std::int32_t>(field); }
    std::int64_t I64(const char* field) { return Take<std::int64_t>(field); }
    std::uint64_t U64(const char* field) { return Take<std::uint64_t>(field); }
    float F32(const char* field) { return Take<float>(field); }
    // Copies count 64-bit words into out (which holds at least count).
    void Words(std::uint64_t* out, std::size_t count, const char* field) {
        const std::size_t at = Need(std::uint64_t{count} * 8, field);
        if (count == 0)
            return; // an empty table has no storage to copy into
        std::memcpy(out, m_bytes.data() + at, count * 8);
        m_pos += count * 8;
    }
    // A count read from the file: refused when negative, above `limit`, or when `count` records of at least
    // `minRecordBytes` each cannot fit in what is left.
    std::int32_t Count(const char* field, std::int64_t limit, std::uint64_t minRecordBytes) {
        const std::int32_t n = I32(field);
        if (n < 0)
            Fail(field, "negative count " + std::to_string(n));
        if (n > limit)
            Fail(field, "count " + std::to_string(n) + " above " + std::to_string(limit));
        if (std::uint64_t(n) * minRecordBytes > Remaining())
            Fail(field,
                 "count " + std::to_string(n) + " needs more than the " + std::to_string(Remaining()) + " bytes left");
        return n;
    }
    [[noreturn]] void Fail(const char* field, const std::string& why) const {
        throw PVSFormatError(m_file, field, why);
    }

private:
    std::size_t Need(std::uint64_t count, const char* field) const {
        if (count > Remaining())
            Fail(field, "truncated at " + std::to_string(m_pos) + " (" + std::to_string(count) + " bytes wanted, " +
                            std::to_string(Remaining()) + " left)");
        return m_pos;
    }
    template <class T> T Take(const char* field) {
        T v;
        std::memcpy(&v, m_bytes.data() + Need(sizeof(T), field), sizeof(T));
        m_pos += sizeof(T);
        return v;
    }

    std::span<const std::uint8_t> m_bytes;
    std::string m_file;
    std::size_t m_pos = 0;
};

class PVSByteWriter {
public:
    explicit PVSByteWriter(std::vector<std::uint8_t>& out) : m_out(out) {}
    void U8(std::uint8_t v) { Put(v); }
    void I32(std::int32_t v) { Put(v); }
    void I64(std::int64_t v) { Put(v); }
    void U64(std::uint64_t v) { Put(v); }
    void F32(float v) { Put(v); }
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_out.insert(m_out.end(), p, p + n);
    }
    std::size_t Position() const { return m_out.size(); }
    // Overwrites a 64-bit value written earlier at `at` (offset tables written before what they point at).
    void PatchI64(std::size_t at, std::int64_t v) { std::memcpy(m_out.data() + at, &v, 8); }

private:
    template <class T> void Put(T v) { Bytes(&v, sizeof(T)); }
    std::vector<std::uint8_t>& m_out;
};

static_assert(std::endian::native == std::endian::little, "the PVS files are little-endian, read in place");

} // namespace PVS
