/*
 * Looks numeric status codes up in one constant table and turns the match into text. Both public
 * functions share the same lookup and differ in the form they return and in what stands in for a
 * code outside the table.
 */
#include "platform/net/HttpStatus.h"

#include <cctype>

namespace Platform {
namespace {

struct StatusText {
    long code;
    const char* phrase;
};

// Each code appears once, since the lookup stops at its first match. The phrases are string
// literals, so returned pointers stay valid for the whole process.
constexpr StatusText kStatusTexts[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Entity Too Large"},
    {414, "Request URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Requested Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {426, "Upgrade Required"},
    {429, "Too Many Requests"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
};

// Null marks a code outside the table and leaves the fallback to the caller: 418 becomes "Unknown"
// in one and "418" in the other.
const char* FindPhrase(long statusCode) {
    for (const auto& entry : kStatusTexts)
        if (entry.code == statusCode)
            return entry.phrase;
    return nullptr;
}

} // namespace

const char* HttpReasonPhrase(long statusCode) {
    const char* phrase = FindPhrase(statusCode);
    return phrase ? phrase : "Unknown";
}

std::string HttpStatusName(long statusCode) {
    const char* phrase = FindPhrase(statusCode);
    if (!phrase)
        return std::to_string(statusCode);
    std::string name;
    // Keeps letters and digits only, so 203 gives "NonAuthoritativeInformation". The cast is
    // needed because isalnum is undefined for negative char values.
    for (const char* p = phrase; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name.push_back(*p);
    return name;
}

} // namespace Platform
