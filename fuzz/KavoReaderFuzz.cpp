// libFuzzer target for the Kavo reader and deserializer: arbitrary bytes decoded as each of the object-model
// tests' sample types (indexed and include-all models, derived elements, nested collections), as boxed values,
// as a wrapped list and a reflected dictionary, stored and deflated. Every input must end in a value or in one of
// the serializer's stated errors; any other error, a crash or a sanitizer report is a finding. The reader poisons
// its buffer past the data under AddressSanitizer, so a read beyond the data is one too. Whatever decodes is
// encoded again and must decode to the same bytes. Seeds: the golden sample files
// (client/serialization/tests/fixtures/kavo), which the hostile-input tests mutate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/serialization/codec/Deserializer.h"
#include "client/serialization/codec/Serializer.h"
#include "client/serialization/io/DeflateStream.h"
#include "client/serialization/model/TypeModel.h"
#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/tests/KavoSampleTypes.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/io/IOException.h"

namespace {

using namespace Kavo::Serialization;
using Bytes = std::vector<std::uint8_t>;

// Small enough that a bomb ends quickly in the limit's error.
constexpr std::int32_t kMaxInflated = 4 << 20;

template <class F> void Guarded(F decode) {
    try {
        decode();
    } catch (const Kavo::Shared::InvalidOperationException&) {
    } catch (const Kavo::Shared::InvalidCastException&) {
    } catch (const Kavo::Shared::ArgumentException&) {
    } catch (const Kavo::Shared::NullReferenceException&) {
        // A decoded collection may hold a null element, which has no type to encode again.
    } catch (const Platform::IOException&) {
    }
}

// A decoded value encodes to bytes that decode to a value encoding to the same bytes.
template <class T> void Stable(const T& value) {
    Guarded([&] {
        const Bytes once = Serializer::Serialize(value, CompressOption::NoCompression);
        const Bytes twice = Serializer::Serialize(Deserializer::Deserialize<T>(once, CompressOption::NoCompression),
                                                  CompressOption::NoCompression);
        if (once != twice)
            Vorex::Fuzz::Violated("a decoded value does not survive a second round");
    });
}

// `stable`: the type holds no unordered container, whose enumeration order may change between two rounds.
template <class T, bool stable = true> void Decode(std::span<const std::uint8_t> data, CompressOption option) {
    Guarded([&] {
        const T value = Deserializer::Deserialize<T>(data, option);
        if (stable && option == CompressOption::NoCompression)
            Stable(value);
    });
    Guarded([&] { (void)Deserializer::Deserialize(TypeOf<T>(), data, option); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Kavo::Shared::IO::DeflateStream::SetMaxInflatedLength(kMaxInflated);
        TypeModel::AddCacheTypes(
            {TypeOf<KavoTest::Circle>(), TypeOf<KavoTest::Shape>(), TypeOf<std::int32_t>(), TypeOf<std::string>()});
        return true;
    }();
    (void)ready;
    const std::span<const std::uint8_t> input(data, size);
    for (CompressOption option : {CompressOption::NoCompression, CompressOption::Zlib}) {
        Decode<KavoTest::Record>(input, option);
        Decode<KavoTest::Settings>(input, option);
        Decode<KavoTest::Drawing>(input, option);
        Decode<KavoTest::Nest, false>(input, option);
        Decode<std::vector<std::optional<std::string>>>(input, option);
        Guarded([&] { (void)Deserializer::DeserializeDictionary<std::string, Object>(input, option); });
        Guarded([&] { (void)Deserializer::DeserializeStack<std::int64_t>(input, option); });
    }
    return 0;
}
