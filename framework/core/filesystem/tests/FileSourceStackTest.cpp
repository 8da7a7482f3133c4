#include "framework/core/filesystem/FileSourceStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include "framework/core/filesystem/tests/FileSystemFixture.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/io/MemoryStream.h"

using namespace Vorex::Core::FileSystem;
using Platform::FileAccess;
using Platform::FileMode;
using Vorex::Testing::ToBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A source that holds its files in memory, standing in for a patch layer or a chunk file. Its real paths and
// locations are "mem://<name>/<path>". A path listed as unreadable exists but cannot be opened or read, as a
// built-in packed file whose content file is refused. onAsk runs at the start of each OpenRead.
class MemorySource final : public FileSource {
public:
    MemorySource(std::string name, std::map<std::string, std::string> files) : m_name(std::move(name)) {
        for (auto& [path, text] : files)
            m_files.emplace(path, ToBytes(text));
    }

    std::vector<std::string> unreadable;
    std::function<void()> onAsk;

    bool ExistsFile(std::string_view path) const override { return m_files.contains(Key(path)); }
    bool ExistsDirectory(std::string_view path) const override {
        const std::string prefix = Key(path) + "/";
        return std::any_of(m_files.begin(), m_files.end(), [&](const auto& f) { return f.first.starts_with(prefix); });
    }
    std::unique_ptr<Platform::Stream> OpenRead(std::string_view path) const override {
        if (onAsk)
            onAsk();
        const auto bytes = ReadAllBytes(path);
        return bytes ? std::make_unique<Platform::MemoryStream>(*bytes, false) : nullptr;
    }
    std::optional<Bytes> ReadAllBytes(std::string_view path) const override {
        const auto it = m_files.find(Key(path));
        if (it == m_files.end() || std::find(unreadable.begin(), unreadable.end(), it->first) != unreadable.end())
            return std::nullopt;
        return it->second;
    }
    std::optional<std::int64_t> GetFileSize(std::string_view path) const override {
        const auto it = m_files.find(Key(path));
        return it == m_files.end() ? std::nullopt : std::optional<std::int64_t>(it->second.size());
    }
    std::optional<std::string> GetRealPath(std::string_view path) const override {
        return ExistsFile(path) ? std::optional<std::string>(RealPath(path)) : std::nullopt;
    }
    std::optional<Location> Locate(std::string_view path) const override {
        return ExistsFile(path) ? std::optional<Location>(Location{RealPath(path), 0}) : std::nullopt;
    }

    std::string RealPath(std::string_view path) const { return "mem://" + m_name + "/" + Key(path); }

private:
    static std::string Key(std::string_view path) { return Vorex::Framework::PathUtil::FormatPathSeparator(path); }

    std::string m_name;
    std::map<std::string, Bytes> m_files;
};

std::shared_ptr<MemorySource> Memory(std::string name, std::map<std::string, std::string> files) {
    return std::make_shared<MemorySource>(std::move(name), std::move(files));
}

std::string Text(const std::optional<Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

} // namespace

// Higher priority first; of equal priorities the later mount first; a source is mounted once; a lookup takes the
// first answer and an existence check any.
TEST(FileSourceStack, AsksByPriorityThenLatestMountFirst) {
    FileSourceStack stack;
    auto a = Memory("a", {{"shared", "a"}, {"only/a", "a"}});
    auto b = Memory("b", {{"shared", "b"}});
    auto c = Memory("c", {{"shared", "c"}});
    auto d = Memory("d", {{"shared", "d"}});
    EXPECT_TRUE(stack.Mount(a, 0));
    EXPECT_TRUE(stack.Mount(b, 10));
    EXPECT_TRUE(stack.Mount(c, 0));
    EXPECT_TRUE(stack.Mount(d, 10));
    const std::vector<std::shared_ptr<const FileSource>> order{d, b, c, a};
    EXPECT_EQ(stack.Sources(), order);

    EXPECT_FALSE(stack.Mount(b, 99));
    EXPECT_FALSE(stack.Mount(nullptr, 0));
    EXPECT_FALSE(stack.Mount(std::shared_ptr<const FileSource>(std::shared_ptr<void>(), &stack), 0));
    EXPECT_EQ(stack.Sources(), order);

    EXPECT_EQ(Text(stack.ReadAllBytes("shared")), "d");
    EXPECT_EQ(stack.GetRealPath("shared"), d->RealPath("shared"));
    EXPECT_EQ(Text(stack.ReadAllBytes("only\\a")), "a");
    EXPECT_EQ(stack.Locate("only/a"), (FileSource::Location{a->RealPath("only/a"), 0}));
    EXPECT_TRUE(stack.ExistsDirectory("only"));
    EXPECT_FALSE(stack.ExistsFile("none"));
    EXPECT_EQ(stack.OpenRead("none"), nullptr);

    EXPECT_TRUE(stack.Unmount(*d));
    EXPECT_FALSE(stack.Unmount(*d));
    EXPECT_EQ(Text(stack.ReadAllBytes("shared")), "b");
    EXPECT_TRUE(stack.Unmount(*b));
    EXPECT_EQ(Text(stack.ReadAllBytes("shared")), "c");
    stack.Clear();
    EXPECT_TRUE(stack.Sources().empty());
    EXPECT_FALSE(stack.ExistsFile("shared"));
}

// A source that holds a file it cannot read is passed over by reads; existence and size still come from it.
TEST(FileSourceStack, ReadsPassOverASourceThatCannotReadItsFile) {
    FileSourceStack stack;
    auto upper = Memory("upper", {{"f", "refused"}});
    upper->unreadable = {"f"};
    stack.Mount(upper, 1);
    stack.Mount(Memory("lower", {{"f", "lower"}}), 0);
    EXPECT_EQ(Text(stack.ReadAllBytes("f")), "lower");
    auto stream = stack.OpenRead("f");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Length(), 5);
    EXPECT_EQ(stack.GetFileSize("f"), 7);
}

// A lookup under way keeps the sources it started with, also when they are unmounted (and released) meanwhile.
TEST(FileSourceStack, UnmountDuringALookupFinishesWithTheSourcesItStartedWith) {
    FileSourceStack stack;
    auto upper = Memory("upper", {});
    auto lower = Memory("lower", {{"f", "lower"}});
    stack.Mount(upper, 1);
    stack.Mount(lower, 0);
    MemorySource* lowerRaw = lower.get();
    lower.reset(); // the stack holds the only reference
    upper->onAsk = [&] {
        stack.Unmount(*upper);
        stack.Unmount(*lowerRaw);
    };
    auto stream = stack.OpenRead("f");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Length(), 5);
    EXPECT_TRUE(stack.Sources().empty());
    EXPECT_EQ(stack.OpenRead("f"), nullptr);
}

TEST(FileSourceStack, MountsWhileOtherThreadsRead) {
    FileSourceStack stack;
    stack.Mount(Memory("low", {{"f", "low"}}), 0);
    auto high = Memory("high", {{"f", "high"}});
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                const std::string text = Text(stack.ReadAllBytes("f"));
                if (text != "low" && text != "high")
                    ++wrong;
                ++reads;
            }
        });
    for (int i = 0; i < 500 || reads < 1000; ++i) {
        stack.Mount(high, 1);
        stack.Unmount(*high);
    }
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

using FileSourceStackMountTest = Vorex::Testing::FileSystemFixture;

// A patch layer is one source and one mount: every read of VFileSystem sees it below the writable copies and
// above the built-in package, and unmounting it brings the built-in file back.
TEST_F(FileSourceStackMountTest, AMountedLayerIsSeenByEveryVFileSystemRead) {
    PackageDescription d;
    d.files.push_back({"VorexSetting/a.json", ToBytes("built")});
    BuildPackage(d);
    InitPackages();
    auto patch = Memory("patch", {{"VorexSetting/a.json", "patched"}, {"Patch/only.txt", "new"}});
    ASSERT_TRUE(VFileSystem::Sources().Mount(
        patch, (FileSourceStack::kWritablePackagePriority + FileSourceStack::kBuiltinPackagePriority) / 2));

    EXPECT_EQ(VFileSystem::ReadAllText("VorexSetting/a.json"), "patched");
    EXPECT_EQ(VFileSystem::ReadAllBytes("VorexSetting\\a.json"), ToBytes("patched"));
    EXPECT_EQ(VFileSystem::ReadAllLines("Patch/only.txt", Vorex::Core::TextEncoding::UTF8),
              std::vector<std::string>{"new"});
    EXPECT_EQ(VFileSystem::OpenFile("Patch/only.txt", FileMode::Open, FileAccess::Read)->Length(), 3);
    EXPECT_EQ(VFileSystem::GetRealPath("VorexSetting/a.json"), patch->RealPath("VorexSetting/a.json"));
    EXPECT_TRUE(VFileSystem::ExistsDirectory("Patch"));

    VFileSystem::WriteAllText("VorexSetting/a.json", "writable");
    EXPECT_EQ(VFileSystem::ReadAllText("VorexSetting/a.json"), "writable");
    VFileSystem::DeleteFile("VorexSetting/a.json");
    EXPECT_EQ(VFileSystem::ReadAllText("VorexSetting/a.json"), "patched");

    ASSERT_TRUE(VFileSystem::Sources().Unmount(*patch));
    EXPECT_EQ(VFileSystem::ReadAllText("VorexSetting/a.json"), "built");
    EXPECT_FALSE(VFileSystem::ExistsFile("Patch/only.txt"));
    EXPECT_EQ(VFileSystem::GetRealPath("Patch/only.txt"), Outer("Patch/only.txt"));
}
