// The contract every file source keeps, run against each kind: the writable package, the built-in package in
// each of its storage forms (each in the layout of a real install), and the whole stack that VFileSystem
// reads through. One row per kind, so a source that answers differently shows up as one failing row.
#include "framework/core/filesystem/FileSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/filesystem/FileSourceStack.h"
#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/filesystem/InnerPackageSource.h"
#include "framework/core/filesystem/OuterPackageSource.h"
#include "framework/core/filesystem/tests/FileSystemFixture.h"
#include "framework/core/filesystem/tests/InnerPackageFixture.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/testing/Streams.h"

namespace fs = std::filesystem;
using namespace Vorex::Core::FileSystem;
using namespace Vorex::Tools::ContentBuilder;
using Platform::FileAccess;
using Platform::FileMode;
using Platform::LogCapture;
using Vorex::Core::TextEncoding;
using Vorex::Testing::RandomBytes;
using Vorex::Testing::ReadFile;
using Vorex::Testing::ReadToEnd;
using Vorex::Testing::ToBytes;
using Vorex::Testing::WriteFile;

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kFolder = "VorexSetting/Form";
const std::string kTextPath = "VorexSetting/Form/file.txt";
const std::string kText = "line1\r\nline2\n";
const std::string kStaleText = "stale built-in copy";

struct ContractFile {
    std::string path;
    Bytes bytes;
};

// What every source holds: a text file in a folder, a file larger than any read buffer, an empty file.
const std::vector<ContractFile>& ContractFiles() {
    static const std::vector<ContractFile> files{
        {kTextPath, ToBytes(kText)}, {"Bundles/large.bin", RandomBytes(70000, 7)}, {"Bundles/empty.bin", {}}};
    return files;
}

std::string Backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// `size` bytes at `at`: a built-in path names an entry of the built-in package, any other a real file.
Bytes BytesAt(const FileSource::Location& at, std::size_t size) {
    std::optional<Bytes> holder;
    if (InnerPackage::IsInnerPath(at.filePath))
        holder = InnerPackage::ReadAllBytes(at.filePath.substr(InnerPackage::InnerRoot().size()));
    else
        holder = Platform::FileSystem::ReadAllBytes(at.filePath);
    if (!holder || at.offset > holder->size() || size > holder->size() - at.offset) {
        ADD_FAILURE() << at.filePath << " holds no " << size << " bytes at " << at.offset;
        return {};
    }
    const auto begin = holder->begin() + static_cast<std::ptrdiff_t>(at.offset);
    return Bytes(begin, begin + static_cast<std::ptrdiff_t>(size));
}

} // namespace

// The rows live in a named namespace: GoogleTest prints "TypeParam = FileSourceRows::<row>" and ctest names
// each test after its row.
namespace FileSourceRows {

// Where a row keeps a contract file.
enum class Home { Writable, Builtin, WritableOverStaleBuiltin };

// How the built-in package of a row stores its files.
struct BuiltinLayout {
    bool packed = false;
    bool deflate = true;
    bool aab = false;
    bool obb = false;
};

struct BuiltinRow {
    static Home HomeOf(const std::string&) { return Home::Builtin; }
    static std::shared_ptr<const FileSource> Source() { return std::make_shared<InnerPackageSource>(); }
};

struct BuiltinLooseDeflated : BuiltinRow {
    static constexpr BuiltinLayout kLayout{.packed = false, .deflate = true};
};
struct BuiltinLooseStored : BuiltinRow {
    static constexpr BuiltinLayout kLayout{.packed = false, .deflate = false};
};
struct BuiltinPackedStored : BuiltinRow {
    static constexpr BuiltinLayout kLayout{.packed = true, .deflate = false};
};
struct BuiltinPackedDeflated : BuiltinRow {
    static constexpr BuiltinLayout kLayout{.packed = true, .deflate = true};
};
struct BuiltinSplitArchive : BuiltinRow {
    static constexpr BuiltinLayout kLayout{.packed = false, .deflate = true, .aab = true};
};
struct BuiltinPatchExpansion : BuiltinRow {
    static constexpr BuiltinLayout kLayout{.packed = true, .deflate = false, .obb = true};
};

struct WritableFolder {
    static constexpr BuiltinLayout kLayout{};
    static Home HomeOf(const std::string&) { return Home::Writable; }
    static std::shared_ptr<const FileSource> Source() { return std::make_shared<OuterPackageSource>(); }
};

// VFileSystem's own stack: the text's writable copy over a stale built-in one, the large file packed in the
// built-in package, the empty file in the writable package only.
struct WholeStack {
    static constexpr BuiltinLayout kLayout{.packed = true, .deflate = false};
    static Home HomeOf(const std::string& path) {
        if (path == kTextPath)
            return Home::WritableOverStaleBuiltin;
        return path == "Bundles/large.bin" ? Home::Builtin : Home::Writable;
    }
    static std::shared_ptr<const FileSource> Source() {
        return std::shared_ptr<const FileSource>(std::shared_ptr<const FileSource>(), &VFileSystem::Sources());
    }
};

template <class Row> class FileSourceContract : public Vorex::Testing::FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        const BuiltinLayout layout = Row::kLayout;
        const std::string folder = m_dir / "install";
        const ArchivePart part = layout.aab ? ArchivePart::Split : ArchivePart::Base;
        PackageDescription d;
        PackageOptions o;
        o.basePath = folder + (layout.obb ? "/main.3.com.vorex.client.obb" : "/base.apk");
        if (layout.aab)
            o.splitPath = folder + "/" + InnerPackage::kSplitApkName;
        if (layout.obb)
            o.patchExpansionPath = folder + "/patch.3.com.vorex.client.obb";
        if (layout.packed)
            d.contentFiles = {{"", layout.deflate, part}};
        bool builtinFolder = false;
        for (const ContractFile& file : ContractFiles()) {
            const Home home = Row::HomeOf(file.path);
            if (home != Home::Builtin)
                WriteFile(Outer(file.path), std::string(file.bytes.begin(), file.bytes.end()));
            if (home == Home::Writable)
                continue;
            const Bytes builtin = home == Home::Builtin ? file.bytes : ToBytes(kStaleText);
            d.files.push_back({file.path, builtin, layout.packed, 0, layout.deflate, part});
            builtinFolder = builtinFolder || (home == Home::Builtin && file.path.starts_with(kFolder + "/"));
        }
        // The folder as an archive entry of its own, as some packaging tools write folders.
        if (builtinFolder)
            d.rawEntries.push_back({"assets/" + kFolder + "/", {}, true, part, true});
        fs::create_directories(folder);
        BuildPackage(d, o);
        InitPackages({layout.aab, {}});
        m_source = Row::Source();
    }

    const FileSource& Source() const { return *m_source; }

    std::string ExpectedRealPath(const std::string& path) const {
        return Row::HomeOf(path) == Home::Builtin ? InnerPackage::GetFullPath(path) : Outer(path);
    }

    // What the built-in package alone holds of `file`.
    static std::optional<Bytes> BuiltinBytes(const ContractFile& file) {
        switch (Row::HomeOf(file.path)) {
        case Home::Builtin:
            return file.bytes;
        case Home::WritableOverStaleBuiltin:
            return ToBytes(kStaleText);
        case Home::Writable:
            break;
        }
        return std::nullopt;
    }

private:
    std::shared_ptr<const FileSource> m_source;
};

using Rows = ::testing::Types<BuiltinLooseDeflated, BuiltinLooseStored, BuiltinPackedStored, BuiltinPackedDeflated,
                              BuiltinSplitArchive, BuiltinPatchExpansion, WritableFolder, WholeStack>;

} // namespace FileSourceRows

using FileSourceRows::FileSourceContract;
TYPED_TEST_SUITE(FileSourceContract, FileSourceRows::Rows);

TYPED_TEST(FileSourceContract, HoldsEachFileByEitherSeparator) {
    const FileSource& source = this->Source();
    for (const ContractFile& file : ContractFiles()) {
        for (const std::string& path : {file.path, Backslashed(file.path)}) {
            EXPECT_TRUE(source.ExistsFile(path)) << path;
            EXPECT_EQ(source.GetFileSize(path), static_cast<std::int64_t>(file.bytes.size())) << path;
            EXPECT_EQ(source.ReadAllBytes(path), file.bytes) << path;
            EXPECT_EQ(source.GetRealPath(path), this->ExpectedRealPath(file.path)) << path;
        }
    }
}

TYPED_TEST(FileSourceContract, StreamAndLocationAgreeWithTheBytesRead) {
    const FileSource& source = this->Source();
    for (const ContractFile& file : ContractFiles()) {
        for (const std::string& path : {file.path, Backslashed(file.path)}) {
            auto stream = source.OpenRead(path);
            ASSERT_NE(stream, nullptr) << path;
            EXPECT_EQ(ReadToEnd(*stream), file.bytes) << path;
            const auto location = source.Locate(path);
            ASSERT_TRUE(location.has_value()) << path;
            EXPECT_EQ(BytesAt(*location, file.bytes.size()), file.bytes) << path << " at " << location->filePath;
        }
    }
}

TYPED_TEST(FileSourceContract, MissingPathGivesNothing) {
    const FileSource& source = this->Source();
    LogCapture log; // the built-in package logs its misses
    for (const std::string path : {"Bundles/none.bin", "Bundles\\none.bin", "VorexSetting/Form/none/"}) {
        EXPECT_FALSE(source.ExistsFile(path)) << path;
        EXPECT_FALSE(source.ExistsDirectory(path)) << path;
        EXPECT_EQ(source.OpenRead(path), nullptr) << path;
        EXPECT_EQ(source.ReadAllBytes(path), std::nullopt) << path;
        EXPECT_EQ(source.GetFileSize(path), std::nullopt) << path;
        EXPECT_EQ(source.GetRealPath(path), std::nullopt) << path;
        EXPECT_EQ(source.Locate(path), std::nullopt) << path;
    }
}

TYPED_TEST(FileSourceContract, AFolderIsADirectoryAndNoFile) {
    const FileSource& source = this->Source();
    LogCapture log;
    for (const std::string& path : {kFolder, kFolder + "/", Backslashed(kFolder)}) {
        EXPECT_TRUE(source.ExistsDirectory(path)) << path;
        EXPECT_FALSE(source.ExistsFile(path)) << path;
        EXPECT_EQ(source.OpenRead(path), nullptr) << path;
        EXPECT_EQ(source.ReadAllBytes(path), std::nullopt) << path;
        EXPECT_EQ(source.GetFileSize(path), std::nullopt) << path;
        EXPECT_EQ(source.GetRealPath(path), std::nullopt) << path;
        EXPECT_EQ(source.Locate(path), std::nullopt) << path;
    }
    // A prefix of a folder's name is no folder.
    EXPECT_FALSE(source.ExistsDirectory("VorexSetting/For"));
}

// VFileSystem reads what the row's source holds; a writable copy written through it comes first and leaves the
// built-in package untouched; once the copy is deleted, the built-in file (if any) is read again.
TYPED_TEST(FileSourceContract, VFileSystemReadsItUntilAWritableCopyShadowsIt) {
    const ContractFile& text = ContractFiles()[0];
    const std::string& path = text.path;
    for (const std::string& p : {path, Backslashed(path)}) {
        EXPECT_TRUE(VFileSystem::ExistsFile(p)) << p;
        EXPECT_TRUE(VFileSystem::Exists(p)) << p;
        EXPECT_EQ(VFileSystem::GetRealPath(p), this->ExpectedRealPath(path)) << p;
        EXPECT_EQ(VFileSystem::ReadAllBytes(p), ToBytes(kText)) << p;
        EXPECT_EQ(VFileSystem::ReadAllText(p), kText) << p;
        EXPECT_EQ(VFileSystem::ReadAllLines(p, TextEncoding::UTF8), (std::vector<std::string>{"line1", "line2"})) << p;
        auto stream = VFileSystem::OpenFile(p, FileMode::Open, FileAccess::Read);
        ASSERT_NE(stream, nullptr) << p;
        EXPECT_EQ(ReadToEnd(*stream), ToBytes(kText)) << p;
    }
    const std::optional<Bytes> builtin = this->BuiltinBytes(text);
    {
        LogCapture log;
        EXPECT_EQ(InnerPackage::ReadAllBytes(path), builtin);
    }

    VFileSystem::WriteAllText(Backslashed(path), "writable\nsecond");
    EXPECT_EQ(ReadFile(this->Outer(path)), "writable\nsecond");
    EXPECT_EQ(VFileSystem::GetRealPath(path), this->Outer(path));
    EXPECT_EQ(VFileSystem::ReadAllText(path), "writable\nsecond");
    EXPECT_EQ(VFileSystem::ReadAllBytes(path), ToBytes("writable\nsecond"));
    EXPECT_EQ(VFileSystem::ReadAllLines(path, TextEncoding::UTF8), (std::vector<std::string>{"writable", "second"}));
    auto stream = VFileSystem::OpenFile(path, FileMode::Open, FileAccess::Read);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadToEnd(*stream), ToBytes("writable\nsecond"));
    stream.reset();
    {
        LogCapture log;
        EXPECT_EQ(InnerPackage::ReadAllBytes(path), builtin);
    }

    VFileSystem::DeleteFile(path);
    EXPECT_FALSE(fs::exists(this->Outer(path)));
    LogCapture log;
    if (builtin)
        EXPECT_EQ(VFileSystem::ReadAllText(path), std::string(builtin->begin(), builtin->end()));
    else
        EXPECT_THROW(VFileSystem::ReadAllText(path), Platform::FileNotFoundException);
}
