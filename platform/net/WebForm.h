// platform/net/WebForm.h
//
// WebForm — fields of an HTML form to post with a WebRequest. A form of text fields only is encoded as
// "application/x-www-form-urlencoded" (name=value pairs joined by "&"); once any binary field is added the whole
// form becomes "multipart/form-data" with a boundary that occurs in none of its parts. Data() and Headers()
// describe the form as it is now; a form without fields has empty data.
//
// Example:
//   WebForm form;
//   form.AddField("player", "ann");
//   form.AddBinaryData("shot", pngBytes, "shot.png", "image/png");
//   auto request = WebRequest::Post(url, form);   // body = form.Data(), headers = form.Headers()
//
// Threads: one thread at a time.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class WebForm {
public:
    static constexpr const char* kUrlEncodedContentType = "application/x-www-form-urlencoded";
    static constexpr const char* kMultipartContentType = "multipart/form-data";
    static constexpr const char* kTextPartContentType = "text/plain; charset=\"utf-8\"";
    static constexpr const char* kDefaultBinaryMimeType = "application/octet-stream";

    WebForm();

    void AddField(const std::string& fieldName, const std::string& value);
    void AddField(const std::string& fieldName, int value);
    // A file part. An empty file name becomes fieldName + ".dat", an empty mime type "application/octet-stream".
    void AddBinaryData(const std::string& fieldName, std::span<const std::uint8_t> contents,
                       const std::string& fileName = {}, const std::string& mimeType = {});

    std::size_t FieldCount() const { return m_fields.size(); }
    bool IsMultipart() const { return m_hasBinary; }

    // The encoded body; empty for a form without fields.
    std::vector<std::uint8_t> Data() const;
    // "Content-Type" with the encoding of Data() (and the boundary for multipart forms).
    std::map<std::string, std::string> Headers() const;
    // The multipart boundary (also when the form is url-encoded and it is not used).
    const std::string& Boundary() const { return m_boundary; }

    // Form encoding of one name or value: letters, digits and "-_.*" stay, a blank becomes "+", every other byte
    // "%XX" (upper-case hex).
    static std::string UrlEncode(std::string_view text);
    // name=value pairs of `fields` joined by "&", each side UrlEncode'd; empty for no fields.
    static std::string EncodeFields(const std::map<std::string, std::string>& fields);

private:
    struct Field {
        std::string name;
        std::vector<std::uint8_t> data;
        std::string fileName;
        std::string mimeType;
        bool binary = false;
    };

    void EnsureBoundaryAbsentFrom(std::span<const std::uint8_t> bytes);

    std::vector<Field> m_fields;
    std::string m_boundary;
    bool m_hasBinary = false;
};

} // namespace Platform
