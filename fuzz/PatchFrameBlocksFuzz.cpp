// Feeds single-frame patches to the binary-diff patcher's by-path entry against one fixed old file, through a
// mutator that works on the frame's own structure: it rewrites the declared size, repeats, drops and rewrites
// blocks and their headers, so that claims spread over thousands of blocks are reached (plain byte mutations
// almost never write a run of valid block headers). Invariants: the result is one the interface names; a
// failure leaves no output and no more allocated disk than before; a success writes exactly the declared size;
// the apply's peak resident size grows by less than 64 MiB above the old file, whatever the frame declares.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "platform/natives/hdiffz/PatchFrame.h"
#include "platform/natives/hdiffz/VorexHdiffz.h"
#include "platform/natives/hdiffz/tests/PatchFixtures.h"

namespace fs = std::filesystem;
namespace Patches = Vorex::Testing::Patches;
using Bytes = std::vector<std::uint8_t>;

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

// ---- the frame as the mutator sees it ----

constexpr std::uint8_t kMagic[4] = {0x28, 0xB5, 0x2F, 0xFD};
constexpr std::size_t kBlockHeader = 3;
constexpr std::uint64_t kBlockMax = 128 * 1024;

struct Frame {
    Bytes header;              // magic and frame header
    std::vector<Bytes> blocks; // each with its 3-byte header
    Bytes checksum;            // what follows the last block
};

std::uint32_t BlockHeader(const Bytes& block) {
    return block[0] | (block[1] << 8) | (std::uint32_t(block[2]) << 16);
}

void SetBlockHeader(Bytes& block, std::uint32_t header) {
    for (int i = 0; i < 3; ++i)
        block[i] = static_cast<std::uint8_t>(header >> (8 * i));
}

// The frame header's length from its descriptor byte, as the format lays it out.
std::size_t HeaderSize(std::uint8_t descriptor) {
    const bool single = descriptor & 0x20;
    const std::size_t dictionary[] = {0, 1, 2, 4}, content[] = {single ? 1u : 0u, 2, 4, 8};
    return 4 + 1 + (single ? 0 : 1) + dictionary[descriptor & 3] + content[descriptor >> 6];
}

std::optional<Frame> Parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 5 || !std::equal(kMagic, kMagic + 4, bytes.begin()))
        return std::nullopt;
    const std::size_t headerSize = HeaderSize(bytes[4]);
    if (bytes.size() < headerSize)
        return std::nullopt;
    Frame frame{Bytes(bytes.begin(), bytes.begin() + headerSize), {}, {}};
    std::size_t at = headerSize;
    while (at + kBlockHeader <= bytes.size()) {
        const std::uint32_t header = bytes[at] | (bytes[at + 1] << 8) | (std::uint32_t(bytes[at + 2]) << 16);
        const std::uint32_t type = (header >> 1) & 3, size = header >> 3;
        const std::size_t length = kBlockHeader + (type == 1 ? 1 : type == 3 ? 0 : size);
        if (type == 3 || at + length > bytes.size())
            break;
        frame.blocks.emplace_back(bytes.begin() + at, bytes.begin() + at + length);
        at += length;
        if (header & 1)
            break;
    }
    frame.checksum.assign(bytes.begin() + at, bytes.end());
    return frame;
}

// Writes the frame back with only its last block marked last; as many blocks as fit in `maxSize`.
std::size_t Write(Frame frame, std::uint8_t* data, std::size_t maxSize) {
    std::size_t size = frame.header.size() + frame.checksum.size();
    std::size_t fit = 0;
    while (fit < frame.blocks.size() && size + frame.blocks[fit].size() <= maxSize)
        size += frame.blocks[fit++].size();
    frame.blocks.resize(fit);
    Bytes out = frame.header;
    for (std::size_t i = 0; i < frame.blocks.size(); ++i) {
        Bytes& block = frame.blocks[i];
        SetBlockHeader(block, (BlockHeader(block) & ~1u) | (i + 1 == frame.blocks.size() ? 1 : 0));
        out.insert(out.end(), block.begin(), block.end());
    }
    out.insert(out.end(), frame.checksum.begin(), frame.checksum.end());
    if (out.size() > maxSize)
        return 0;
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

// What the frame's blocks could produce at most, counted loosely (a compressed block as a whole block).
std::uint64_t LooseBound(const Frame& frame) {
    std::uint64_t bound = 0;
    for (const Bytes& block : frame.blocks) {
        const std::uint32_t header = BlockHeader(block);
        bound += ((header >> 1) & 3) == 2 ? kBlockMax : header >> 3;
    }
    return bound;
}

// A header declaring `size`: 8-byte content size, single segment, checksum.
Bytes HeaderDeclaring(std::uint64_t size) {
    Bytes header(kMagic, kMagic + 4);
    header.push_back(0xE4);
    for (int i = 0; i < 8; ++i)
        header.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    return header;
}

Bytes CompressedBlock(std::minstd_rand& random) {
    // No body, raw literals without sequences, or one sequence that may or may not decode.
    static const Bytes bodies[] = {
        {}, {0x00, 0x00}, {0x18, 1, 2, 3, 0x00}, {0x00, 0x01, 0x00, 0x00}, {0x00, 0x01, 0x00, 0x80}};
    Bytes block(kBlockHeader);
    const Bytes& body = bodies[random() % std::size(bodies)];
    block.insert(block.end(), body.begin(), body.end());
    SetBlockHeader(block, static_cast<std::uint32_t>(body.size() << 3) | (2 << 1));
    return block;
}

void MutateStructure(Frame& frame, std::minstd_rand& random, std::size_t maxSize) {
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    switch (random() % 6) {
    case 0: { // a claim: what the blocks hold, one more, a round large size, or anything up to the largest file
        const std::uint64_t loose = LooseBound(frame);
        const std::uint64_t claims[] = {loose, loose + 1, 1ULL << 30, 4ULL << 30, random() % (4ULL << 30), 0};
        frame.header = HeaderDeclaring(claims[pick(std::size(claims))]);
        break;
    }
    case 1: { // a compressed block repeated up to the whole input, so that thousands of headers make the claim
        Bytes block = CompressedBlock(random);
        for (const Bytes& b : frame.blocks)
            if (((BlockHeader(b) >> 1) & 3) == 2 && b.size() <= 64 && random() % 2)
                block = b;
        const std::size_t room = maxSize > frame.header.size() + 4 ? maxSize - frame.header.size() - 4 : 0;
        const std::size_t count = 1 + pick(std::min<std::size_t>(room / block.size() + 1, 40000));
        frame.blocks.insert(frame.blocks.begin() + static_cast<std::ptrdiff_t>(pick(frame.blocks.size() + 1)), count,
                            block);
        frame.header = HeaderDeclaring(LooseBound(frame) - (random() % 2 ? 0 : pick(kBlockMax)));
        break;
    }
    case 2: // a block's header rewritten: any type and size (its bytes stay)
        if (!frame.blocks.empty()) {
            Bytes& block = frame.blocks[pick(frame.blocks.size())];
            SetBlockHeader(block, static_cast<std::uint32_t>(random() & 0xFFFFFF));
        }
        break;
    case 3: // a run of blocks dropped
        if (!frame.blocks.empty()) {
            const std::size_t from = pick(frame.blocks.size());
            const std::size_t n = 1 + pick(frame.blocks.size() - from);
            frame.blocks.erase(frame.blocks.begin() + static_cast<std::ptrdiff_t>(from),
                               frame.blocks.begin() + static_cast<std::ptrdiff_t>(from + n));
        }
        break;
    case 4: // one block's bytes mutated as bytes, its header following its new length
        if (!frame.blocks.empty()) {
            Bytes& block = frame.blocks[pick(frame.blocks.size())];
            const std::size_t body = block.size() - kBlockHeader;
            block.resize(kBlockHeader + body * 2 + 16);
            const std::size_t n = LLVMFuzzerMutate(block.data() + kBlockHeader, body, block.size() - kBlockHeader);
            block.resize(kBlockHeader + n);
            const std::uint32_t header = BlockHeader(block), type = (header >> 1) & 3;
            if (type != 1)
                SetBlockHeader(block, (header & 7) | static_cast<std::uint32_t>(n << 3));
        }
        break;
    default: // a checksum of other bytes
        frame.checksum = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                          static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
        break;
    }
}

// ---- the apply and its invariants ----

struct Place {
    std::string folder, old, patch, out;
    std::vector<std::uint8_t> oldBytes;
};

const Place& ThePlace() {
    static const Place place = [] {
        const std::string base = Vorex::Fuzz::ScratchFolder();
        Place p{base, base + "/old", base + "/patch", base + "/out", Patches::OldFile()};
        Vorex::Fuzz::WriteFile(p.old, p.oldBytes);
        return p;
    }();
    return place;
}

// Whether the peak resident size can be reset here (asked once).
bool ResetPeak() {
    static const bool allowed = Patches::ResetPeakResident();
    return allowed && Patches::ResetPeakResident();
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    std::minstd_rand random(seed);
    std::optional<Frame> frame = Parse(std::span<const std::uint8_t>(data, size));
    if (!frame || random() % 4 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    for (unsigned n = 1 + random() % 3; n > 0; --n)
        MutateStructure(*frame, random, maxSize);
    const std::size_t written = Write(*std::move(frame), data, maxSize);
    return written != 0 ? written : LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Place& place = ThePlace();
    const std::span<const std::uint8_t> patch(data, size);
    Vorex::Fuzz::WriteFile(place.patch, patch);
    const std::uint64_t blocks = Patches::AllocatedBlocks(place.folder);
    const bool measured = ResetPeak();
    const std::uint64_t resident = measured ? Patches::StatusKiB("VmRSS:") : 0;
    const int32_t result = patch_entry_with_name(place.old.c_str(), place.patch.c_str(), place.out.c_str());
    if (measured &&
        Patches::StatusKiB("VmHWM:") > resident + Patches::kApplyMemoryBoundKiB + place.oldBytes.size() / 1024)
        Vorex::Fuzz::Violated("an apply's peak resident size grew by 64 MiB or more above the old file");
    Vorex::Fuzz::Check(result >= 0 && result < HDIFFZ_RESULT_LAST, "a result the interface does not name");
    std::error_code ec;
    if (result != HDIFFZ_OK) {
        Vorex::Fuzz::Check(!fs::exists(place.out, ec), "a failed patch left its output");
        Vorex::Fuzz::Check(Patches::AllocatedBlocks(place.folder) <= blocks, "a failed patch left disk allocated");
    } else {
        std::uint64_t declared = 0;
        Vorex::Fuzz::Check(Vorex::Hdiffz::CheckPatch(patch, place.oldBytes.size(), HDIFFZ_MAX_FILE_SIZE, declared) ==
                                   HDIFFZ_OK &&
                               fs::file_size(place.out, ec) == declared,
                           "a success whose output is not the declared size");
        fs::remove(place.out, ec);
    }
    Vorex::Fuzz::Check(Vorex::Fuzz::ReadFile(place.old) == place.oldBytes, "the old file changed");
    return 0;
}
