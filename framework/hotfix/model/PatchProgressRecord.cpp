/*
 * Turns the patch progress model into a FlatBuffers record and back, and encodes and replays the
 * journal of single changes kept beside it. Build writes a whole model; Read checks the record's
 * frame first, then verifies each change just before copying it into the model's lists.
 * JournalHeader ties a journal to one exact record, JournalFrame encodes one change, and
 * ReadJournal checks both and hands each payload to Replay. The writers and readers share no
 * schema for the journal, so their field order and widths must change together. ReadJournal works
 * on a model that Read has already filled from the same record bytes.
 */
#include "framework/hotfix/model/PatchProgressRecord.h"
#include "framework/hotfix/base/HotfixLogger.h"

#include <flatbuffers/flatbuffers.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/crypto/CRC32Util.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/model/HFPatchProgressInfo.h"
#include "framework/hotfix/record/HFPatchInfoFB_generated.h"

namespace Vorex::Framework::Hotfix {

namespace fb = Vorex::Framework::Hotfix::FB;
using flatbuffers::FlatBufferBuilder;
using flatbuffers::Offset;

namespace {

// Writes one table per change and returns their offsets in list order. The caller turns them into
// a vector only afterwards, because FlatBuffers cannot start a vector while another object is
// being built.
template <class List> std::vector<Offset<fb::DiffInfoFB>> WriteChanges(FlatBufferBuilder& builder, const List& list) {
    std::vector<Offset<fb::DiffInfoFB>> offsets;
    offsets.reserve(list.size());
    for (const ListedChange& info : list) {
        // All strings are finished before CreateDiffInfoFB opens its table, since the builder
        // allows no nesting. The size is passed along, so the text needs no terminating NUL.
        const auto path = builder.CreateString(info.VirtualPath().data(), info.VirtualPath().size());
        const auto md5 = builder.CreateString(info.FileMd5().data(), info.FileMd5().size());
        const auto url = builder.CreateString(info.DownloadUrl().data(), info.DownloadUrl().size());
        // The flags and tags are left out on purpose: they are not part of the record.
        offsets.push_back(fb::CreateDiffInfoFB(builder, path, md5, info.fileSize, url,
                                               static_cast<std::int16_t>(info.patchType), 0, 0, 0));
    }
    return offsets;
}

// An absent string field reads as empty. The view points into the record's buffer and is valid
// only while that buffer lives.
std::string_view View(const flatbuffers::String* text) {
    return text ? std::string_view(text->c_str(), text->size()) : std::string_view();
}

// Copies the text, for values that must not depend on the record's buffer.
std::string Text(const flatbuffers::String* text) {
    return std::string(View(text));
}

// The record's checks but for its changes' tables, which ReadChanges verifies one by one just before it reads each:
// the same checks as the generated verifier's (in another order), each table touched once while it is in the cache.
// `flatbuffers::Table` is the generated tables' (private) base; its checks are the ones their Verify calls.
const flatbuffers::Table& AsTable(const void* table) {
    return *reinterpret_cast<const flatbuffers::Table*>(table);
}

// The two change lists are checked here only as vectors of offsets, while the unzip tasks are
// checked down to their strings. The order inside the chain matters: each VerifyOffset must pass
// before the accessor beside it follows that offset, and && stops at the first failure.
bool VerifyEntryButChanges(flatbuffers::Verifier& v, const fb::HFPatchProgressInfoFB* entry) {
    using E = fb::HFPatchProgressInfoFB;
    const flatbuffers::Table& t = AsTable(entry);
    return t.VerifyTableStart(v) && t.VerifyOffset(v, E::VT_PATCHRESVERSION) &&
           v.VerifyString(entry->PatchResVersion()) && t.VerifyField<std::int16_t>(v, E::VT_PATCHSTEP, 2) &&
           t.VerifyOffset(v, E::VT_UNFINISHEDPATCHTASKLIST) && v.VerifyVector(entry->UnFinishedPatchTaskList()) &&
           t.VerifyOffset(v, E::VT_FAILEDPATCHTASKLIST) && v.VerifyVector(entry->FailedPatchTaskList()) &&
           t.VerifyOffset(v, E::VT_UNFINISHEDUNZIPTASKLIST) && v.VerifyVector(entry->UnfinishedUnzipTasklist()) &&
           v.VerifyVectorOfTables(entry->UnfinishedUnzipTasklist()) && v.EndTable();
}

bool VerifyRecordButChanges(flatbuffers::Verifier& v, std::span<const std::uint8_t> bytes) {
    using R = fb::HFPatchInfoFB;
    using flatbuffers::soffset_t, flatbuffers::uoffset_t; // named by FLATBUFFERS_MIN_BUFFER_SIZE
    // The size must be checked before the root offset is read, or a very short buffer would be
    // read past its end.
    if (!v.Check(bytes.size() >= FLATBUFFERS_MIN_BUFFER_SIZE))
        return false;
    // Gives 0 for a root offset that leads out of the buffer, so the root is not followed until
    // this has passed.
    const flatbuffers::uoffset_t at = v.VerifyOffset(0);
    if (!v.Check(at != 0))
        return false;
    const R* root = fb::GetHFPatchInfoFB(bytes.data());
    const flatbuffers::Table& t = AsTable(root);
    if (!t.VerifyTableStart(v) || !t.VerifyOffset(v, R::VT_UNFINISHEDPATCHPROGRESS) ||
        !v.VerifyVector(root->UnFinishedPatchProgress()))
        return false;
    // VerifyVector has proved only that the array of entry offsets lies in the buffer. Each entry
    // is still unchecked until its own call here.
    if (const auto* entries = root->UnFinishedPatchProgress())
        for (const fb::HFPatchProgressInfoFB* entry : *entries)
            if (!VerifyEntryButChanges(v, entry))
                return false;
    // The errors are verified completely at this point, so Read can later walk them without
    // further checks.
    return t.VerifyOffset(v, R::VT_RECORDERRORINFO) && v.VerifyVector(root->RecordErrorInfo()) &&
           v.VerifyVectorOfTables(root->RecordErrorInfo()) && v.EndTable();
}

// Straight into the model's list: one node per change, its texts viewed where they lie in the record.
void ReadChanges(flatbuffers::Verifier& verifier, const flatbuffers::Vector<Offset<fb::DiffInfoFB>>* list,
                 HFPatchProgressInfo::ListFill& into) {
    // A list field missing from the record counts as an empty list.
    if (!list)
        return;
    for (const fb::DiffInfoFB* item : *list) {
        // Must run before any accessor of the item. The verifier is the one that checked the
        // frame, so its count of tables runs on over the whole record.
        if (!item->Verify(verifier))
            throw std::runtime_error(PatchProgressRecord::kNotVerified);
        into.AppendKept(View(item->VirtualPath()), static_cast<PatchType>(item->PatchType()), View(item->FileMd5()),
                        item->FileSize(), View(item->DownloadUrl()));
    }
}

// ---- Journal bytes: little-endian integers, strings as u32 size then bytes ----

constexpr std::uint8_t kJournalMagic[4] = {'V', 'H', 'F', 'J'};
// ReadJournal refuses any other number, so a change to the header or frame layout needs a new one
// here.
constexpr std::uint32_t kJournalFormat = 1;
// 4 + 4 + 8 + 4 + 4 bytes; it must stay equal to what JournalHeader writes.
constexpr std::size_t kHeaderSize = 24; // magic, format, record size (u64), record CRC, header CRC
constexpr std::size_t kFrameHead = 8;   // payload size, payload CRC

std::uint32_t Crc(std::span<const std::uint8_t> bytes) {
    return Vorex::CRC32Util::Crc32Algorithm::Compute(bytes);
}

// Lowest byte first whatever the host's byte order: 258 in 4 bytes becomes 2, 1, 0, 0. Bits above
// the given width are dropped.
void PutInt(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// "ab" becomes 2, 0, 0, 0, 'a', 'b'. There is no terminator, and an empty text is four zero bytes.
void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    PutInt(out, text.size(), 4);
    out.insert(out.end(), text.begin(), text.end());
}

// Reads what PutInt and PutText wrote; raises kJournalDamaged when the bytes run out.
class JournalBytes {
public:
    // Keeps a view only, so the bytes must outlive the reader.
    explicit JournalBytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    // Each byte is widened to 64 bits before its shift, since an 8-byte value needs shifts of up
    // to 56. The bytes 2, 1 read as 2 + 256 = 258.
    std::uint64_t Int(int bytes) {
        Need(static_cast<std::size_t>(bytes));
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint64_t>(m_bytes[m_at + i]) << (8 * i);
        m_at += static_cast<std::size_t>(bytes);
        return value;
    }
    std::string Text() {
        const std::size_t size = Int(4);
        // The size comes from the file, so it is checked against the bytes left before a string of
        // that length is made.
        Need(size);
        std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_at), size);
        m_at += size;
        return text;
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    // Compares by subtraction because m_at never passes the end, whereas m_at + size could wrap
    // for a huge size. With 10 bytes and m_at at 4, a request for 7 raises, as only 6 are left.
    void Need(std::size_t size) const {
        if (m_bytes.size() - m_at < size)
            throw std::runtime_error(PatchProgressRecord::kJournalDamaged);
    }
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

} // namespace

// Works from the leaves up: strings, then the tables holding them, then the vectors of tables,
// then the root.
std::vector<std::uint8_t> PatchProgressRecord::Build(const HFPatchInfo& info) {
    // Sized once from the changes' texts: growing by doubling copied a record of 10,000 changes many times over.
    // The bytes do not depend on the starting size.
    std::size_t estimate = 1024;
    // A path of 30 bytes, an MD5 of 32 and an address of 50 add 30 + 32 + 50 + 64 = 176, the 64
    // allowing for what a change takes besides its texts.
    for (const auto& entry : info.patchProgressList)
        for (const auto* list : {&entry->UnFinishedPatchTaskList(), &entry->FailedPatchTaskList()})
            for (const ListedChange& change : *list)
                estimate += change.VirtualPath().size() + change.FileMd5().size() + change.DownloadUrl().size() + 64;
    FlatBufferBuilder builder(estimate);
    std::vector<Offset<fb::HFPatchProgressInfoFB>> entries;
    entries.reserve(info.patchProgressList.size());
    for (const auto& entry : info.patchProgressList) {
        const auto unfinished = WriteChanges(builder, entry->UnFinishedPatchTaskList());
        const auto failed = WriteChanges(builder, entry->FailedPatchTaskList());
        std::vector<Offset<fb::UnzipTaskFB>> unzip;
        for (const UnzipTask& task : entry->UnfinishedUnzipTasklist()) {
            const auto version = builder.CreateString(task.ResVersion);
            const auto package = builder.CreateString(task.PackageName);
            const auto patchPath = builder.CreateString(task.PatchPath);
            const auto unzipPath = builder.CreateString(task.UnzipPath);
            unzip.push_back(fb::CreateUnzipTaskFB(builder, version, package, patchPath, unzipPath,
                                                  static_cast<std::int16_t>(task.PatchCompressType)));
        }
        // Only offsets of finished objects can go into the entry's table, so its three vectors and
        // its version come before it.
        const auto unfinishedVector = builder.CreateVector(unfinished);
        const auto failedVector = builder.CreateVector(failed);
        const auto unzipVector = builder.CreateVector(unzip);
        const auto version = builder.CreateString(entry->ResVersion());
        entries.push_back(fb::CreateHFPatchProgressInfoFB(builder, version,
                                                          static_cast<std::int16_t>(entry->PatchStep()),
                                                          unfinishedVector, failedVector, unzipVector));
    }
    std::vector<Offset<fb::HFErrorMsgFB>> errors;
    errors.reserve(info.loadedErrorList.size() + info.newErrorList.size());
    // Loaded errors go first so that the order survives rewrites: Read puts them all into
    // loadedErrorList, and the next Build writes them ahead of the new ones.
    for (const auto* list : {&info.loadedErrorList, &info.newErrorList}) {
        for (const HotfixException& e : *list) {
            const auto message = builder.CreateString(e.BaseMessage());
            errors.push_back(fb::CreateHFErrorMsgFB(builder, static_cast<std::int16_t>(e.errorType()), message));
        }
    }
    const auto entryVector = builder.CreateVector(entries);
    const auto errorVector = builder.CreateVector(errors);
    fb::FinishHFPatchInfoFBBuffer(builder, fb::CreateHFPatchInfoFB(builder, entryVector, errorVector));
    // The builder owns its memory and ends with this function, so the finished bytes are copied
    // out.
    return std::vector<std::uint8_t>(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
}

namespace {

// Appends the record's entries to `into`, verifying their changes as it goes.
void ReadEntries(flatbuffers::Verifier& verifier, const std::shared_ptr<const std::uint8_t[]>& record,
                 const fb::HFPatchInfoFB* root, const std::string& writableRoot,
                 std::deque<std::unique_ptr<HFPatchProgressInfo>>& into) {
    const auto* entries = root->UnFinishedPatchProgress();
    if (!entries)
        return;
    for (const fb::HFPatchProgressInfoFB* entry : *entries) {
        // The tasks are collected before the entry is made, so a path that ResolveReal refuses
        // leaves no half-read entry in the list.
        std::vector<UnzipTask> tasks;
        if (const auto* unzip = entry->UnfinishedUnzipTasklist()) {
            for (const fb::UnzipTaskFB* task : *unzip) {
                // Real paths from a file are data: they must name places inside the writable package.
                tasks.emplace_back(Text(task->ResVersion()), Text(task->PackageName()),
                                   Core::FileSystem::VirtualPath::ResolveReal(writableRoot, Text(task->PatchPath())),
                                   Core::FileSystem::VirtualPath::ResolveReal(writableRoot, Text(task->UnzipPath())),
                                   static_cast<HotfixPatchCompressType>(task->PatchCompressType()));
            }
        }
        // The entry joins the list only once it is fully constructed. The fill function holds the
        // verifier by reference and so must run while Read is still active; the record goes along
        // because the texts are views into it.
        into.push_back(std::make_unique<HFPatchProgressInfo>(
            Text(entry->PatchResVersion()), static_cast<PatchSubStep>(entry->PatchStep()), std::move(tasks),
            [&verifier, entry](HFPatchProgressInfo::ListFill& unfinished, HFPatchProgressInfo::ListFill& failed) {
                ReadChanges(verifier, entry->UnFinishedPatchTaskList(), unfinished);
                ReadChanges(verifier, entry->FailedPatchTaskList(), failed);
            },
            record));
    }
}

} // namespace

// Plain new leaves the bytes unset, where make_shared for an array would zero them first. The
// caller must therefore fill all of them before the buffer is read.
std::shared_ptr<std::uint8_t[]> PatchProgressRecord::NewBuffer(std::size_t size) {
    return std::shared_ptr<std::uint8_t[]>(new std::uint8_t[size]);
}

// Copies the bytes first, because the entries go on viewing their texts in the buffer after this
// call, when the caller's span may be gone.
void PatchProgressRecord::Read(std::span<const std::uint8_t> bytes, const std::string& writableRoot,
                               HFPatchInfo& into) {
    const std::shared_ptr<std::uint8_t[]> copy = NewBuffer(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    Read(copy, bytes.size(), writableRoot, into);
}

void PatchProgressRecord::Read(const std::shared_ptr<const std::uint8_t[]>& record, std::size_t size,
                               const std::string& writableRoot, HFPatchInfo& into) {
    const std::span<const std::uint8_t> bytes(record.get(), size);
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    if (bytes.empty() || !VerifyRecordButChanges(verifier, bytes))
        throw std::runtime_error(kNotVerified);
    const fb::HFPatchInfoFB* root = fb::GetHFPatchInfoFB(bytes.data());
    // Remembered so that a failed read can remove just what it added itself.
    const std::size_t entriesBefore = into.patchProgressList.size();
    try {
        ReadEntries(verifier, record, root, writableRoot, into.patchProgressList);
    } catch (...) {
        // A change that fails its checks, or any failure in a buffer that would: nothing is read, as when the whole
        // buffer is verified first. A failure in a sound buffer keeps the entries read before it.
        flatbuffers::Verifier whole(bytes.data(), bytes.size());
        if (!fb::VerifyHFPatchInfoFBBuffer(whole)) {
            // With 2 entries before the call and 3 appended by it, this cuts the list from 5 back
            // to 2.
            into.patchProgressList.resize(entriesBefore);
            throw std::runtime_error(kNotVerified);
        }
        throw;
    }
    // Reached only when every entry was read, so a failed read adds no errors to the model.
    if (const auto* errors = root->RecordErrorInfo()) {
        for (const fb::HFErrorMsgFB* error : *errors) {
            const std::string message = Text(error->ErrorMsg());
            into.loadedErrorList.emplace_back(message, static_cast<HotfixError>(error->ErrorType()));
            HotfixLogger::LogError({HFPatchInfo::kLoadedError + message});
        }
    }
}

// Decodes the whole payload before it looks at the model, so a damaged one changes nothing. The
// fields are read in the order JournalFrame writes them.
void PatchProgressRecord::Replay(std::span<const std::uint8_t> payload, HFPatchInfo& into) {
    using Change = JournalChange;
    JournalBytes in(payload);
    const auto change = static_cast<Change>(in.Int(1));
    const std::string version = in.Text();
    std::string path = in.Text();
    std::string md5 = in.Text();
    const auto size = static_cast<std::int64_t>(in.Int(8));
    std::string url = in.Text();
    // JournalFrame writes the type as 16 unsigned bits, and the inner cast brings the sign back:
    // -1 is stored as 65535 and becomes -1 again.
    const auto type = static_cast<PatchType>(static_cast<std::int16_t>(in.Int(2)));
    // Bytes left over mean that the payload was not laid out as JournalFrame does it.
    if (!in.AtEnd())
        throw std::runtime_error(kJournalDamaged);
    const DiffInfo info(std::move(path), type, std::move(md5), size, std::move(url));
    // A frame applies to the current entry alone. Its version is compared so that a change is not
    // applied to another version's entry.
    HFPatchProgressInfo* current = into.Current();
    if (!current || current->ResVersion() != version)
        throw std::runtime_error(kJournalMismatch);
    // Each change was journaled only when it changed the entry, so one that changes nothing now does not belong.
    bool applied = false;
    switch (change) {
    case Change::FinishPatch:
        applied = current->RemoveUnFinishPatchInfo(info);
        break;
    case Change::PatchFailed:
        // The result is ignored here: a change that is not in the unfinished list is still
        // recorded as failed.
        current->RemoveUnFinishPatchInfo(info);
        current->AddFailedPatchInfo(info); // raises for a path failed already, as the model's call does
        applied = true;
        break;
    case Change::FinishDownload:
        applied = current->RemoveFailedPatchInfo(info);
        break;
    default:
        // A kind outside 1 to 3, such as 0 or 4, ends here with the model untouched.
        throw std::runtime_error(kJournalDamaged);
    }
    if (!applied)
        throw std::runtime_error(kJournalMismatch);
}

std::vector<std::uint8_t> PatchProgressRecord::JournalHeader(std::span<const std::uint8_t> record) {
    std::vector<std::uint8_t> header(std::begin(kJournalMagic), std::end(kJournalMagic));
    PutInt(header, kJournalFormat, 4);
    PutInt(header, record.size(), 8);
    PutInt(header, Crc(record), 4);
    // Computed before its own bytes are appended, so it covers the first 20 bytes, the same range
    // ReadJournal checks. It must stay the last field.
    PutInt(header, Crc(header), 4);
    return header;
}

// The payload is built first because its size and CRC stand in front of it. It takes 27 fixed
// bytes plus the four texts: with texts of 5, 12, 32 and 20 bytes that is 27 + 69 = 96, and the
// frame is 104 bytes.
std::vector<std::uint8_t> PatchProgressRecord::JournalFrame(JournalChange change, const std::string& version,
                                                            const DiffInfo& info) {
    std::vector<std::uint8_t> payload;
    PutInt(payload, static_cast<std::uint8_t>(change), 1);
    PutText(payload, version);
    PutText(payload, info.virtualPath);
    PutText(payload, info.fileMd5);
    PutInt(payload, static_cast<std::uint64_t>(info.fileSize), 8);
    PutText(payload, info.downloadUrl);
    PutInt(payload, static_cast<std::uint16_t>(info.patchType), 2);
    std::vector<std::uint8_t> frame;
    frame.reserve(kFrameHead + payload.size());
    PutInt(frame, payload.size(), 4);
    PutInt(frame, Crc(payload), 4);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

PatchProgressRecord::JournalRead PatchProgressRecord::ReadJournal(std::span<const std::uint8_t> journal,
                                                                  std::span<const std::uint8_t> record,
                                                                  HFPatchInfo& into) {
    // The header is written whole (by an atomic replace), so a short or damaged one is damage, never a torn tail.
    if (journal.size() < kHeaderSize ||
        !std::equal(std::begin(kJournalMagic), std::end(kJournalMagic), journal.begin()))
        throw std::runtime_error(kJournalDamaged);
    JournalBytes header(journal.first(kHeaderSize));
    // Steps over the magic, which has been compared above.
    header.Int(4);
    const std::uint64_t format = header.Int(4);
    const std::uint64_t recordSize = header.Int(8);
    const std::uint64_t recordCrc = header.Int(4);
    // The fields read above are not used until both the CRC over them and the format have passed.
    if (header.Int(4) != Crc(journal.first(kHeaderSize - 4)) || format != kJournalFormat)
        throw std::runtime_error(kJournalDamaged);
    JournalRead read;
    // Without frames there is nothing to replay over any record, so the whole record's CRC (the largest cost of
    // a load) is skipped: a stale empty journal is never appended to, since a load opens no journal.
    if (journal.size() == kHeaderSize)
        return read;
    // The sizes are compared first, so a record of another length is found stale without computing
    // its CRC.
    if (recordSize != record.size() || recordCrc != Crc(record)) {
        read.stale = true;
        return read;
    }
    std::span<const std::uint8_t> rest = journal.subspan(kHeaderSize);
    while (!rest.empty()) {
        JournalBytes head(rest);
        // Must come before the head is read: with fewer than 8 bytes left, Int would raise damage
        // for what is only a torn append.
        if (rest.size() < kFrameHead) {
            read.tornTail = true;
            break;
        }
        const std::uint64_t size = head.Int(4);
        const std::uint64_t crc = head.Int(4);
        // The check above keeps the subtraction from wrapping. With 50 bytes left, 42 can be
        // payload, so a size of 60 is a torn tail; the frames before it stay applied.
        if (size > rest.size() - kFrameHead) {
            read.tornTail = true;
            break;
        }
        const auto payload = rest.subspan(kFrameHead, size);
        // All the payload's bytes are there, so a wrong CRC is damage and not a torn tail, even in
        // the last frame.
        if (crc != Crc(payload))
            throw std::runtime_error(kJournalDamaged);
        Replay(payload, into);
        ++read.changes;
        // Moves on by at least the 8 bytes of the head, so the loop ends even if a size is 0.
        rest = rest.subspan(kFrameHead + size);
    }
    return read;
}

} // namespace Vorex::Framework::Hotfix
