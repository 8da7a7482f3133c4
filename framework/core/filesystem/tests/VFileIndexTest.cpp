#include "framework/core/filesystem/VFileIndex.h"
#include "framework/core/filesystem/VFileIndex_generated.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "framework/core/base/VorexException.h"
#include "framework/core/filesystem/VFileFormat.h"
#include "framework/core/filesystem/detail/FileSystemText.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/testing/SourceTree.h"
#include "platform/testing/TempFolder.h"
#include "tools/content-builder/IndexWriter.h"

using namespace Vorex::Core::FileSystem;
using Vorex::Tools::ContentBuilder::IndexContentFile;
using Vorex::Tools::ContentBuilder::IndexWriter;

namespace {

constexpr const char* kRoot = "jar:file:///app/base.apk!/assets/";

std::vector<std::uint8_t> SampleIndex() {
    return IndexWriter::Write({
        {"_vfileContent0", {{"Bundles/a.bundle", 0, 10}, {"VorexSetting/s.json", 10, 5}, {"Bundles/empty", 0, 0}}},
        {"_vfileContent1", {{"LuaProject/main.lua", 7, 3}}},
    });
}

} // namespace

TEST(VFileIndex, LoadsContentFilesAndEntriesAndLooksUpWithForwardSlashesOnly) {
    VFileIndex index = VFileIndex::Load(SampleIndex(), kRoot);
    ASSERT_EQ(index.ContentFileCount(), 2u);
    EXPECT_EQ(index.FileCount(), 4u);
    EXPECT_EQ(index.ContentEntryName(1), "assets/_vfileContent1");
    EXPECT_EQ(index.ContentFilePath(1), std::string(kRoot) + "_vfileContent1");

    VFileEntry e;
    ASSERT_TRUE(index.TryGetEntry("VorexSetting\\s.json", e));
    EXPECT_EQ(e, VFileEntry(0, 10, 5));
    ASSERT_TRUE(index.TryGetEntry("LuaProject/main.lua", e));
    EXPECT_EQ(e, VFileEntry(1, 7, 3));
    // Scalars at their default are not written; the entry is still there, empty.
    ASSERT_TRUE(index.TryGetEntry("Bundles/empty", e));
    EXPECT_EQ(e, VFileEntry(0, 0, 0));

    for (const char* miss : {"/Bundles/a.bundle", "bundles/a.bundle", "./Bundles/a.bundle", "Bundles/a.bundle "}) {
        e = VFileEntry(1, 2, 3);
        EXPECT_FALSE(index.TryGetEntry(miss, e)) << miss;
        EXPECT_EQ(e, VFileEntry()) << miss;
    }
}

TEST(VFileIndex, EdgeShapesLoad) {
    // No content vector at all, and an undersized fileEntryCount (only sizes the table).
    EXPECT_EQ(VFileIndex::Load(IndexWriter::Write({}), kRoot).ContentFileCount(), 0u);
    VFileIndex small = VFileIndex::Load(IndexWriter::Write({{"c", {{"a", 0, 1}, {"b", 1, 1}, {"c", 2, 1}}}}, 1), kRoot);
    EXPECT_EQ(small.FileCount(), 3u);
    // An absurd count must not size the table beyond what the buffer can hold.
    EXPECT_EQ(VFileIndex::Load(IndexWriter::Write({{"c", {{"a", 0, 1}}}}, 0x7fffffff), kRoot).FileCount(), 1u);
    // A content file without a name gives the bare prefix and root.
    VFileIndex unnamed = VFileIndex::Load(IndexWriter::Write({{std::nullopt, {{"x", 0, 1}}}}), kRoot);
    EXPECT_EQ(unnamed.ContentEntryName(0), VFileFormat::kArchiveAssetsPrefix);
    EXPECT_EQ(unnamed.ContentFilePath(0), kRoot);
}

// Paths are stored as lookups name them: "\" as "/". An entry that only this makes equal to an earlier one, and
// one holding a NUL byte, can never be looked up on its own: each is logged and skipped, the rest loads.
TEST(VFileIndex, BackslashPathsAreReachableAndEntriesNoLookupCanNameAreSkipped) {
    const std::string withNul("..\0x", 4);
    Platform::LogCapture log;
    VFileIndex index = VFileIndex::Load(IndexWriter::Write({
                                            {"c0", {{"d\\e.txt", 0, 1}, {"a\\b", 1, 1}, {"x/y", 2, 1}}},
                                            {"c1", {{"a/b", 0, 2}, {"x\\y", 0, 3}, {withNul, 0, 4}, {"z", 0, 5}}},
                                        }),
                                        kRoot);
    VFileEntry e;
    ASSERT_TRUE(index.TryGetEntry("d/e.txt", e));
    EXPECT_EQ(e, VFileEntry(0, 0, 1));
    ASSERT_TRUE(index.TryGetEntry("d\\e.txt", e));
    EXPECT_EQ(e, VFileEntry(0, 0, 1));
    // The first of two equal paths wins, whichever separator it was listed with.
    ASSERT_TRUE(index.TryGetEntry("a/b", e));
    EXPECT_EQ(e, VFileEntry(0, 1, 1));
    ASSERT_TRUE(index.TryGetEntry("x/y", e));
    EXPECT_EQ(e, VFileEntry(0, 2, 1));
    EXPECT_FALSE(index.TryGetEntry(withNul, e));
    EXPECT_FALSE(index.TryGetEntry("..", e));
    EXPECT_EQ(index.FileCount(), 4u);
    std::vector<std::string> keys;
    index.ForEach([&](const std::string& path, const VFileEntry&) { keys.push_back(path); });
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"a/b", "d/e.txt", "x/y", "z"}));

    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 3u);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, detail::FormatText(VFileIndex::kNormalisedDuplicatePath,
                                                                      {VFileIndex::kIndexFileName, "a/b", "a/b"})));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, detail::FormatText(VFileIndex::kNormalisedDuplicatePath,
                                                                      {VFileIndex::kIndexFileName, "x\\y", "x/y"})));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error,
                        detail::FormatText(VFileIndex::kPathWithNul, {VFileIndex::kIndexFileName, "..\\0x"})));
}

TEST(VFileIndex, RefusesDuplicatesPathlessEntriesAndContentFilesOutsideThePackage) {
    struct Case {
        std::vector<IndexContentFile> contents;
        std::string message;
    } cases[] = {
        {{{"c0", {{"Bundles/a", 0, 1}}}, {"c1", {{"Bundles/a", 0, 1}}}},
         detail::FormatText(VFileIndex::kDuplicatePath, {VFileIndex::kIndexFileName, "Bundles/a"})},
        {{{"../outside", {{"a", 0, 1}}}},
         detail::FormatText(VFileIndex::kUnsafeContentFile, {VFileIndex::kIndexFileName, "../outside"})},
        {{{"/etc/passwd", {{"a", 0, 1}}}},
         detail::FormatText(VFileIndex::kUnsafeContentFile, {VFileIndex::kIndexFileName, "/etc/passwd"})},
        // One part to a length-counted check, ".." to every C call.
        {{{std::string("..\0x", 4), {{"a", 0, 1}}}},
         detail::FormatText(VFileIndex::kUnsafeContentFile, {VFileIndex::kIndexFileName, "..\\0x"})},
        // A path listed twice as written is a damaged index, whatever its separators.
        {{{"c0", {{"a\\b", 0, 1}}}, {"c1", {{"a\\b", 0, 1}}}},
         detail::FormatText(VFileIndex::kDuplicatePath, {VFileIndex::kIndexFileName, "a\\b"})},
        {{{"c0", {{"a\\b", 0, 1}, {"a/b", 0, 1}, {"a/b", 0, 1}}}},
         detail::FormatText(VFileIndex::kDuplicatePath, {VFileIndex::kIndexFileName, "a/b"})},
    };
    std::vector<std::pair<std::vector<std::uint8_t>, std::string>> buffers;
    for (const Case& c : cases)
        buffers.emplace_back(IndexWriter::Write(c.contents), c.message);
    {
        flatbuffers::FlatBufferBuilder fbb;
        auto entry = CreateVFileEntryFB(fbb, 0, 1, 2); // no path
        auto content = CreateVFileContentEntryFB(fbb, fbb.CreateString("c0"), fbb.CreateVector(&entry, 1));
        FinishVFileContentFBBuffer(fbb, CreateVFileContentFB(fbb, fbb.CreateVector(&content, 1), 1));
        buffers.emplace_back(std::vector<std::uint8_t>(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()),
                             detail::FormatText(VFileIndex::kEntryWithoutPath, {VFileIndex::kIndexFileName, "0"}));
    }
    for (const auto& [bytes, message] : buffers) {
        Platform::LogCapture log;
        EXPECT_THROW(VFileIndex::Load(bytes, kRoot), Vorex::VorexException) << message;
        EXPECT_TRUE(log.Has(Platform::LogLevel::Error, message)) << message;
    }
}

// Every truncation and every single-byte change of a real index either fails verification (logged, raised)
// or still reads as a well-formed index; none reads outside the buffer (the sanitizer builds check that).
TEST(VFileIndex, TruncatedOrDamagedBuffersAreRefusedBeforeAnyFieldIsRead) {
    const std::vector<std::uint8_t> good = SampleIndex();
    std::size_t refused = 0;
    auto tryLoad = [&](const std::vector<std::uint8_t>& bytes) {
        Platform::LogCapture log;
        try {
            VFileIndex::Load(bytes, kRoot);
        } catch (const Vorex::VorexException& e) {
            ++refused;
            EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, e.what()));
        }
    };
    for (std::size_t n = 0; n < good.size(); ++n)
        tryLoad(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_GT(refused, good.size() * 3 / 4); // only cuts of trailing padding may pass

    Platform::LogCapture log;
    EXPECT_THROW(VFileIndex::Load(std::vector<std::uint8_t>{}, kRoot), Vorex::VorexException);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error,
                        detail::FormatText(VFileIndex::kCorruptIndex, {VFileIndex::kIndexFileName, "0"})));

    for (std::size_t i = 0; i < good.size(); ++i) {
        for (std::uint8_t value : {std::uint8_t{0xFF}, std::uint8_t{0x7F}}) {
            std::vector<std::uint8_t> bad = good;
            bad[i] = value;
            tryLoad(bad);
        }
    }
}

// The layout is standard FlatBuffers: an index that flatc writes from JSON with this schema loads the same.
TEST(VFileIndex, ReadsAnIndexThatFlatcWroteFromJson) {
    Vorex::Testing::TempFolder dir;
    const std::string schema = Vorex::Testing::SourceFile("framework/core/filesystem/VFileIndex.fbs").string();
    {
        std::ofstream json(dir / "index.json");
        json << R"({ "entrys": [
            { "contentFile": "_vfileContent0",
              "entrys": [ { "path": "Bundles/ui.bundle", "offset": 4294967296, "length": 4000000000 },
                          { "path": "ToLua/empty.lua" } ] },
            { "entrys": [ { "path": "Vorex/x.bytes", "offset": 3, "length": 9 } ] } ],
          "fileEntryCount": 3 })";
    }
    std::string command = "cd '" + dir.Path() + "' && flatc -b '" + schema + "' index.json 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    VFileIndex index = VFileIndex::Load(Platform::FileSystem::ReadAllBytes(dir / "index.bin"), kRoot);

    ASSERT_EQ(index.ContentFileCount(), 2u);
    EXPECT_EQ(index.ContentEntryName(0), std::string(VFileFormat::kArchiveAssetsPrefix) + "_vfileContent0");
    EXPECT_EQ(index.ContentEntryName(1), VFileFormat::kArchiveAssetsPrefix);
    VFileEntry e;
    ASSERT_TRUE(index.TryGetEntry("Bundles/ui.bundle", e));
    EXPECT_EQ(e, VFileEntry(0, 4294967296ull, 4000000000u));
    ASSERT_TRUE(index.TryGetEntry("ToLua/empty.lua", e));
    EXPECT_EQ(e, VFileEntry(0, 0, 0));
    ASSERT_TRUE(index.TryGetEntry("Vorex/x.bytes", e));
    EXPECT_EQ(e, VFileEntry(1, 3, 9));
}
