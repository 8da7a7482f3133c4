/*
 * Turns a serialized buffer into its stored form and back, choosing by the option between the
 * compression manager, a refusal and a plain copy. The two functions mirror each other case by
 * case, so a change to one needs its counterpart in the other.
 */
#include "client/serialization/format/WholeBuffer.h"

#include "client/serialization/mgr/CompressMgr.h"
#include "platform/io/IOException.h"

namespace Kavo::Serialization::Format {

std::vector<std::uint8_t> StoreBuffer(std::span<const std::uint8_t> serialized, CompressOption option) {
    switch (option) {
    case CompressOption::Zlib:
        return Shared::Mgr::CompressMgr::Compress(serialized);
    case CompressOption::Lz4:
        throw Platform::NotSupportedException(kNotSupportLz4);
    case CompressOption::NoCompression:
        // Copied, so the result does not depend on the caller's span staying alive.
        return {serialized.begin(), serialized.end()};
    }
    return {};
}

std::vector<std::uint8_t> LoadBuffer(std::span<const std::uint8_t> stored, CompressOption option) {
    switch (option) {
    case CompressOption::Zlib:
        return Shared::Mgr::CompressMgr::Decompress(stored);
    case CompressOption::Lz4:
        throw Platform::NotSupportedException(kNotSupportLz4);
    case CompressOption::NoCompression:
        return {stored.begin(), stored.end()};
    }
    return {};
}

} // namespace Kavo::Serialization::Format
