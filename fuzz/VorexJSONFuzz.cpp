// Feeds text to the framework's own lenient JSON reader in every shape it reads: maps of scalars, lists and maps,
// lists of scalars, lists and maps, arrays, values typed at run time and the three-level map parser.
// Invariant: malformed text raises only the documented errors (std::runtime_error and the reader's own
// VorexJSONException family, std::invalid_argument, std::out_of_range); nothing else escapes and no input crashes.
#include <any>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/json/VorexJSON.h"

using Vorex::Core::JsonRuntimeType;
using Vorex::Core::OrderedDictionary;
using Vorex::Core::VorexJSON;

namespace {

template <class F> void Read(F&& read) {
    try {
        read();
    } catch (const std::runtime_error&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    using IntList = std::vector<std::int32_t>;
    Read([&] { VorexJSON::DeserializeDic<std::string, std::string>(json); });
    Read([&] { VorexJSON::DeserializeDic<std::string, std::int32_t>(json); });
    Read([&] { VorexJSON::DeserializeDic<std::string, float>(json); });
    Read([&] { VorexJSON::DeserializeDic<std::string, bool>(json); });
    Read([&] { VorexJSON::DeserializeDic<std::string, IntList>(json); });
    Read([&] { VorexJSON::DeserializeDic<std::string, OrderedDictionary<std::string, IntList>>(json); });
    Read([&] { VorexJSON::DeserializeList<std::string>(json); });
    Read([&] { VorexJSON::DeserializeList<std::int32_t>(json); });
    Read([&] { VorexJSON::DeserializeList<float>(json); });
    Read([&] { VorexJSON::DeserializeList<bool>(json); });
    Read([&] { VorexJSON::DeserializeList<IntList>(json); });
    Read([&] { VorexJSON::DeserializeList<OrderedDictionary<std::string, std::string>>(json); });
    Read([&] { VorexJSON::DeserializeArray<std::int32_t>(json); });
    Read([&] { VorexJSON::DeserializeArray<std::string>(json); });
    Read([&] { VorexJSON::StringStringStringIntListDicDicDicParser(json); });
    for (const JsonRuntimeType& type : {JsonRuntimeType::Text(), JsonRuntimeType::Int(), JsonRuntimeType::Float(),
                                        JsonRuntimeType::Other(), JsonRuntimeType::ListOf(JsonRuntimeType::Int()),
                                        JsonRuntimeType::MapOf(JsonRuntimeType::ListOf(JsonRuntimeType::Text())),
                                        JsonRuntimeType::ListOf(JsonRuntimeType::MapOf(JsonRuntimeType::Float()))})
        Read([&] { (void)VorexJSON::DeserializeJson(type, json); });
    return 0;
}
