/*
 * Reads and writes JSON text without building a tree. ReadDictionary and ReadList each peel one
 * level off an object or array and hand every value to a callback as text, which the callback
 * converts or scans again for the next level; ScanChar does the quotes, whitespace and escapes for
 * both. Scalars end in ToInt, ToFloat or ToBool. Floating-point writers reduce a number to
 * significant digits and an exponent, and WriteDecimal lays these out. Scan state lives in locals,
 * and bad input leaves as an exception.
 */
#include "framework/core/json/VorexJSON.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "framework/core/utility/TextEncoding.h"
#include "platform/text/Utf.h"

namespace Vorex::Core {

namespace {

// Indexed by the numeric value of TypeEnum, so the order must match the enumerators and a new
// shape needs its name at the same position.
constexpr std::array<std::string_view, 15> kShapeNames = {
    "STRING",
    "INT",
    "FLOAT",
    "BOOL",
    "STRING_LIST",
    "INT_LIST",
    "FLOAT_LIST",
    "BOOL_LIST",
    "STRING_STRING_DIC",
    "STRING_INT_DIC",
    "STRING_FLOAT_DIC",
    "STRING_BOOL_DIC",
    "STRING_INT_LIST_DIC",
    "STRING_STRING_INT_LIST_DIC",
    "STRING_STRING_STRING_INT_LIST_DIC_DIC",
};

// Replaces {0} with a and {1} with b in a single pass. Inserted text is not scanned again, so a
// type or key name that itself contains {1} comes out unchanged. Other braces are copied as they
// stand.
std::string Format(std::string_view pattern, std::string_view a, std::string_view b = {}) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            (pattern[i + 1] == '0' || pattern[i + 1] == '1')) {
            out += pattern[i + 1] == '0' ? a : b;
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// The position is a zero-based byte offset in the text given to the running scanner. For a nested
// value that is the cut-out piece, not the whole document.
[[noreturn]] void ThrowInvalidChar(char c, std::size_t position) {
    std::string message(VorexJSON::kInvalidCharPrefix);
    message += c;
    message += VorexJSON::kInvalidCharAt;
    message += std::to_string(position);
    throw VorexJSONInvalidException(message);
}

// Callers raise their counter first, so a depth equal to kMaxDepth still passes and the next
// opening character is reported as invalid. Brackets and braces are counted separately, so the
// limit holds for each on its own.
void CheckDepth(int depth, char c, std::size_t position) {
    if (depth > VorexJSON::kMaxDepth)
        ThrowInvalidChar(c, position);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Four hex digits at text[from..from+4), either case.
bool ParseHex4(std::string_view text, std::size_t from, char32_t& value) {
    // The value is meaningful only after true, since a bad digit leaves it partly built.
    if (from + 4 > text.size())
        return false;
    value = 0;
    for (std::size_t i = from; i < from + 4; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Each digit shifts the earlier ones by four bits: 00e9 goes 0, 0, 14, then 14 * 16 + 9 =
        // 233.
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return true;
}

// p is at the 'u'; on return it is at the escape's last digit.
void AppendUnicodeEscape(std::string_view text, std::size_t& p, std::string& buffer) {
    char32_t code = 0;
    // p is below text.size(), so p + 1 is at most the size and neither substr nor the subtraction
    // can go out of range. A truncated escape is quoted as far as it goes.
    if (!ParseHex4(text, p + 1, code))
        throw std::invalid_argument("invalid \\u escape: \"" +
                                    std::string(text.substr(p + 1, std::min<std::size_t>(4, text.size() - p - 1))) +
                                    "\"");
    p += 4;
    // UTF-16 escapes a character beyond the basic plane as a surrogate pair; join it into one code point.
    char32_t low = 0;
    if (Platform::Utf::IsHighSurrogate(code) && p + 2 < text.size() && text[p + 1] == '\\' && text[p + 2] == 'u' &&
        ParseHex4(text, p + 3, low) && Platform::Utf::IsLowSurrogate(low)) {
        code = Platform::Utf::JoinSurrogates(code, low);
        p += 6;
    }
    AppendUtf8(buffer, code);
}

// Handles the characters shared by both readers; returns whether text[p] was consumed. May advance p past
// the characters that belong to the consumed one.
bool ScanChar(std::string_view text, std::size_t& p, bool& inString, std::string& buffer) {
    const char c = text[p];
    switch (c) {
    case '"':
        // The quote itself is not buffered, at any nesting depth. A nested {"b":"x"} therefore
        // reaches the callback as {b:x}, which the scanners read as well because they buffer
        // unquoted characters too.
        inString = !inString;
        return true;
    case '\t':
    case '\n':
    case '\r':
    case ' ':
        if (inString)
            buffer += c;
        return true;
    case '/':
        buffer += c;
        return true;
    case '\\': {
        // Steps onto the escaped character, and the caller's loop then steps past it. Outside a
        // string both characters are dropped.
        ++p;
        if (p >= text.size() || !inString)
            return true;
        const char e = text[p];
        switch (e) {
        case 'b':
            buffer += '\b';
            break;
        case 'f':
            buffer += '\f';
            break;
        case 'n':
            buffer += '\n';
            break;
        case 'r':
            buffer += '\r';
            break;
        case 't':
            buffer += '\t';
            break;
        case 'u':
            AppendUnicodeEscape(text, p, buffer);
            break;
        default:
            // Covers the quote, the backslash and the slash, which stand for themselves. An
            // unknown escape also keeps its character and loses the backslash.
            buffer += e;
            break;
        }
        return true;
    }
    default:
        // U+FEFF, the byte-order mark, in UTF-8.
        if (static_cast<unsigned char>(c) == 0xEF && p + 2 < text.size() &&
            static_cast<unsigned char>(text[p + 1]) == 0xBB && static_cast<unsigned char>(text[p + 2]) == 0xBF) {
            // Two bytes here and one by the caller's loop skip the whole three-byte mark, wherever
            // in the text it occurs.
            p += 2;
            return true;
        }
        return false;
    }
}

// Accepts surrounding whitespace and one sign; out is written only on success.
bool ParseInt32(std::string_view text, std::int32_t& out) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return false;
    std::int64_t value = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // The bound is 2147483648, one above the maximum, because that magnitude is valid with a
        // minus sign. Testing after every digit also keeps the 64-bit value from overflowing on
        // long input.
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        value = -value;
    // Decides the one magnitude the loop lets through too far: -2147483648 is accepted, 2147483648
    // is not.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

// [sign] (digits [. digits] | . digits) [(e|E) [sign] digits]
bool IsDecimalNumber(std::string_view s) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Digits on both sides of the point are counted together, so 5. and .5 are numbers while a
    // lone point or sign is not.
    std::size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    // The whole text must be used up, which refuses 1f, 0x10 and 1 2.
    return i == s.size();
}

// Writes a number from its significant digits (no trailing zeros) and the decimal exponent of the first one:
// fixed notation when -5 < exponent < fixedLimit, else mantissa, "E", sign and at least two exponent digits.
void WriteDecimal(std::string& out, bool negative, std::string_view digits, int exponent, int fixedLimit) {
    if (negative)
        out += '-';
    if (exponent > -5 && exponent < fixedLimit) {
        // With exponent + 1 digits before the point, digits 5 and exponent 2 are padded to 500,
        // while digits 15 and exponent 0 are split into 1.5.
        if (exponent >= 0) {
            const auto intDigits = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= intDigits) {
                out += digits;
                out.append(intDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, intDigits);
                out += '.';
                out += digits.substr(intDigits);
            }
        } else {
            out += "0.";
            // The zeros between the point and the first digit: digits 25 with exponent -3 need
            // two, giving 0.0025.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        return;
    }
    // Digits 15 with exponent 20 give 1.5E+20, and digit 1 with exponent -5 gives 1E-05. At least
    // one digit must be present.
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10)
        out += '0';
    out += std::to_string(magnitude);
}

// Returns whether it wrote the value, in which case the caller must stop. Zero is handled here as
// well, because -0 equals 0 and only signbit tells them apart.
bool WriteNonFinite(std::string& out, double value) {
    if (std::isnan(value))
        out += "NaN";
    else if (std::isinf(value))
        out += value > 0 ? "Infinity" : "-Infinity";
    else if (value == 0)
        out += std::signbit(value) ? "-0" : "0";
    else
        return false;
    return true;
}

// Splits scientific text "-d.ddde+xx" into sign, digits without trailing zeros and exponent.
void WriteFromScientific(std::string& out, std::string_view sci, int fixedLimit) {
    // For example, 1.50000000e+02 gives digits 15 and exponent 2, which WriteDecimal prints as
    // 150.
    const bool negative = !sci.empty() && sci.front() == '-';
    if (negative)
        sci.remove_prefix(1);
    const std::size_t e = sci.find_first_of("eE");
    std::string digits;
    for (const char c : sci.substr(0, e))
        if (c != '.')
            digits += c;
    // Keeps at least one digit, since WriteDecimal reads digits[0].
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view exp = sci.substr(e + 1);
        // std::from_chars accepts a minus but no plus, so the plus of e+02 must go first or the
        // exponent would stay 0.
        if (!exp.empty() && exp.front() == '+')
            exp.remove_prefix(1);
        std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    }
    WriteDecimal(out, negative, digits, exponent, fixedLimit);
}

void WriteGeneral(std::string& out, double value, int precision) {
    if (WriteNonFinite(out, value))
        return;
    char buffer[64];
    // The format prints one digit before the point and precision - 1 after it, so precision is the
    // number of significant digits. The same number is the limit for fixed notation: with 9, an
    // exponent of 8 is still written out and 9 switches to 1E+09.
    const int n = std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    WriteFromScientific(out, std::string_view(buffer, static_cast<std::size_t>(n)), precision);
}

} // namespace

std::string_view TypeEnumName(TypeEnum shape) {
    // A negative value becomes a huge unsigned index, so the one comparison below rejects both
    // ends of the range.
    const auto index = static_cast<std::size_t>(shape);
    return index < kShapeNames.size() ? kShapeNames[index] : std::string_view();
}

namespace detail {

// Works byte by byte, which is enough for UTF-8: the bytes of a multi-byte character are all above
// 0x7F, match no case and are copied unchanged.
void WriteString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
            break;
        }
    }
    out += '"';
}

void WriteCodePoint(std::string& out, char32_t codePoint) {
    AppendUtf8(out, codePoint);
}

void WriteFloat(std::string& out, float value) {
    // Nine significant digits are enough to tell any two floats apart, and widening to double is
    // exact. The cost is visible digits: 0.1f is written as 0.100000001.
    WriteGeneral(out, static_cast<double>(value), 9);
}

void WriteDouble(std::string& out, double value) {
    // Seventeen digits do the same for a double, so 0.1 is written as 0.10000000000000001.
    WriteGeneral(out, value, 17);
}

void WriteRoundTrip(std::string& out, double value) {
    if (WriteNonFinite(out, value))
        return;
    char buffer[64];
    // Without a precision, std::to_chars gives the shortest digits that read back to the same
    // double, so 0.1 stays 0.1. The 15 passed on below only selects the notation: exponents from
    // 15 up use E.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    WriteFromScientific(out, std::string_view(buffer, static_cast<std::size_t>(end - buffer)), 15);
}

void WriteInteger(std::string& out, std::int64_t value) {
    out += std::to_string(value);
}

void WriteUnsigned(std::string& out, std::uint64_t value) {
    out += std::to_string(value);
}

// Splits one object into its direct entries. Only separators at object depth 1, outside brackets
// and strings, have meaning; deeper ones are buffered as part of the value. {"a":1,"b":[2,3]}
// calls add with a and 1, then with b and [2,3]. Both strings are cleared after each call, so add
// may move out of them. Empty text gives no entries and no error.
void ReadDictionary(std::string_view text, FunctionRef<void(std::string& key, std::string& value)> add) {
    bool inString = false;
    int objectDepth = 0;
    int bracketDepth = 0;
    std::string key;
    bool keyTaken = false;
    std::string buffer;

    const auto addEntry = [&] {
        add(key, buffer);
        key.clear();
        keyTaken = false;
        buffer.clear();
    };

    for (std::size_t p = 0; p < text.size(); ++p) {
        if (ScanChar(text, p, inString, buffer))
            continue;
        const char c = text[p];
        switch (c) {
        case ',':
            if (inString || bracketDepth > 0 || objectDepth > 1)
                buffer += c;
            else if (objectDepth == 1)
                addEntry();
            else
                ThrowInvalidChar(c, p);
            break;
        case ':':
            if (inString)
                buffer += c;
            else if (objectDepth < 1)
                ThrowInvalidChar(c, p);
            else if (bracketDepth > 0 || objectDepth != 1)
                buffer += c;
            else if (keyTaken)
                ThrowInvalidChar(c, p);
            else {
                // The first colon at this level ends the key, and the buffer starts again for the
                // value. keyTaken makes a second one, as in {"a":1:2}, an error.
                key = buffer;
                keyTaken = true;
                buffer.clear();
            }
            break;
        case '[':
        case ']':
            if (inString) {
                buffer += c;
            } else if (objectDepth < 1) {
                ThrowInvalidChar(c, p);
            } else {
                buffer += c;
                bracketDepth += c == '[' ? 1 : -1;
                CheckDepth(bracketDepth, c, p);
            }
            break;
        case '{':
            if (inString) {
                buffer += c;
            } else if (objectDepth == 0) {
                key.clear();
                buffer.clear();
                objectDepth = 1;
            } else {
                buffer += c;
                CheckDepth(++objectDepth, c, p);
            }
            break;
        case '}':
            if (inString) {
                buffer += c;
            } else if (objectDepth == 1) {
                // The last entry has no comma after it, so it is added here. The key is empty for
                // {} and after a trailing comma, and then nothing is added.
                if (!key.empty())
                    addEntry();
                objectDepth = 0;
            } else if (objectDepth == 0) {
                ThrowInvalidChar(c, p);
            } else {
                buffer += c;
                --objectDepth;
            }
            break;
        default:
            buffer += c;
            break;
        }
    }
    // Tested before the depth, because an open string swallows the closing braces and would
    // otherwise be reported as an open object.
    if (inString)
        throw VorexJSONInvalidException(std::string(VorexJSON::kMapOpenString));
    if (objectDepth != 0)
        throw VorexJSONInvalidException(std::string(VorexJSON::kMapOpenObject));
}

// The counterpart of ReadDictionary for arrays: only commas at bracket depth 1, outside braces and
// strings, separate elements. [1,[2,3],{"a":4}] calls add with 1, then [2,3], then {a:4}. The
// buffer is cleared after each call, so add may move out of it.
void ReadList(std::string_view text, FunctionRef<void(std::string& element)> add) {
    bool inString = false;
    int bracketDepth = 0;
    int objectDepth = 0;
    std::string buffer;

    for (std::size_t p = 0; p < text.size(); ++p) {
        if (ScanChar(text, p, inString, buffer))
            continue;
        const char c = text[p];
        switch (c) {
        case ',':
            if (inString)
                buffer += c;
            else if (bracketDepth < 1)
                ThrowInvalidChar(c, p);
            else if (objectDepth > 0 || bracketDepth != 1)
                buffer += c;
            else {
                // Called for an empty piece too: [1,,2] passes 1, an empty string and 2, so the
                // callback must cope with empty text.
                add(buffer);
                buffer.clear();
            }
            break;
        case ':':
            if (bracketDepth < 1)
                ThrowInvalidChar(c, p);
            buffer += c;
            break;
        case '[':
            if (inString) {
                buffer += c;
            } else if (bracketDepth < 1) {
                buffer.clear();
                ++bracketDepth;
            } else {
                buffer += c;
                CheckDepth(++bracketDepth, c, p);
            }
            break;
        case ']':
            if (inString) {
                buffer += c;
            } else if (--bracketDepth == 0) {
                // Adds the last element, which no comma follows; [] and a trailing comma leave the
                // buffer empty and add nothing.
                if (!buffer.empty())
                    add(buffer);
                buffer.clear();
            } else {
                buffer += c;
            }
            break;
        case '{':
        case '}':
            if (inString) {
                buffer += c;
            } else if (bracketDepth == 0) {
                ThrowInvalidChar(c, p);
            } else {
                buffer += c;
                objectDepth += c == '{' ? 1 : -1;
                CheckDepth(objectDepth, c, p);
            }
            break;
        default:
            buffer += c;
            break;
        }
    }
    if (inString)
        throw VorexJSONInvalidException(std::string(VorexJSON::kListOpenString));
    if (bracketDepth != 0)
        throw VorexJSONInvalidException(std::string(VorexJSON::kListOpenList));
}

// Fails with std::runtime_error, while ToFloat, ToBool and the Int case of DeserializeJson raise
// std::invalid_argument. The two share only std::exception as a base.
std::int32_t ToInt(const std::string& text) {
    std::int32_t value = 0;
    if (!ParseInt32(text, value))
        throw std::runtime_error(std::string(VorexJSON::kInvalidInt) + text + "\"");
    return value;
}

float ToFloat(const std::string& text) {
    std::string_view s = Trim(text);
    // Checked first because std::from_chars would also take inf and nan, and would stop quietly at
    // trailing text.
    if (!IsDecimalNumber(s))
        throw std::invalid_argument("not a decimal number: \"" + text + "\"");
    // std::from_chars does not accept a leading plus, though the grammar above does.
    if (s.front() == '+')
        s.remove_prefix(1);
    float value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Beyond the float range: the nearest float is an infinity or a zero of the text's sign.
        double wide = 0;
        // An out-of-range result leaves value untouched and does not tell too large from too
        // small. Reading the text as a double settles the cases that fit there: 1e-50 is a valid
        // double and narrows to 0.
        const bool negative = s.front() == '-';
        if (std::from_chars(s.data(), s.data() + s.size(), wide).ec == std::errc()) {
            value = static_cast<float>(wide);
        } else {
            const std::size_t e = s.find_first_of("eE");
            const bool huge = e == std::string_view::npos || s[e + 1] != '-';
            value = huge ? std::numeric_limits<float>::infinity() : 0.0f;
            if (negative)
                value = -value;
        }
    }
    return value;
}

bool ToBool(const std::string& text) {
    const std::string_view s = Trim(text);
    // Only the input is folded to lower case, and only its ASCII letters, so word must be given in
    // lower case.
    const auto equalsNoCase = [&](std::string_view word) {
        if (s.size() != word.size())
            return false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i])
                return false;
        }
        return true;
    };
    if (equalsNoCase("true"))
        return true;
    if (equalsNoCase("false"))
        return false;
    throw std::invalid_argument("not a boolean: \"" + text + "\"");
}

void ThrowKeyAdded(const std::string& key) {
    throw std::runtime_error(Format(VorexJSON::kKeyAdded, key));
}

void ThrowNoShape(const std::string& typeName) {
    throw std::out_of_range("VorexJSON has no type shape for " + typeName);
}

void ThrowListNotSupported(TypeEnum shape) {
    throw VorexJSONNotSupportedException(Format(VorexJSON::kListNotSupported, TypeEnumName(shape)));
}

void ThrowArrayNotSupported(TypeEnum shape) {
    throw VorexJSONNotSupportedException(Format(VorexJSON::kArrayNotSupported, TypeEnumName(shape)));
}

void ThrowDictionaryNotSupported(const std::string& keyName, const std::string& valueName) {
    throw VorexJSONNotSupportedException(Format(VorexJSON::kDictionaryNotSupported, keyName, valueName));
}

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Copied into a std::string before the free below, since __cxa_demangle returns a malloc
    // buffer that the caller owns. When demangling fails, the raw name is used.
    std::string result = status == 0 && name != nullptr ? name : type.name();
    std::free(name);
    return result;
}

} // namespace detail

// The element type moves into a shared constant node, so nested calls such as MapOf(ListOf(t))
// build a chain that DeserializeJson follows through Inner, one link per level of the text.
JsonRuntimeType JsonRuntimeType::ListOf(JsonRuntimeType element) {
    JsonRuntimeType type(Kind::List);
    type.m_inner = std::make_shared<const JsonRuntimeType>(std::move(element));
    return type;
}

JsonRuntimeType JsonRuntimeType::MapOf(JsonRuntimeType value) {
    JsonRuntimeType type(Kind::Map);
    type.m_inner = std::make_shared<const JsonRuntimeType>(std::move(value));
    return type;
}

// A type without an inner one yields Other, which DeserializeJson turns into an empty std::any.
// The fallback is static, so the returned reference stays valid.
const JsonRuntimeType& JsonRuntimeType::Inner() const {
    static const JsonRuntimeType other(Kind::Other);
    return m_inner ? *m_inner : other;
}

// Recurses along the type, not the text: the type decides how each piece is read. Callers must
// cast the result to the exact type stored, such as std::vector<std::any> for a list or
// std::int32_t for an Int.
std::any VorexJSON::DeserializeJson(const JsonRuntimeType& type, std::string_view json) {
    switch (type.GetKind()) {
    case JsonRuntimeType::Kind::Map:
        return detail::ReadMap<std::any>(json, [&](std::string& text) { return DeserializeJson(type.Inner(), text); });
    case JsonRuntimeType::Kind::List: {
        std::vector<std::any> list;
        detail::ReadList(json, [&](std::string& text) {
            // An empty element becomes an empty std::any; passed on, it would make an Int or Float
            // throw.
            list.push_back(text.empty() ? std::any() : DeserializeJson(type.Inner(), text));
        });
        return list;
    }
    case JsonRuntimeType::Kind::Int: {
        std::int32_t value = 0;
        if (!ParseInt32(json, value))
            throw std::invalid_argument("not a decimal 32-bit integer: \"" + std::string(json) + "\"");
        return value;
    }
    case JsonRuntimeType::Kind::Float:
        return detail::ToFloat(std::string(json));
    case JsonRuntimeType::Kind::Text:
        // The text is returned as it is. Elements inside a list have already lost their quotes in
        // the scanner, but a top-level string keeps them.
        return std::string(json);
    case JsonRuntimeType::Kind::Other:
        break;
    }
    return {};
}

VorexJSON::StringStringStringIntListDicDicDic
VorexJSON::StringStringStringIntListDicDicDicParser(std::string_view json) {
    using IntListDic = OrderedDictionary<std::string, std::vector<std::int32_t>>;
    using IntListDicDic = OrderedDictionary<std::string, IntListDic>;
    // Each lambda takes one level off. For {"a":{"b":{"c":[1,2]}}} outer is {b:{c:[1,2]}}, middle
    // is {c:[1,2]} and inner is [1,2], which DeserializeList turns into integers.
    return detail::ReadMap<IntListDicDic>(json, [](std::string& outer) {
        return detail::ReadMap<IntListDic>(outer, [](std::string& middle) {
            return detail::ReadMap<std::vector<std::int32_t>>(
                middle, [](std::string& inner) { return DeserializeList<std::int32_t>(inner); });
        });
    });
}

} // namespace Vorex::Core
