// The extractor binding over the real native library, on archives written by independent tools.
#include "framework/core/archive/VorexArchiveUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "framework/core/archive/tests/ArchiveTestSupport.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/PrivateMount.h"
#include "platform/testing/TempFolder.h"

using namespace Vorex::Core;
using namespace Vorex::Testing;
using Error = VorexArchiveUtil::ErrorType;

namespace {

// Part of the library's temporary file names; the tests search the output folder for it to show
// that none is left behind.
constexpr const char* kTempMark = ".~vxa";

std::int32_t Bits(Error e) {
    return static_cast<std::int32_t>(e);
}

// A job over `archive` into `out`, deleted at the end of the scope.
class Job {
public:
    Job(const std::string& archive, const std::string& out, const std::string& password = "")
        : id(VorexArchiveUtil::GenerateExtractHelper(archive)) {
        VorexArchiveUtil::SetOutputPath(id, out);
        if (!password.empty())
            VorexArchiveUtil::SetPassword(id, password);
    }
    // Runs also when a failed ASSERT leaves the test early, so the job and its callbacks do not
    // outlast the test.
    ~Job() { VorexArchiveUtil::DeleteVorexArchiveExtractHelper(id); }
    // Returns the raw bits, which may hold several errors at once; tests that want one value pass
    // them through TopPriorityOf.
    std::int32_t Extract() {
        VorexArchiveUtil::VorexArchiveExtract(id);
        return VorexArchiveUtil::VorexArchiveGetError(id);
    }
    const std::int32_t id;
};

// Every file under `out` is complete: equal to its source, and no temporary file is left.
void ExpectOnlyCompleteFiles(const std::string& out, const std::map<std::string, std::string>& source) {
    // A job can fail before it creates the folder, and listing a missing folder would raise.
    if (!fs::exists(out))
        return;
    for (const auto& [rel, bytes] : TreeOf(out)) {
        auto it = source.find(rel);
        // ASSERT returns from this helper at once, so the iterator is not dereferenced on the next
        // line when it is end().
        ASSERT_NE(it, source.end()) << "unexpected file " << rel;
        EXPECT_EQ(bytes, it->second) << "half-written file " << rel;
    }
    EXPECT_TRUE(FilesContaining(out, kTempMark).empty());
}

TEST(VorexArchiveUtilTopPriority, HighestKnownBitWins) {
    // The combined values each set two bits, and the higher one must win: 40 is 8 + 32, 3 is 1 +
    // 2, 6 is 2 + 4 and 24 is 8 + 16. 64 lies outside the enum and counts as no error.
    const std::pair<std::int32_t, Error> cases[] = {
        {0, Error::None},
        {1, Error::IOException},
        {40, Error::RenameFinalFile}, // WrongArchiveFile | RenameFinalFile
        {3, Error::HardDiskFull},     // IOException | HardDiskFull
        {6, Error::ArchiveNotExist},  // HardDiskFull | ArchiveNotExist
        {24, Error::RemoveOldFile},   // WrongArchiveFile | RemoveOldFile
        {64, Error::None},            // no known bit
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(VorexArchiveUtil::TopPriorityOf(value), expected) << value;
}

// Archives made by the independent tools all unpack to the source tree, with sizes and progress that add up.
struct ToolCase {
    const char* name;
    const char* tool;
    const char* command; // {src} the tree, {arc} the archive path
    // For the one-file streams the expected output is this name without its last suffix: x.txt.gz
    // gives x.txt.
    const char* archive;
    const char* password;
    const char* singleFile; // a one-file stream: the source file it compresses, written under its own name
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the bytes of the struct.
void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.name;
}

const ToolCase kToolCases[] = {
    {"ZipDeflate", "zip", "cd {src} && zip -qr {arc} .", "a.zip", "", nullptr},
    {"ZipStored", "zip", "cd {src} && zip -qr0 {arc} .", "a.zip", "", nullptr},
    {"ZipClassicPassword", "zip", "cd {src} && zip -qr -P s3cret {arc} .", "a.zip", "s3cret", nullptr},
    {"ZipAes256", "7z", "cd {src} && 7z a -tzip -mem=AES256 -ps3cret {arc} .", "a.zip", "s3cret", nullptr},
    {"Tar", "tar", "tar -cf {arc} -C {src} .", "a.tar", "", nullptr},
    {"TarGzip", "tar", "tar -czf {arc} -C {src} .", "a.tar.gz", "", nullptr},
    {"TarZstd", "zstd", "tar -cf - -C {src} . | zstd -q -o {arc}", "a.tar.zst", "", nullptr},
    {"GzipOneFile", "gzip", "gzip -c {src}/sub/x.txt > {arc}", "x.txt.gz", "", "sub/x.txt"},
    {"ZstdOneFile", "zstd", "zstd -q {src}/sub/deeper/noise.bin -o {arc}", "noise.bin.zst", "", "sub/deeper/noise.bin"},
};

class VorexArchiveUtilTools : public ::testing::TestWithParam<ToolCase> {};

// Replaces each token wherever it occurs: tar -cf {arc} -C {src} . becomes tar -cf /t/a.tar -C
// /t/src . for a tree in /t. The search restarts at the front after a replacement, so a value must
// not contain its own token or the loop would not end.
std::string Fill(std::string text, const std::string& src, const std::string& arc) {
    for (auto [token, value] : {std::pair<std::string, std::string>{"{src}", src}, {"{arc}", arc}})
        for (std::size_t at; (at = text.find(token)) != std::string::npos;)
            text.replace(at, token.size(), value);
    return text;
}

TEST_P(VorexArchiveUtilTools, UnpacksTheSourceTree) {
    const ToolCase& c = GetParam();
    if (!HaveTool(c.tool))
        GTEST_SKIP() << c.tool << " is not installed";
    TempFolder temp;
    const auto tree = SampleTree();
    WriteTree(temp / "src", tree);
    const std::string arc = temp / c.archive;
    ASSERT_TRUE(Shell(Fill(c.command, temp / "src", arc))) << c.command;

    std::map<std::string, std::string> expected = tree;
    // For GzipOneFile this leaves one entry, x.txt with 20000 bytes, and the folder part sub/ is
    // gone.
    if (c.singleFile)
        expected = {{fs::path(c.singleFile).filename().string(), tree.at(c.singleFile)}};

    Job job(arc, temp / "out", c.password);
    EXPECT_EQ(VorexArchiveUtil::VorexArchiveGetAllFileSize(job.id), TreeSize(expected));
    EXPECT_EQ(job.Extract(), 0);
    EXPECT_EQ(TreeOf(temp / "out"), expected);
    EXPECT_EQ(VorexArchiveUtil::VorexArchiveGetCurExtractSize(job.id), TreeSize(expected));
    EXPECT_TRUE(FilesContaining(temp / "out", kTempMark).empty());
}

// The lambda names each test after its case, for example
// Formats/VorexArchiveUtilTools.UnpacksTheSourceTree/ZipStored. GoogleTest accepts only letters,
// digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Formats, VorexArchiveUtilTools, ::testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Callbacks: finish on a library thread after the last byte, paths rewritten once per file, first file first.
TEST(VorexArchiveUtil, CallbacksRunOnLibraryThreadsAndRewritePaths) {
    TempFolder temp;
    const auto tree = SampleTree();
    WriteTree(temp / "src", tree);
    const std::string arc = temp / "a.zip";
    ASSERT_TRUE(Shell("cd " + temp / "src" + " && zip -qr " + arc + " ."));

    Job job(arc, temp / "out");
    const std::string out = temp / "out";
    // Guards seen, because the path function may run on several library threads at once.
    std::mutex mutex;
    std::vector<std::string> seen; // under mutex
    // Written by the finish callback and read only after the worker is joined; VorexArchiveExtract
    // returns after that callback has ended, so no lock is needed.
    std::thread::id finishThread;
    std::int64_t sizeAtFinish = -1;
    VorexArchiveUtil::SetFirstUnzipFileName(job.id, "sub/deeper/noise.bin");
    // Moves one file and keeps the others: the empty string leaves a path as it is. The function
    // receives the full output path, not the entry name, hence the comparison with out in front.
    VorexArchiveUtil::SetModifyFileUnzipPathFunc(job.id, [&](const std::string& path) {
        std::lock_guard lock(mutex);
        seen.push_back(path);
        if (path == out + "/top.txt")
            return out + "/moved/top.txt";
        return std::string();
    });
    VorexArchiveUtil::SetFinishCallback(job.id, [&] {
        finishThread = std::this_thread::get_id();
        sizeAtFinish = VorexArchiveUtil::VorexArchiveGetCurExtractSize(job.id);
    });

    // Extract on a worker, as the update does, and poll progress from here meanwhile.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        VorexArchiveUtil::VorexArchiveExtract(job.id);
        done = true;
    });
    std::int64_t last = 0;
    while (!done) {
        const std::int64_t now = VorexArchiveUtil::VorexArchiveGetCurExtractSize(job.id);
        // Progress may stand still between two polls but must not go back.
        EXPECT_GE(now, last);
        last = now;
        std::this_thread::yield();
    }
    worker.join();

    EXPECT_EQ(VorexArchiveUtil::VorexArchiveGetError(job.id), 0);
    // finishThread starts as the default id, which belongs to no running thread, so any other
    // value shows that the callback ran.
    EXPECT_NE(finishThread, std::thread::id{});
    EXPECT_NE(finishThread, worker.get_id());
    EXPECT_EQ(sizeAtFinish, TreeSize(tree));
    // Five files give five calls; the folder entries that zip -r also stores must not reach the
    // path function. The set built below has the same size only if no path came twice.
    ASSERT_EQ(seen.size(), tree.size());
    EXPECT_EQ(seen.front(), out + "/sub/deeper/noise.bin");
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), tree.size());
    auto expected = tree;
    expected["moved/top.txt"] = expected.at("top.txt");
    expected.erase("top.txt");
    EXPECT_EQ(TreeOf(out), expected);
}

TEST(VorexArchiveUtil, CallbackMapsRefuseDuplicatesAndForgetDeletedJobs) {
    TempFolder temp;
    // The archive does not exist, yet a job id is handed out; the error appears only when the job
    // runs.
    const std::int32_t id = VorexArchiveUtil::GenerateExtractHelper(temp / "none.zip");
    EXPECT_STREQ(VorexArchiveUtil::ArchiveModifyPathDispatcher(id, "/x/y"), ""); // no function: path stays

    int first = 0;
    VorexArchiveUtil::SetFinishCallback(id, [&] { ++first; });
    // Written with try and catch rather than EXPECT_THROW because the message is checked too: for
    // id 5 it is kDuplicateKeyMessage followed by 5.
    try {
        VorexArchiveUtil::SetFinishCallback(id, [] {});
        ADD_FAILURE() << "duplicate accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), VorexArchiveUtil::kDuplicateKeyMessage + std::to_string(id));
    }
    VorexArchiveUtil::SetModifyFileUnzipPathFunc(id, [](const std::string&) { return std::string(); });
    EXPECT_THROW(VorexArchiveUtil::SetModifyFileUnzipPathFunc(id, [](const std::string&) { return std::string(); }),
                 std::invalid_argument);

    VorexArchiveUtil::SetOutputPath(id, temp / "out");
    VorexArchiveUtil::VorexArchiveExtract(id);
    // The count also shows that a failing job still calls its finish callback.
    EXPECT_EQ(first, 1); // the first callback stayed
    EXPECT_EQ(VorexArchiveUtil::GetTopPriorityError(id), Error::ArchiveNotExist);

    VorexArchiveUtil::DeleteVorexArchiveExtractHelper(id);
    // Deleting the job must clear both maps; an entry left behind would keep a callback that
    // refers to this test's locals.
    EXPECT_FALSE(VorexArchiveUtil::HasFinishCallback(id));
    EXPECT_FALSE(VorexArchiveUtil::HasModifyPathFunc(id));
    EXPECT_EQ(VorexArchiveUtil::VorexArchiveGetError(id), Bits(Error::IOException)); // a deleted id is unknown
}

// Jobs are created, configured, extracted and deleted on several threads at once; every finish callback
// reaches its own job exactly once.
TEST(VorexArchiveUtil, JobsOnManyThreadsKeepTheirOwnCallbacks) {
    TempFolder temp;
    WriteTree(temp / "src", {{"a.txt", "alpha"}, {"b/c.txt", std::string(5000, 'c')}});
    const std::string arc = temp / "a.zip";
    ASSERT_TRUE(Shell("cd " + temp / "src" + " && zip -qr " + arc + " ."));

    // 32 jobs in all, up to four at a time, each with its own output folder but reading one shared
    // archive.
    constexpr int kThreads = 4;
    constexpr int kRounds = 8;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const std::string out = temp / ("out" + std::to_string(t) + "_" + std::to_string(round));
                const std::int32_t id = VorexArchiveUtil::GenerateExtractHelper(arc);
                // These counters live for one round and the callbacks hold references to them, so
                // the job is deleted before the round ends.
                std::atomic<int> calls{0};
                std::atomic<int> paths{0};
                VorexArchiveUtil::SetOutputPath(id, out);
                VorexArchiveUtil::SetFinishCallback(id, [&] { ++calls; });
                VorexArchiveUtil::SetModifyFileUnzipPathFunc(id, [&](const std::string&) {
                    ++paths;
                    return std::string();
                });
                VorexArchiveUtil::VorexArchiveExtract(id);
                // One finish call and two path calls, one for each of a.txt and b/c.txt; a call
                // that reached another job would leave a counter wrong.
                const bool ok = calls == 1 && paths == 2 && VorexArchiveUtil::VorexArchiveGetError(id) == 0 &&
                                ReadFile(out + "/b/c.txt") == std::string(5000, 'c');
                VorexArchiveUtil::DeleteVorexArchiveExtractHelper(id);
                if (!ok)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

// Entries that would land outside the output folder end the job with WrongArchiveFile; nothing is written
// outside and what came before stays.
struct EscapeCase {
    const char* name;
    int format;
    RawEntry evil;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

// With the output folder at a/b/out, ../evil.txt and ok/../../evil.txt both lead to a/b/evil.txt,
// while a link target of ../../evil.txt leads to a/evil.txt. The test looks in both places.
const EscapeCase kEscapeCases[] = {
    {"ZipDotDot", ARCHIVE_FORMAT_ZIP, {"../evil.txt", "x", "", ""}},
    {"ZipNestedDotDot", ARCHIVE_FORMAT_ZIP, {"ok/../../evil.txt", "x", "", ""}},
    {"ZipAbsolute", ARCHIVE_FORMAT_ZIP, {"/tmp/vorex-archive-test-evil.txt", "x", "", ""}},
    {"TarDotDot", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, {"../evil.txt", "x", "", ""}},
    {"TarSymlinkUp", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, {"evil.txt", "", "../../evil.txt", ""}},
    {"TarSymlinkAbsolute", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, {"evil.txt", "", "/etc/passwd", ""}},
    {"ZipSymlinkUp", ARCHIVE_FORMAT_ZIP, {"evil.txt", "", "../evil.txt", ""}},
    {"TarHardlinkUp", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, {"evil.txt", "", "", "../../evil.txt"}},
};

class VorexArchiveUtilEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(VorexArchiveUtilEscape, IsRefused) {
    const EscapeCase& c = GetParam();
    TempFolder temp;
    const std::string arc = temp / "evil.archive";
    // A link entry is followed by a file written through it, the way such archives attack.
    std::vector<RawEntry> entries = {{"good.txt", "good", "", ""}, c.evil, {"evil.txt/inner.txt", "x", "", ""}};
    WriteRawArchive(arc, c.format, entries);
    // Two folders deep, so that one or two steps up stay inside the temporary folder and can be
    // checked there.
    const std::string out = temp / "a/b/out";

    Job job(arc, out);
    EXPECT_EQ(job.Extract() & Bits(Error::WrongArchiveFile), Bits(Error::WrongArchiveFile));
    EXPECT_EQ(ReadFile(out + "/good.txt"), "good");
    // Nothing after the refused entry is written, in a zip too (its names are all checked before any is written).
    EXPECT_FALSE(fs::exists(out + "/evil.txt"));
    // fs::exists follows links and says false for a dangling one, so the link itself needs its own
    // test.
    EXPECT_FALSE(fs::is_symlink(out + "/evil.txt"));
    EXPECT_FALSE(fs::exists(temp / "a/b/evil.txt"));
    EXPECT_FALSE(fs::exists(temp / "a/evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/vorex-archive-test-evil.txt"));
    // Searches the whole temporary folder, not just out, since a stray file could lie outside it.
    EXPECT_TRUE(FilesContaining(temp.Path(), kTempMark).empty());
}

INSTANTIATE_TEST_SUITE_P(Entries, VorexArchiveUtilEscape, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VorexArchiveUtil, LinksPointingDownwardsAreExtracted) {
    TempFolder temp;
    const std::string arc = temp / "links.tar";
    // The real file comes first because a hard link can only be made to a file that exists; the
    // symbolic link stores just its target text.
    WriteRawArchive(
        arc, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
        {{"dir/real.txt", "real", "", ""}, {"soft.txt", "", "dir/real.txt", ""}, {"hard.txt", "", "", "dir/real.txt"}});
    Job job(arc, temp / "out");
    EXPECT_EQ(job.Extract(), 0);
    EXPECT_EQ(fs::read_symlink(temp / "out/soft.txt"), "dir/real.txt");
    EXPECT_EQ(ReadFile(temp / "out/soft.txt"), "real");
    EXPECT_EQ(ReadFile(temp / "out/hard.txt"), "real");
}

// However many threads share a zip, the result is that of writing its entries one after another in archive
// order, as a tar is: the last of several entries under one name wins, a link is in place before the entries
// that pass through it, and an entry under a file written before it fails as it would there. Forty runs of each,
// so that an order left to the threads shows.
struct OrderCase : NamedCase {
    std::vector<RawEntry> entries;
    std::map<std::string, std::string> expected;
    Error error;
    bool linkThere = false; // the output folder holds "dl" -> "sub" before the run
};

// Eight entries under one name, from copy 0 with 6 bytes to copy 7 with 6 + 448 = 454. Only copy 7
// may remain.
std::vector<RawEntry> Duplicates() {
    std::vector<RawEntry> entries;
    for (int copy = 0; copy < 8; ++copy) // sizes differ too, so that no copy finishes with the others
        entries.push_back({"dup.bin", "copy " + std::to_string(copy) + std::string(64 * copy, '.'), "", ""});
    return entries;
}

// Large files written through a link that the output folder already holds, then small ones under the same names
// written directly: the small ones are done first unless the order is kept.
std::string ThroughAndDirectData(const std::string& way, int file) {
    // The way dl gives 256 << 10 = 262144 dots after its label, sub only 10, so sub0 makes 14
    // bytes. The label at the front tells which entry wrote the file.
    return way + std::to_string(file) + std::string(way == "dl" ? 256 << 10 : 10, '.');
}

// dl/g0 to dl/g3 come first, then sub/g0 to sub/g3: eight entries but four files, because dl leads
// to sub. Comparing the names alone would not show the clash.
std::vector<RawEntry> ThroughAndDirect() {
    std::vector<RawEntry> entries;
    for (const char* way : {"dl", "sub"})
        for (int file = 0; file < 4; ++file)
            entries.push_back(
                {std::string(way) + "/g" + std::to_string(file), ThroughAndDirectData(way, file), "", ""});
    return entries;
}

// The direct entries come later in the archive, so their short contents win. dl appears only as a
// link, since TreeOf does not descend into linked folders.
std::map<std::string, std::string> ThroughAndDirectResult() {
    std::map<std::string, std::string> tree = {{"dl", "-> sub"}};
    for (int file = 0; file < 4; ++file)
        tree["sub/g" + std::to_string(file)] = ThroughAndDirectData("sub", file);
    return tree;
}

// The inner braces around the name fill the NamedCase base. In the last row a exists as a file
// when a/b.txt needs it as a folder, so the job reports IOException and the file stays.
const OrderCase kOrderCases[] = {
    {{"LastDuplicateWins"}, Duplicates(), {{"dup.bin", Duplicates().back().data}}, Error::None},
    {{"LinkBeforeEntriesThroughIt"},
     {{"sub/f.txt", "f", "", ""}, {"dl", "", "sub", ""}, {"dl/g.txt", "g", "", ""}},
     {{"sub/f.txt", "f"}, {"sub/g.txt", "g"}, {"dl", "-> sub"}},
     Error::None},
    {{"ThroughALinkAlreadyThere"}, ThroughAndDirect(), ThroughAndDirectResult(), Error::None, true},
    {{"EntryUnderAFileFails"},
     {{"a", "file", "", ""}, {"a/b.txt", "under it", "", ""}},
     {{"a", "file"}},
     Error::IOException},
};

class VorexArchiveUtilOrder : public ::testing::TestWithParam<OrderCase> {};

// The tree with long contents cut short, so that a failure prints readably.
std::map<std::string, std::string> Brief(std::map<std::string, std::string> tree) {
    // Both sides of the comparison are cut the same way. copy 7 becomes its first 16 characters
    // and (454 bytes), which still tells the copies apart by label and length.
    for (auto& [rel, bytes] : tree)
        if (bytes.size() > 40)
            bytes = bytes.substr(0, 16) + "... (" + std::to_string(bytes.size()) + " bytes)";
    return tree;
}

TEST_P(VorexArchiveUtilOrder, FollowsArchiveOrder) {
    const OrderCase& c = GetParam();
    TempFolder temp;
    // The tar run sets the reference order and needs one pass; the zip is repeated because a wrong
    // thread order may show only now and then.
    for (const auto& [format, runs] : {std::pair{ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, 1}, {ARCHIVE_FORMAT_ZIP, 40}}) {
        const std::string arc = temp / (format == ARCHIVE_FORMAT_ZIP ? "order.zip" : "order.tar");
        WriteRawArchive(arc, format, c.entries);
        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE(arc + " run " + std::to_string(run));
            const std::string out = temp / ("out" + std::to_string(format) + "_" + std::to_string(run));
            if (c.linkThere) {
                fs::create_directories(out + "/sub");
                fs::create_directory_symlink("sub", out + "/dl");
            }
            Job job(arc, out);
            EXPECT_EQ(VorexArchiveUtil::TopPriorityOf(job.Extract()), c.error);
            EXPECT_EQ(Brief(TreeOf(out)), Brief(c.expected));
            fs::remove_all(out);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, VorexArchiveUtilOrder, ::testing::ValuesIn(kOrderCases), CaseName{});

// Damaged input and wrong passwords end with WrongArchiveFile (or ArchiveNotExist), never with a partial file
// under a final name.
struct DamageCase {
    const char* name;
    const char* make; // shell command; {src} tree, {arc} archive
    const char* password;
    Error expected;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// The 300 KiB of poorly compressible data make the archives longer than the cut points, so
// truncate shortens them, and offset 150000 falls inside that file's data. conv=notrunc keeps the
// bytes after the 21 overwritten ones. The command true creates nothing, which leaves the archive
// missing.
const DamageCase kDamageCases[] = {
    {"TruncatedZip", "cd {src} && zip -qr {arc} . && truncate -s 200000 {arc}", "", Error::WrongArchiveFile},
    {"CorruptZipData",
     "cd {src} && zip -qr {arc} . && printf 'CORRUPTCORRUPTCORRUPT' | dd of={arc} bs=1 seek=150000 conv=notrunc", "",
     Error::WrongArchiveFile},
    {"TruncatedTarGzip", "tar -czf {arc} -C {src} . && truncate -s 150000 {arc}", "", Error::WrongArchiveFile},
    {"WrongPasswordAes", "cd {src} && 7z a -tzip -mem=AES256 -pright {arc} .", "wrong", Error::WrongArchiveFile},
    {"WrongPasswordClassic", "cd {src} && zip -qr -P right {arc} .", "wrong", Error::WrongArchiveFile},
    {"MissingPassword", "cd {src} && zip -qr -P right {arc} .", "", Error::WrongArchiveFile},
    {"NotAnArchive", "printf 'just some text, not an archive' > {arc}", "", Error::WrongArchiveFile},
    {"MissingArchive", "true", "", Error::ArchiveNotExist},
};

class VorexArchiveUtilDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(VorexArchiveUtilDamage, EndsWithTheErrorFlag) {
    const DamageCase& c = GetParam();
    if (!HaveTool("zip") || !HaveTool("7z"))
        GTEST_SKIP() << "zip or 7z is not installed";
    TempFolder temp;
    const auto tree = SampleTree();
    WriteTree(temp / "src", tree);
    // The suffix gives no hint of the format. zip would append .zip to a name without any suffix,
    // and the job would then look for the wrong file.
    const std::string arc = temp / "damaged.archive";
    ASSERT_TRUE(Shell(Fill(c.make, temp / "src", arc))) << c.make;

    const std::string out = temp / "out";
    Job job(arc, out, c.password);
    std::atomic<int> finished{0};
    VorexArchiveUtil::SetFinishCallback(job.id, [&] { ++finished; });
    job.Extract();
    EXPECT_EQ(VorexArchiveUtil::GetTopPriorityError(job.id), c.expected);
    // A failed job still finishes, exactly once, so a caller waiting for the callback does not
    // hang.
    EXPECT_EQ(finished, 1);
    // Files completed before the damage was met may stay; partial ones may not.
    ExpectOnlyCompleteFiles(out, tree);
}

INSTANTIATE_TEST_SUITE_P(Inputs, VorexArchiveUtilDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VorexArchiveUtil, ReplacesOldFilesAndReportsAFolderInTheWay) {
    TempFolder temp;
    const std::string arc = temp / "a.tar";
    WriteRawArchive(arc, ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, {{"a.txt", "new", "", ""}, {"b.txt", "new b", "", ""}});
    WriteFile(temp / "out/a.txt", "old old old");
    // Makes b.txt a folder with contents, so the new file cannot take that name by a plain rename.
    WriteFile(temp / "out/b.txt/keep.txt", "a folder holds the name");
    Job job(arc, temp / "out");
    EXPECT_EQ(VorexArchiveUtil::TopPriorityOf(job.Extract()), Error::RemoveOldFile);
    EXPECT_EQ(ReadFile(temp / "out/a.txt"), "new");
    EXPECT_EQ(ReadFile(temp / "out/b.txt/keep.txt"), "a folder holds the name");
    EXPECT_TRUE(FilesContaining(temp / "out", kTempMark).empty());
}

TEST(VorexArchiveUtil, FullDiskEndsWithHardDiskFull) {
    VOREX_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    TempFolder temp;
    // A file system of 1 MiB: a.txt fits, while the 3 MiB of big.bin cannot.
    auto mount = PrivateMount::MountTmpfs(temp / "small", "size=1m", false);
    if (!mount)
        GTEST_SKIP() << mount.Error();
    const std::map<std::string, std::string> tree = {{"a.txt", "small file"},
                                                     {"big.bin", ToText(RandomBytes(3 * 1024 * 1024, 3))}};
    WriteTree(temp / "src", tree);
    const std::string arc = temp / "a.tar";
    // Naming the files fixes their order. With . in their place the order would follow the folder
    // listing and big.bin could come first, before a.txt was written.
    ASSERT_TRUE(Shell("tar -cf " + arc + " -C " + temp / "src" + " a.txt big.bin"));

    Job job(arc, temp / "small/out");
    job.Extract();
    EXPECT_EQ(VorexArchiveUtil::GetTopPriorityError(job.id), Error::HardDiskFull);
    EXPECT_EQ(ReadFile(temp / "small/out/a.txt"), "small file");
    EXPECT_FALSE(fs::exists(temp / "small/out/big.bin"));
    EXPECT_TRUE(FilesContaining(temp / "small", kTempMark).empty());
}

TEST(VorexArchiveUtil, UnzipArchiveReturnsTheTopError) {
    TempFolder temp;
    // UnzipArchive keeps its job id to itself, so the return value is the only way to learn the
    // result.
    EXPECT_EQ(VorexArchiveUtil::UnzipArchive(temp / "missing.zip", temp / "out"), Error::ArchiveNotExist);
    WriteTree(temp / "src", {{"f.txt", "f"}});
    ASSERT_TRUE(Shell("cd " + temp / "src" + " && zip -qr " + temp / "a.zip" + " ."));
    EXPECT_EQ(VorexArchiveUtil::UnzipArchive(temp / "a.zip", temp / "out"), Error::None);
    EXPECT_EQ(ReadFile(temp / "out/f.txt"), "f");
}

// After the application-quit notice the library no longer calls into the framework.
TEST(VorexArchiveUtil, QuitStopsFinishAndLogCallbacks) {
    Vorex::Testing::FreshProcess();
    {
        Platform::Engine engine(Platform::EngineOptions{});
        TempFolder temp;
        const std::int32_t id = VorexArchiveUtil::GenerateExtractHelper(temp / "missing.zip"); // first use here
        int finished = 0;
        VorexArchiveUtil::SetFinishCallback(id, [&] { ++finished; });
        VorexArchiveUtil::SetOutputPath(id, temp / "out");
        engine.Step(0.02f);
        engine.Quit();

        // Capturing starts after the quit, so errors logged earlier do not enter the count.
        Platform::LogCapture log;
        VorexArchiveUtil::VorexArchiveExtract(id); // fails: would log an error and call back
        EXPECT_EQ(finished, 0);
        EXPECT_EQ(log.Count(Platform::LogLevel::Error), 0u);
        // The job still records its error; only the calls back are stopped.
        EXPECT_EQ(VorexArchiveUtil::GetTopPriorityError(id), Error::ArchiveNotExist);
        VorexArchiveUtil::DeleteVorexArchiveExtractHelper(id);
    }
    Vorex::Testing::FreshProcess();
}

TEST(VorexArchiveUtil, LogLevelsMapToTheEngineLog) {
    Platform::LogCapture log;
    VorexArchiveUtil::ArchiveLogDispatcher(0, "info line");
    VorexArchiveUtil::ArchiveLogDispatcher(1, "error line");
    VorexArchiveUtil::ArchiveLogDispatcher(2, "warning line");
    VorexArchiveUtil::ArchiveLogDispatcher(7, "ignored line");
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "info line"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "error line"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, "warning line"));
    // The exact count is what shows that level 7 was dropped; the three checks above would pass
    // without it.
    EXPECT_EQ(log.Entries().size(), 3u);
}

} // namespace
