/*
 * Collects form parts as raw bytes and encodes them only when the body is asked for, so the same
 * fields can come out url-encoded or as multipart. One flag, set by the first binary part and not
 * cleared again, selects the encoding for the body and the header alike. Adding a part may also
 * replace the boundary, so Data and Headers belong together only if no part is added between the
 * two calls.
 */
#include "platform/net/WebForm.h"

#include <algorithm>
#include <random>

namespace Platform {
namespace {

constexpr std::size_t kBoundaryLength = 40;

// Letters and digits alone let the boundary stand unquoted in the Content-Type header. The
// generator is per thread, so forms built on different threads need no lock.
std::string RandomBoundary() {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937 generator{std::random_device{}()};
    // Both ends of the range are inclusive and sizeof counts the terminating zero: 62 characters
    // give a sizeof of 63 and indices 0 to 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string boundary;
    for (std::size_t i = 0; i < kBoundaryLength; ++i)
        boundary.push_back(kAlphabet[pick(generator)]);
    return boundary;
}

// Names inside the quoted Content-Disposition parameters: quotes and line breaks would end the parameter or the
// header, so they are escaped as HTML forms escape them.
std::string QuoteSafe(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out.push_back(c);
    }
    return out;
}

void Append(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

WebForm::WebForm() : m_boundary(RandomBoundary()) {}

void WebForm::AddField(const std::string& fieldName, const std::string& value) {
    Field field;
    field.name = fieldName;
    field.data.assign(value.begin(), value.end());
    EnsureBoundaryAbsentFrom(field.data);
    m_fields.push_back(std::move(field));
}

void WebForm::AddField(const std::string& fieldName, int value) {
    AddField(fieldName, std::to_string(value));
}

void WebForm::AddBinaryData(const std::string& fieldName, std::span<const std::uint8_t> contents,
                            const std::string& fileName, const std::string& mimeType) {
    Field field;
    field.name = fieldName;
    field.data.assign(contents.begin(), contents.end());
    // With the field name "shot" and no file name, the part is sent as "shot.dat".
    field.fileName = fileName.empty() ? fieldName + ".dat" : fileName;
    field.mimeType = mimeType.empty() ? kDefaultBinaryMimeType : mimeType;
    field.binary = true;
    EnsureBoundaryAbsentFrom(field.data);
    m_fields.push_back(std::move(field));
    // Switches the whole form to multipart, including text fields added earlier.
    m_hasBinary = true;
}

void WebForm::EnsureBoundaryAbsentFrom(std::span<const std::uint8_t> bytes) {
    auto contains = [&](const std::string& boundary) {
        return std::search(bytes.begin(), bytes.end(), boundary.begin(), boundary.end()) != bytes.end();
    };
    while (contains(m_boundary))
        m_boundary = RandomBoundary();
}

std::vector<std::uint8_t> WebForm::Data() const {
    std::vector<std::uint8_t> out;
    if (m_fields.empty())
        return out;
    // Text fields "player" = "ann" and "score" = 10 give "player=ann&score=10", in the order they
    // were added.
    if (!m_hasBinary) {
        bool first = true;
        for (const auto& field : m_fields) {
            if (!first)
                Append(out, "&");
            first = false;
            Append(out, UrlEncode(field.name));
            Append(out, "=");
            Append(out,
                   UrlEncode(std::string_view(reinterpret_cast<const char*>(field.data.data()), field.data.size())));
        }
        return out;
    }
    // Each part is a delimiter line, its headers, a blank line and the data. The blank line is
    // what separates headers from data, so the header lines must all come before it.
    for (const auto& field : m_fields) {
        Append(out, "--" + m_boundary + "\r\n");
        Append(out, "Content-Disposition: form-data; name=\"" + QuoteSafe(field.name) + "\"");
        if (field.binary)
            Append(out, "; filename=\"" + QuoteSafe(field.fileName) + "\"");
        Append(out, "\r\nContent-Type: ");
        // Escaping the mime type keeps a line break in it from starting another header line.
        Append(out, field.binary ? QuoteSafe(field.mimeType) : std::string(kTextPartContentType));
        Append(out, "\r\n\r\n");
        // The data goes in unescaped and without a length; a reader finds its end by the line
        // break and delimiter that follow.
        out.insert(out.end(), field.data.begin(), field.data.end());
        Append(out, "\r\n");
    }
    // The extra "--" after the boundary marks the end of the form.
    Append(out, "--" + m_boundary + "--\r\n");
    return out;
}

std::map<std::string, std::string> WebForm::Headers() const {
    if (m_hasBinary)
        return {{"Content-Type", std::string(kMultipartContentType) + "; boundary=" + m_boundary}};
    return {{"Content-Type", kUrlEncodedContentType}};
}

std::string WebForm::UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes from 0x80 up; the UTF-8 bytes C3 A9
    // become "%C3%A9".
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '*') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

std::string WebForm::EncodeFields(const std::map<std::string, std::string>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // A pair writes at least "=", so `out` is empty only before the first one, even when name
        // and value are both empty. The map yields names in sorted order: b = "1 2" and a = "x&y"
        // give "a=x%26y&b=1+2".
        if (!out.empty())
            out.push_back('&');
        out += UrlEncode(name) + "=" + UrlEncode(value);
    }
    return out;
}

} // namespace Platform
