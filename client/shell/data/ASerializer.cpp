#include "client/shell/data/ASerializer.h"

#include <atomic>
#include <string_view>

#include "client/shell/data/BigInteger.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Shell {

namespace {

std::atomic<bool> s_inited{false};

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "ASerializer", [] {
        s_inited = false;
        detail::CustomHooks<BigInteger>::importer = nullptr;
        detail::CustomHooks<BigInteger>::exporter = nullptr;
    });

// White space as the regular-expression class \s has it in the "C" locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The shape \s*[-+]?[0-9]+\s* over the whole text, in one pass: a regular-expression engine that recurses per
// character would overflow the stack on a long stored text, which must read as the default instead.
bool IsDecimalText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == digits)
        return false;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    return i == text.size();
}

} // namespace

void BigIntegerImporter(std::vector<std::uint8_t>& out, const BigInteger& value) {
    namespace F = Kavo::Serialization::Format;
    const std::u16string text = Kavo::Shared::Util::ToUtf16(value.str());
    const std::size_t at = out.size();
    out.resize(at + F::StringSize(std::u16string_view(text)));
    F::WriteString(out.data() + at, std::u16string_view(text));
}

BigInteger BigIntegerExporter(std::span<const std::uint8_t> data, std::size_t& position) {
    namespace F = Kavo::Serialization::Format;
    std::optional<std::string> text;
    if (position < data.size()) {
        if (data[position] == F::kPresent) {
            std::optional<std::u16string> units = F::ReadString(data, position);
            if (!units)
                throw std::invalid_argument(detail::kValueCutShort);
            text = Kavo::Shared::Util::ToUtf8(*units);
        } else {
            ++position;
        }
    }
    if (!text)
        throw std::invalid_argument(kBigIntegerTextMissing);
    // Decimal only, as the importer writes it: cpp_int would also take hexadecimal and octal forms.
    if (!IsDecimalText(*text))
        throw std::invalid_argument("The big integer text is not a decimal integer: " + *text);
    std::string digits = *text;
    digits.erase(0, digits.find_first_not_of(" \t\r\n"));
    digits.erase(digits.find_last_not_of(" \t\r\n") + 1);
    const bool negative = digits[0] == '-';
    if (digits[0] == '-' || digits[0] == '+')
        digits.erase(0, 1);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1)); // no octal reading of "0..."
    BigInteger value(digits);
    return negative ? BigInteger(-value) : value;
}

void ASerializer::Init() {
    if (s_inited.exchange(true))
        return;
    detail::CustomHooks<BigInteger>::importer = &BigIntegerImporter;
    detail::CustomHooks<BigInteger>::exporter = &BigIntegerExporter;
}

bool ASerializer::Inited() {
    return s_inited;
}

} // namespace Vorex::Shell
