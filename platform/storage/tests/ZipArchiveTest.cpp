#include "platform/storage/ZipArchive.h"

#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <thread>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include "platform/io/IOException.h"
#include "platform/io/InflaterInputStream.h"
#include "platform/log/Log.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/NamedCase.h"
#include "platform/testing/Streams.h"
#include "platform/testing/TempFolder.h"

using namespace Platform;
using Vorex::Testing::RandomBytes;
using Vorex::Testing::ReadToEnd;
using Vorex::Testing::TempFolder;
using Vorex::Testing::WriteFile;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes TextBytes(std::size_t size) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>("the quick brown fox "[i % 20] + (i / 4096) % 3);
    return b;
}

Bytes Slice(const Bytes& b, std::size_t offset, std::size_t count) {
    if (offset >= b.size())
        return {};
    return Bytes(b.begin() + long(offset), b.begin() + long(std::min(b.size(), offset + count)));
}

// Odd on purpose: reads do not line up with the streams' inner buffers.
constexpr std::size_t kOddChunk = 3001;

// An archive made by the zip tool: one stored and one deflated entry under assets/.
class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        stored = RandomBytes(300'000, 1);
        deflated = TextBytes(500'000);
        FileSystemMake(m_dir / "src/assets");
        WriteFile(m_dir / "src/assets/stored.bin", stored);
        WriteFile(m_dir / "src/assets/deflated.txt", deflated);
        archivePath = m_dir / "pkg.zip";
        std::string cmd = "cd '" + m_dir.Path() + "/src' && zip -q -0 ../pkg.zip assets/stored.bin && zip -q -9 " +
                          "../pkg.zip assets/deflated.txt";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "the zip tool is needed for these tests";
    }
    static void FileSystemMake(const std::string& path) { std::filesystem::create_directories(path); }

    TempFolder m_dir;
    std::string archivePath;
    Bytes stored, deflated;
};

} // namespace

TEST_F(ZipArchiveTest, ListsAndReadsStoredAndDeflatedEntries) {
    auto zip = ZipArchive::Open(archivePath);
    EXPECT_EQ(zip->EntryNames(), (std::vector<std::string>{"assets/stored.bin", "assets/deflated.txt"}));
    EXPECT_TRUE(zip->IsStored("assets/stored.bin"));
    EXPECT_FALSE(zip->IsStored("assets/deflated.txt"));
    EXPECT_LT(zip->FindEntry("assets/deflated.txt")->compressedSize, deflated.size() / 4);
    EXPECT_EQ(zip->EntrySize("assets/deflated.txt"), deflated.size());
    EXPECT_EQ(zip->ReadEntry("assets/stored.bin"), stored);
    EXPECT_EQ(zip->ReadEntry("assets/deflated.txt"), deflated);
    EXPECT_FALSE(zip->Exists("assets/missing"));
    EXPECT_FALSE(zip->Exists("stored.bin"));
    EXPECT_THROW(zip->ReadEntry("assets/missing"), FileNotFoundException);
    EXPECT_THROW(zip->EntrySize("assets/missing"), FileNotFoundException);
}

TEST_F(ZipArchiveTest, RandomAccessReadsAtOffsets) {
    auto zip = ZipArchive::Open(archivePath);
    for (const auto& [name, data] : {std::pair{"assets/stored.bin", &stored}, {"assets/deflated.txt", &deflated}}) {
        const std::size_t size = data->size();
        const std::pair<std::size_t, std::size_t> ranges[] = {
            {0, 10}, {1, 4095}, {65535, 70000}, {size - 10, 10}, {size - 10, 100}, {size, 5}, {size + 7, 5}, {5, 0}};
        for (const auto& [offset, count] : ranges) {
            SCOPED_TRACE(std::string(name) + " @" + std::to_string(offset) + "+" + std::to_string(count));
            EXPECT_EQ(zip->ReadEntry(name, offset, count), Slice(*data, offset, count));
        }
    }
}

TEST_F(ZipArchiveTest, EntryStreamsSeekStoredAndInflateDeflated) {
    auto zip = ZipArchive::Open(archivePath);
    auto s = zip->OpenEntryStream("assets/stored.bin");
    EXPECT_TRUE(s->CanSeek());
    EXPECT_EQ(s->Length(), std::int64_t(stored.size()));
    s->Seek(123'456, SeekOrigin::Begin);
    std::uint8_t buf[100];
    ASSERT_EQ(s->Read(buf), 100);
    EXPECT_EQ(Bytes(buf, buf + 100), Slice(stored, 123'456, 100));
    s->Seek(-50, SeekOrigin::End);
    EXPECT_EQ(ReadToEnd(*s, kOddChunk), Slice(stored, stored.size() - 50, 50));
    s->Seek(10, SeekOrigin::Begin); // back again
    ASSERT_EQ(s->Read(buf), 100);
    EXPECT_EQ(Bytes(buf, buf + 100), Slice(stored, 10, 100));

    auto d = zip->OpenEntryStream("assets/deflated.txt");
    EXPECT_FALSE(d->CanSeek()); // whole-stream readers then read to the end instead of trusting a length
    EXPECT_THROW(d->Length(), NotSupportedException);
    EXPECT_EQ(ReadToEnd(*d, kOddChunk), deflated);

    zip.reset(); // streams keep the archive alive
    s->Seek(0, SeekOrigin::Begin);
    ASSERT_EQ(s->Read(buf), 100);
    EXPECT_EQ(Bytes(buf, buf + 100), Slice(stored, 0, 100));
}

TEST_F(ZipArchiveTest, StoredDataOffsetPointsAtTheBytesInTheFile) {
    auto zip = ZipArchive::Open(archivePath);
    std::int64_t offset = zip->StoredDataOffset("assets/stored.bin");
    int fd = ::open(archivePath.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    Bytes fromFile(stored.size());
    EXPECT_EQ(::pread(fd, fromFile.data(), fromFile.size(), offset), ssize_t(stored.size()));
    ::close(fd);
    EXPECT_EQ(fromFile, stored);
    EXPECT_THROW(zip->StoredDataOffset("assets/deflated.txt"), IOException);
    EXPECT_THROW(zip->StoredDataOffset("assets/missing"), FileNotFoundException);
}

TEST_F(ZipArchiveTest, ConcurrentReadsFromManyThreadsAgree) {
    auto zip = ZipArchive::Open(archivePath);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 rng(t);
            auto stream = zip->OpenEntryStream(t % 2 ? "assets/stored.bin" : "assets/deflated.txt");
            Bytes viaStream = ReadToEnd(*stream, kOddChunk);
            if (viaStream != (t % 2 ? stored : deflated))
                ++mismatches;
            for (int i = 0; i < 30; ++i) {
                bool useStored = rng() % 2;
                const Bytes& data = useStored ? stored : deflated;
                std::size_t offset = rng() % data.size(), count = rng() % 20000;
                if (zip->ReadEntry(useStored ? "assets/stored.bin" : "assets/deflated.txt", offset, count) !=
                    Slice(data, offset, count))
                    ++mismatches;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(ZipArchive, RefusesUnsafeNamesInALibzipArchive) {
    TempFolder dir;
    std::string path = dir / "evil.zip";
    const std::string payload(5000, 'p');
    {
        int err = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        for (const char* name :
             {"../evil.txt", "/abs.txt", "a/../../b.txt", "a\\..\\c.txt", "ok.txt", "ok/..dots", "stored.dat"}) {
            zip_source_t* src = zip_source_buffer(za, payload.data(), payload.size(), 0);
            zip_int64_t index = zip_file_add(za, name, src, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(index, 0) << name;
            if (std::string(name) == "stored.dat")
                zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        ASSERT_EQ(zip_close(za), 0);
    }
    LogCapture log;
    auto zip = ZipArchive::Open(path);
    EXPECT_EQ(zip->EntryNames(), (std::vector<std::string>{"ok.txt", "ok/..dots", "stored.dat"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 4u); // once per refused entry, at open
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, std::string(ZipArchive::kUnsafeEntryMessage) + "'../evil.txt'"));
    EXPECT_FALSE(zip->Exists("../evil.txt"));
    EXPECT_THROW(zip->ReadEntry("../evil.txt"), FileNotFoundException);
    EXPECT_THROW(zip->OpenEntryStream("/abs.txt"), FileNotFoundException);
    EXPECT_EQ(log.Count(LogLevel::Error), 4u); // lookups do not log again

    auto ok = zip->ReadEntry("ok.txt");
    EXPECT_EQ(std::string(ok.begin(), ok.end()), payload);
    EXPECT_FALSE(zip->IsStored("ok.txt"));
    EXPECT_TRUE(zip->IsStored("stored.dat"));
    int fd = ::open(path.c_str(), O_RDONLY);
    std::string fromFile(payload.size(), '\0');
    EXPECT_EQ(::pread(fd, fromFile.data(), fromFile.size(), zip->StoredDataOffset("stored.dat")),
              ssize_t(payload.size()));
    ::close(fd);
    EXPECT_EQ(fromFile, payload);
}

TEST(ZipArchive, OpenFailures) {
    TempFolder dir;
    EXPECT_THROW(ZipArchive::Open(dir / "missing.zip"), FileNotFoundException);
    WriteFile(dir / "not.zip", std::string(1000, 'n'));
    try {
        ZipArchive::Open(dir / "not.zip");
        FAIL() << "a text file opened as a zip archive";
    } catch (const FileNotFoundException&) {
        FAIL() << "wrong error for an existing file";
    } catch (const IOException&) {
    }
}

// Archives no zip tool would make, written byte by byte: damaged or hostile headers as a fuzzer finds them.
namespace {

std::string Le(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
}

std::uint32_t Crc(const std::string& data) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

// One entry's header fields, as its local header and central-directory record give them.
struct Record {
    std::string name;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0; // of the local header
    std::string centralExtra; // extra area of the central record
    std::string localExtra;   // extra area of the local header
};

Record Header(std::string name, std::uint16_t method, std::uint32_t crc, std::uint32_t compressedSize,
              std::uint32_t size, std::uint32_t offset = 0, std::string centralExtra = "") {
    return {std::move(name), method, crc, compressedSize, size, offset, std::move(centralExtra), ""};
}

// A stored entry of `data`.
Record Stored(const std::string& name, const std::string& data) {
    return Header(name, 0, Crc(data), std::uint32_t(data.size()), std::uint32_t(data.size()));
}

std::string LocalHeader(const Record& r) {
    return Le(0x04034b50, 4) + Le(20, 2) + Le(0, 2) + Le(r.method, 2) + Le(0, 4) + Le(r.crc, 4) +
           Le(r.compressedSize, 4) + Le(r.size, 4) + Le(r.name.size(), 2) + Le(r.localExtra.size(), 2) + r.name +
           r.localExtra;
}

std::string CentralRecord(const Record& r) {
    return Le(0x02014b50, 4) + Le(20, 2) + Le(20, 2) + Le(0, 2) + Le(r.method, 2) + Le(0, 4) + Le(r.crc, 4) +
           Le(r.compressedSize, 4) + Le(r.size, 4) + Le(r.name.size(), 2) + Le(r.centralExtra.size(), 2) + Le(0, 2) +
           Le(0, 2) + Le(0, 2) + Le(0, 4) + Le(r.offset, 4) + r.name + r.centralExtra;
}

std::string EndRecord(std::size_t count, std::size_t directorySize, std::size_t directoryOffset,
                      const std::string& comment) {
    return Le(0x06054b50, 4) + Le(0, 2) + Le(0, 2) + Le(count, 2) + Le(count, 2) + Le(directorySize, 4) +
           Le(directoryOffset, 4) + Le(comment.size(), 2) + comment;
}

// Entries with their data, then their directory and end record.
std::string ZipOf(std::vector<std::pair<Record, std::string>> entries) {
    std::string bytes, directory;
    for (auto& [record, data] : entries) {
        record.offset = std::uint32_t(bytes.size());
        bytes += LocalHeader(record) + data;
        directory += CentralRecord(record);
    }
    return bytes + directory + EndRecord(entries.size(), directory.size(), bytes.size(), "");
}

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes FileBytesAt(const std::string& path, std::int64_t offset, std::size_t count) {
    Bytes out(count);
    int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t got = fd < 0 ? -1 : ::pread(fd, out.data(), out.size(), offset);
    if (fd >= 0)
        ::close(fd);
    out.resize(got < 0 ? 0 : std::size_t(got));
    return out;
}

// "a.txt" stored twice: first a decoy that the directory libzip reads does not name, then the real one.
// The end record's comment holds a second directory with one record for "a.txt", as `fake` gives it, and a
// second end record pointing at it.
std::string TwoDirectories(Record fake) {
    const std::string decoy = "decoy!", real = "real!!";
    Record decoyRecord = Stored("a.txt", decoy);
    std::string bytes = LocalHeader(decoyRecord) + decoy;
    Record realRecord = Stored("a.txt", real);
    realRecord.offset = std::uint32_t(bytes.size());
    bytes += LocalHeader(realRecord) + real;
    const std::string directory = CentralRecord(realRecord);
    const std::size_t directoryOffset = bytes.size();
    bytes += directory;
    const std::string fakeDirectory = CentralRecord(fake);
    const std::size_t fakeOffset = bytes.size() + 22; // where the comment starts
    const std::string comment = fakeDirectory + EndRecord(1, fakeDirectory.size(), fakeOffset, "");
    return bytes + EndRecord(1, directory.size(), directoryOffset, comment);
}

struct DirectoryCase : Vorex::Testing::NamedCase {
    Record fake;
};

const DirectoryCase kDirectoryCases[] = {
    // The same record but for its offset, which names the decoy.
    {{"SecondEndRecordInTheComment"}, Header("a.txt", 0, Crc("real!!"), 6, 6, 0)},
    // Its offset in a zip64 field that claims 0xffff bytes in an extra area of 4.
    {{"Zip64FieldLongerThanItsRecord"},
     Header("a.txt", 0, Crc("real!!"), 6, 6, 0xffffffff, Le(0x0001, 2) + Le(0xffff, 2))},
};

class ZipArchiveDirectory : public ::testing::TestWithParam<DirectoryCase> {};

} // namespace

// Where StoredDataOffset finds a stored entry's bytes, libzip reads the same bytes: the offset comes from the
// directory libzip took, read within its records' bounds.
TEST_P(ZipArchiveDirectory, StoredDataOffsetAgreesWithLibzip) {
    TempFolder dir;
    const std::string path = dir / "two.zip";
    WriteFile(path, TwoDirectories(GetParam().fake));
    auto zip = ZipArchive::Open(path);
    const Bytes read = zip->ReadEntry("a.txt");
    ASSERT_EQ(read.size(), 6u);
    EXPECT_EQ(FileBytesAt(path, zip->StoredDataOffset("a.txt"), read.size()), read);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ZipArchiveDirectory, ::testing::ValuesIn(kDirectoryCases),
                         Vorex::Testing::CaseName{});

namespace {

// An entry whose header claims what its bytes cannot be, beside a sound one.
struct ClaimCase : Vorex::Testing::NamedCase {
    Record record;
    std::string data;
};

const ClaimCase kClaimCases[] = {
    // No data for a claimed 1000 bytes: libzip's zip_fseek crashes on it.
    {{"StoredSizesDiffer"}, Header("bad.bin", 0, 0, 0, 1000), ""},
    {{"StoredSizesDifferTheOtherWay"}, Header("bad.bin", 0, 0, 10, 4), std::string(10, 'b')},
    {{"StoredLargerThanTheArchive"}, Header("_vfileIndexV2.fb", 0, 0, 0xF0000000u, 0xF0000000u), ""},
    {{"DeflatedBeyondAnyRatio"},
     Header("_vfileIndexV2.fb", 8, 0, 5, 0xF0000000u),
     std::string("\x03\x00\x00\x00\x00", 5)},
};

class ZipArchiveClaims : public ::testing::TestWithParam<ClaimCase> {};

} // namespace

// Refused when the archive opens, with a logged error: no read, seek or buffer ever trusts the claim.
TEST_P(ZipArchiveClaims, AreRefusedAtOpen) {
    const ClaimCase& c = GetParam();
    TempFolder dir;
    const std::string path = dir / "claims.zip";
    WriteFile(path, ZipOf({{Stored("good.txt", "good"), "good"}, {c.record, c.data}}));
    LogCapture log;
    auto zip = ZipArchive::Open(path);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, std::string(ZipArchive::kBadSizesMessage) + "'" + c.record.name));
    EXPECT_EQ(zip->EntryNames(), std::vector<std::string>{"good.txt"});
    EXPECT_THROW(zip->ReadEntry(c.record.name), FileNotFoundException);
    EXPECT_THROW(zip->ReadEntry(c.record.name, 0, 10), FileNotFoundException);
    EXPECT_THROW(zip->OpenEntryStream(c.record.name), FileNotFoundException);
    EXPECT_EQ(zip->ReadEntry("good.txt"), ToBytes("good"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ZipArchiveClaims, ::testing::ValuesIn(kClaimCases), Vorex::Testing::CaseName{});

// A deflated entry may hold up to about 1032 times its compressed size, so a claim within that ratio is believed
// only as far as the bytes go: reads end with IOException, and no buffer of the claimed size is made. The archive
// is sparse: 1 GiB of compressed bytes (zeros, no valid deflate block) claiming 1 TiB, in a zip64 field.
TEST(ZipArchive, ClaimedSizeWithinTheRatioIsReadOnlyAsFarAsTheData) {
    TempFolder dir;
    const std::string path = dir / "sparse.zip";
    const std::uint64_t compressed = 1ull << 30, size = 1ull << 40;
    Record r = Header("big.bin", 8, 0, std::uint32_t(compressed), 0xffffffff);
    r.localExtra = Le(0x0001, 2) + Le(16, 2) + Le(size, 8) + Le(compressed, 8);
    r.centralExtra = Le(0x0001, 2) + Le(8, 2) + Le(size, 8);
    const std::string local = LocalHeader(r);
    const std::string directory = CentralRecord(r);
    const std::uint64_t directoryOffset = local.size() + compressed;
    const std::string tail = directory + EndRecord(1, directory.size(), directoryOffset, "");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, local.data(), local.size(), 0), ssize_t(local.size()));
    EXPECT_EQ(::pwrite(fd, tail.data(), tail.size(), off_t(directoryOffset)), ssize_t(tail.size()));
    ::close(fd);

    auto zip = ZipArchive::Open(path);
    ASSERT_EQ(zip->EntrySize("big.bin"), size);
    EXPECT_THROW(zip->ReadEntry("big.bin"), IOException);
    EXPECT_THROW(zip->ReadEntry("big.bin", 0, std::numeric_limits<std::size_t>::max()), IOException);
}

namespace {

std::string RawDeflate(const std::string& text) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(compressBound(static_cast<uLong>(text.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// An entry whose bytes disagree with its record: the whole read and a stream read front to back both refuse it,
// as they would a damaged byte.
struct DataCase : Vorex::Testing::NamedCase {
    std::uint16_t method;
    bool longerThanRecorded; // else: the recorded CRC is wrong
};

const DataCase kDataCases[] = {
    {{"DeflatedLongerThanRecorded"}, 8, true},
    {{"DeflatedWithAWrongCrc"}, 8, false},
    {{"StoredWithAWrongCrc"}, 0, false},
};

class ZipArchiveData : public ::testing::TestWithParam<DataCase> {};

} // namespace

TEST_P(ZipArchiveData, WholeAndStreamReadsRefuseIt) {
    const DataCase& c = GetParam();
    const std::string text(200, 'a');
    const std::string content = c.longerThanRecorded ? text + "tail" : text;
    const std::string data = c.method == 8 ? RawDeflate(content) : content;
    const std::uint32_t crc = c.longerThanRecorded ? Crc(content) : Crc(text) ^ 1u;
    TempFolder dir;
    const std::string path = dir / "data.zip";
    WriteFile(path, ZipOf({{Header("a.txt", c.method, crc, std::uint32_t(data.size()), 200), data}}));
    auto zip = ZipArchive::Open(path);
    EXPECT_THROW(zip->ReadEntry("a.txt"), IOException);
    auto stream = zip->OpenEntryStream("a.txt");
    EXPECT_THROW(ReadToEnd(*stream, 64), IOException);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ZipArchiveData, ::testing::ValuesIn(kDataCases), Vorex::Testing::CaseName{});
