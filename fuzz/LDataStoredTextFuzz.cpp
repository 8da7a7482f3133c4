// libFuzzer target for the local data store's stored texts: bytes as the text kept under "ld1_<key>", read back as
// each kind of value the store keeps (an integer, a bool, a string, a double, a big integer). Invariants: every
// text ends in a value, the value its bytes decode to or, when they decode to none, the type's default (logged);
// that value written with SerializeNoJson reads back to itself. An error that escapes, a crash or a sanitizer report
// is a finding. Seeds: the shell tests' hostile stored texts (client/shell/tests/fixtures/ldata).
// The mutator knows the layers of a stored text (Base64 of the Kavo bytes, one raw DEFLATE stream for strings and
// big integers): it mutates the Kavo bytes inside and writes the layers again, and it makes long strings of the
// shapes readers scan (digits, blanks, signs, any code unit), so that values far longer than the text reach the
// readers; one time in eight it mutates the text as it stands, to keep the Base64 and DEFLATE errors covered.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "client/serialization/format/KavoFormat.h"
#include "client/serialization/format/WholeBuffer.h"
#include "client/serialization/io/DeflateStream.h"
#include "client/shell/data/ASerializer.h"
#include "client/shell/data/Base64.h"
#include "client/shell/data/BigInteger.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

namespace Format = Kavo::Serialization::Format;
using Kavo::Serialization::CompressOption;
using Vorex::Shell::ASerializer;
using Vorex::Shell::BigInteger;
using Bytes = std::vector<std::uint8_t>;

// Small enough that a bomb in the corpus ends quickly in the limit's error.
constexpr std::int32_t kMaxInflated = 4 << 20;
// The most Kavo bytes the mutator writes inside a text.
constexpr std::size_t kMaxInner = 1 << 20;

void Prepare() {
    static const bool ready =
        (Kavo::Shared::IO::DeflateStream::SetMaxInflatedLength(kMaxInflated), ASerializer::Init(), true);
    (void)ready;
}

// ---- The round trip ----

template <class T> bool Same(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); // NaN payloads are kept too
    else
        return a == b;
}

template <class T> void RoundTrip(const std::string& text, const char* type) {
    std::optional<T> decoded;
    try {
        decoded = Vorex::Shell::detail::DecodeRoot<T>(Vorex::Shell::Base64::Decode(text));
    } catch (const std::exception&) {
    }
    const T value = ASerializer::DeserializeNoJson<T>(text);
    Vorex::Fuzz::Check(Same(value, decoded.value_or(T{})),
                       std::string(type) + ": the text reads as another value than its bytes (or the default)");
    const std::string again = ASerializer::SerializeNoJson(value);
    Vorex::Fuzz::Check(Same(ASerializer::DeserializeNoJson<T>(again), value),
                       std::string(type) + ": a value written with SerializeNoJson reads back otherwise");
}

// ---- The mutator ----

// The Kavo bytes inside a stored text, and whether they were deflated; none when the text is no Base64.
struct Inner {
    Bytes bytes;
    bool deflated = false;
};

std::optional<Inner> InnerOf(const std::uint8_t* data, std::size_t size) {
    Bytes stored;
    try {
        stored = Vorex::Shell::Base64::Decode(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    try {
        return Inner{Format::LoadBuffer(stored, CompressOption::Zlib), true};
    } catch (const std::exception&) {
        return Inner{std::move(stored), false}; // an integer, bool or double root is stored as it is
    }
}

std::string TextOf(const Inner& inner) {
    return Vorex::Shell::Base64::Encode(inner.deflated ? Format::StoreBuffer(inner.bytes, CompressOption::Zlib)
                                                       : inner.bytes);
}

// A string of the shapes that text readers scan, of a length from a handful of units to 200,000 (the long ones
// rarer: they are slow to read).
Bytes LongString(std::minstd_rand& random) {
    static const std::u16string shapes[] = {u"0123456789", u" \t\r\n", u"-+", u"0"};
    const std::size_t lengths[] = {1 + random() % 16,      1 + random() % 16,          100 + random() % 2'000,
                                   100 + random() % 2'000, 10'000 + random() % 40'000, 100'000 + random() % 100'000};
    const std::size_t length = lengths[random() % std::size(lengths)];
    std::u16string text;
    text.reserve(length + 2);
    const unsigned kind = random() % 6;
    if (kind == 5) { // any code unit, surrogates included
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char16_t>(random());
    } else if (kind == 4) { // a decimal integer in blanks
        text = std::u16string(random() % 4, u' ') + (random() % 2 ? u"-" : u"");
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char16_t>(u'0' + random() % 10);
        text += std::u16string(random() % 4, u'\n');
    } else {
        const std::u16string& units = shapes[kind];
        for (std::size_t i = 0; i < length; ++i)
            text += units[random() % units.size()];
    }
    Bytes bytes(Format::StringSize(std::u16string_view(text)));
    Format::WriteString(bytes.data(), std::u16string_view(text));
    return bytes;
}

// The Kavo bytes mutated by libFuzzer's own mutations, in room for some growth.
void MutateBytes(Bytes& bytes) {
    const std::size_t size = bytes.size();
    bytes.resize(std::min(kMaxInner, size * 2 + 64));
    bytes.resize(LLVMFuzzerMutate(bytes.data(), size, bytes.size()));
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    Prepare();
    std::minstd_rand random(seed);
    std::optional<Inner> inner = InnerOf(data, size);
    if (random() % 8 == 0 || (!inner && random() % 4 != 0))
        return LLVMFuzzerMutate(data, size, maxSize);
    if (!inner)
        inner = Inner{{}, true};
    switch (random() % 8) {
    case 0:
    case 1:
        inner->bytes = LongString(random);
        inner->deflated = true;
        break;
    case 2: // the other compression: a root of the other kind
        inner->deflated = !inner->deflated;
        break;
    default:
        MutateBytes(inner->bytes);
    }
    const std::string text = TextOf(*inner);
    if (text.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Prepare();
    const std::string text(reinterpret_cast<const char*>(data), size);
    RoundTrip<std::int32_t>(text, "int");
    RoundTrip<bool>(text, "bool");
    RoundTrip<std::string>(text, "string");
    RoundTrip<double>(text, "double");
    RoundTrip<BigInteger>(text, "big integer");
    return 0;
}
