#include "tools/content-builder/CheckSumRecordWriter.h"

#include <flatbuffers/flatbuffers.h>
#include <openssl/evp.h>

#include <span>
#include <stdexcept>

#include "framework/core/filesystem/fb/RedundantFileCheckSumInfo_generated.h"

namespace Vorex::Tools::ContentBuilder {

namespace {

// The MD5 of `data` as 32 lower-case hex digits: the form the file system compares with.
std::string Md5Hex(std::span<const std::uint8_t> data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr) != 1 || size != 16)
        throw std::runtime_error("MD5 digest failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * size);
    for (unsigned int i = 0; i < size; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

} // namespace

std::vector<std::uint8_t> CheckSumRecordWriter::Write(const std::vector<CheckSumEntry>& entries) {
    namespace FB = Vorex::Core::FileSystem;
    flatbuffers::FlatBufferBuilder builder;
    std::vector<flatbuffers::Offset<FB::RelativePath2CheckSumInfoFB>> infos;
    infos.reserve(entries.size());
    for (const auto& entry : entries) {
        auto path = builder.CreateString(entry.relativePath);
        auto sum = builder.CreateString(Md5Hex(entry.bytes));
        infos.push_back(FB::CreateRelativePath2CheckSumInfoFB(builder, path, sum, entry.isSubPackage));
    }
    builder.Finish(FB::CreateRedundantFileCheckSumInfoFB(builder, builder.CreateVector(infos)));
    return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

} // namespace Vorex::Tools::ContentBuilder
