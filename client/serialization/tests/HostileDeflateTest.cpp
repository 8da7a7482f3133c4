// Bad DEFLATE input through the compression manager: truncated, bit-flipped, random and oversized streams, each
// ending in the stated I/O error (never in a read or write outside a buffer; the sanitizer builds check that), and
// the valid fixtures inflating as Python's zlib does. The fixtures are the fuzz target's seeds
// (tests/fixtures/make_deflate_fixtures.py writes them with Python's zlib).
#include <gtest/gtest.h>

#include <string>

#include "client/serialization/io/DeflateStream.h"
#include "client/serialization/io/DeflateStreamNative.h"
#include "client/serialization/mgr/CompressMgr.h"
#include "client/serialization/tests/PythonZlib.h"
#include "platform/io/IOException.h"
#include "platform/testing/Files.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"

namespace {

using Kavo::Shared::IO::DeflateStream;
using Kavo::Shared::IO::DeflateStreamNative;
using Kavo::Shared::Mgr::CompressMgr;
using KavoTest::Bytes;

std::string Failure(const char* text) {
    return std::string(text) + " " + DeflateStreamNative::kReadInternal;
}

struct HostileCase : Vorex::Testing::NamedCase {
    const char* file;
    std::string error;            // empty: inflates as Python's zlib inflates it
    std::int32_t maxInflated = 0; // 0: the default limit
};

class HostileDeflate : public ::testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override { Vorex::Testing::FreshProcess(); }
    void TearDown() override { Vorex::Testing::FreshProcess(); }
};

TEST_P(HostileDeflate, EndsInTheStatedError) {
    const HostileCase& c = GetParam();
    const Bytes input = Vorex::Testing::ReadFileBytes(std::string(VOREX_DEFLATE_SEEDS) + "/" + c.file);
    ASSERT_FALSE(input.empty()) << c.file;
    if (c.maxInflated > 0)
        DeflateStream::SetMaxInflatedLength(c.maxInflated);
    if (c.error.empty()) {
        EXPECT_EQ(CompressMgr::Decompress(input), KavoTest::PythonRawInflate(input));
        return;
    }
    try {
        CompressMgr::Decompress(input);
        ADD_FAILURE() << c.file << " inflated";
    } catch (const Platform::IOException& e) {
        EXPECT_EQ(e.what(), c.error);
    }
    EXPECT_EQ(CompressMgr::IdleDecompressStreams(), 0);
}

const std::string kTruncated = Failure(DeflateStreamNative::kNoProgress);
const std::string kCorrupted = Failure(DeflateStreamNative::kCorruptedData);

const HostileCase kHostileCases[] = {
    {{"ValidText"}, "valid-text.deflate", ""},
    {{"TrailingGarbageIgnored"}, "valid-trailing-garbage.deflate", ""},
    {{"ValidEmpty"}, "valid-empty.deflate", ""},
    {{"BombUnderTheLimit"}, "bomb-zeros.deflate", ""},
    {{"BombOverTheLimit"}, "bomb-zeros.deflate", DeflateStream::kInflatedTooLong, 65536},
    {{"TruncatedFirstByte"}, "truncated-first-byte.deflate", kTruncated},
    {{"TruncatedHalf"}, "truncated-half.deflate", kTruncated},
    {{"TruncatedLastByte"}, "truncated-last-byte.deflate", kTruncated},
    {{"TruncatedStoredBlock"}, "truncated-stored.deflate", kTruncated},
    {{"ReservedBlockType"}, "reserved-block-type.deflate", kCorrupted},
    {{"StoredBadLength"}, "stored-bad-length.deflate", kCorrupted},
    {{"DistanceTooFarBack"}, "distance-too-far.deflate", kCorrupted},
    {{"BitFlipInHeader"}, "bitflip-header.deflate", kCorrupted},
    {{"BitFlipInCodes"}, "bitflip-codes.deflate", kCorrupted},
    {{"Noise64"}, "noise-1.deflate", kCorrupted},
    {{"Noise512"}, "noise-2.deflate", kCorrupted},
    {{"Noise4096"}, "noise-3.deflate", kCorrupted},
};
INSTANTIATE_TEST_SUITE_P(Seeds, HostileDeflate, ::testing::ValuesIn(kHostileCases), Vorex::Testing::CaseName{});

} // namespace
