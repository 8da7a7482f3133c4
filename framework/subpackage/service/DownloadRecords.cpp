// Progress records and ready marks: which files of a level are in place, resumed from across runs, which tags are
// whole, and the optional tags' states.
#include "framework/subpackage/service/DownloadRecords.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>

#include "framework/subpackage/bridge/CoreBridge.h"
#include "framework/subpackage/container/detail/CatalogueEntries.h"
#include "framework/subpackage/service/CatalogueCache.h"
#include "framework/subpackage/service/DownloadServiceConstants.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Asset::Subpackage {

using Bridge::CoreBridge;

namespace {

using Constants = DownloadServiceConstants;

// These words are the contents of the optional tags' mark files, and ParseOptionalTagState reads
// them back. Changing one makes marks already on disk unreadable as a state.
const char* OptionalTagStateName(Core::Service::OptionalTagState value) {
    switch (value) {
    case Core::Service::OptionalTagState::None:
        return "None";
    case Core::Service::OptionalTagState::Process:
        return "Process";
    case Core::Service::OptionalTagState::Complete:
        return "Complete";
    case Core::Service::OptionalTagState::Delete:
        return "Delete";
    }
    return "None";
}

// Compares with the same names that are written, so both directions stay in step. The match is
// exact: different case or a trailing line break gives no state.
std::optional<Core::Service::OptionalTagState> ParseOptionalTagState(const std::string& text) {
    using S = Core::Service::OptionalTagState;
    for (S s : {S::None, S::Process, S::Complete, S::Delete})
        if (text == OptionalTagStateName(s))
            return s;
    return std::nullopt;
}

std::string ReadText(const std::string& path) {
    const auto bytes = Platform::FileSystem::ReadAllBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Steady time, unaffected by changes of the system clock; only differences between two readings
// have a meaning.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Appends "\r\n" + name for each name; raises on any failed write, so a full disk leaves the names unrecorded
// (fetched again) rather than recorded without their line.
void AppendNames(const std::string& path, const std::vector<std::string>& names) {
    // The break comes before the name, so a and b become a break, a, a break, b. A record can thus
    // be appended to without knowing how it ended, and it begins with an empty line.
    std::string text;
    for (const auto& name : names) {
        text += Constants::kRecordLineBreak;
        text += name;
    }
    // Append mode creates a missing file, even for an empty list of names. Binary mode keeps the
    // line break exactly as given.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr)
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closed before either result is tested, so a failed write does not leak the handle. Buffered
    // data may reach the disk only on closing, so a failed close counts as a failed write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw std::runtime_error("cannot append to " + path);
}

// A set, so a name recorded twice counts once.
std::unordered_set<std::string> LinesOf(const std::string& path) {
    const auto lines = CoreBridge::FileUtil::LoadAllLines(path);
    return {lines.begin(), lines.end()};
}

// A record rebuilt from the disk: the names of `scope` whose files are in place, in catalogue order, each also
// put into `names`.
std::vector<std::string> NamesInPlace(const std::vector<SubPackageResFileInfoPtr>& scope,
                                      std::unordered_set<std::string>& names) {
    std::vector<std::string> present;
    for (const auto& info : scope)
        if (DownloadRecords::FileInPlace(info)) {
            names.insert(info->ResName);
            present.push_back(info->ResName);
        }
    return present;
}

} // namespace

// The required record's path is built here from the plain ready folder. ResetLevel clears only
// readyTagDir, so that path stays the same when the level changes.
DownloadRecords::DownloadRecords(CatalogueCache& catalogues, Owner owner)
    : catalogues(catalogues), owner(std::move(owner)) {
    readyTagDir = SettingRealPath(Constants::kReadyTagFolder);
    readyOptionalTagDir = SettingRealPath(Constants::kReadyOptionalTagFolder);
    requiredRecordPath = readyTagDir + "/" + Constants::kProcessedFileRecordFile;
    CoreBridge::FileUtil::EnsureFolder(requiredRecordPath);
    CoreBridge::FileUtil::EnsureFolder(readyOptionalTagDir + "/" + Constants::kProcessedFileRecordFile);
}

// --- folders and paths ---

std::string DownloadRecords::SettingRealPath(const std::string& name) {
    return CoreBridge::OuterPackage::GetRealPath(CoreBridge::VFileSystem::GetVorexSettingPath(name));
}

// Built on first use after ResetLevel and then kept; with a level set, the level becomes a
// subfolder. It takes recordLock, so a caller that already holds that lock must fetch the path
// beforehand. The same goes for AllReadyMarkPath, which calls it.
std::string DownloadRecords::ReadyTagDir() {
    // Read before recordLock is taken, so the cache's lock is not taken inside it here.
    const std::string level = catalogues.Level();
    std::lock_guard lock(recordLock);
    if (readyTagDir.empty())
        readyTagDir = SettingRealPath(level.empty() ? std::string(Constants::kReadyTagFolder)
                                                    : std::string(Constants::kReadyTagFolder) + "/" + level);
    return readyTagDir;
}

std::string DownloadRecords::AllReadyMarkPath() {
    return ReadyTagDir() + "/" + Constants::kAllTagReadyMarkFile;
}

// Removes the plain folder with everything below it: the marks of the levels in their subfolders
// and the required record as well. EnsureMarkFolders is the counterpart that prepares the folders
// again.
void DownloadRecords::ClearSubpackageReadyTagFolder() {
    const std::string folder = SettingRealPath(Constants::kReadyTagFolder);
    if (Platform::FileSystem::DirectoryExists(folder))
        Platform::FileSystem::DeleteDirectory(folder, true);
}

std::string DownloadRecords::GetOptionalTagMarkFilePath(const std::string& tag) const {
    return readyOptionalTagDir + "/" + tag;
}

std::string DownloadRecords::GetOptionalTagMarkFileDirPath() {
    return SettingRealPath(Constants::kReadyOptionalTagFolder);
}

// Mark and record of an optional tag lie in the same folder; the suffix keeps them apart.
std::string DownloadRecords::OptionalRecordPath(const std::string& tag) const {
    return readyOptionalTagDir + "/" + tag + Constants::kOptionalRecordSuffix;
}

bool DownloadRecords::CheckTagName(const std::string& tag) {
    return detail::CheckFileNamePart(tag);
}

void DownloadRecords::EnsureMarkFolders() {
    CoreBridge::FileUtil::EnsureFolder(ReadyTagDir() + "/" + Constants::kAllTagReadyMarkFile);
    CoreBridge::FileUtil::EnsureFolder(readyOptionalTagDir + "/" + Constants::kProcessedFileRecordFile);
}

// The next ReadyTagDir builds the folder from the level the catalogue cache has at that moment, so
// the level has to be set there before a path is asked for.
void DownloadRecords::ResetLevel() {
    std::lock_guard lock(recordLock);
    readyTagDir.clear();
}

// Tests presence only, neither size nor checksum. An entry without a save path counts as not in
// place.
bool DownloadRecords::FileInPlace(const SubPackageResFileInfoPtr& info) {
    const auto parts = info->SavePathParts();
    return parts && CoreBridge::OuterPackage::IsFileExistByPathParts(*parts);
}

// --- recording ---

void DownloadRecords::RecordProcessed(const std::string& name) {
    try {
        if (processedRes.Add(name)) {
            const Strings tags = owner.currentTags();
            // The first tag decides for the whole batch which record is used; without tags it is
            // the required one. The catalogue is asked before recordLock is taken.
            const std::string path = !tags.empty() && catalogues.IsOptionalTag(tags.front())
                                         ? OptionalRecordPath(tags.front())
                                         : requiredRecordPath;
            std::lock_guard lock(recordLock);
            auto& lines = pendingRecordLines[path];
            // Flush empties the lines but keeps the path in the order list unless it is the final
            // one. Empty lines therefore do not prove that the path is new, and the search
            // prevents a second entry.
            if (lines.empty() &&
                std::find(pendingRecordOrder.begin(), pendingRecordOrder.end(), path) == pendingRecordOrder.end())
                pendingRecordOrder.push_back(path);
            lines.push_back(name);
        }
        // Tested for a repeated name too. The second condition writes the last names of a batch
        // without waiting for the interval. Flush takes recordLock, which the block above has
        // released.
        if (NowMs() - lastRecordFlushMs.load() >= Constants::kRecordFlushMs || owner.allFilesDone())
            Flush(false);
    } catch (const std::exception& e) {
        // Errors are kept out of the log while the application is quitting.
        if (!CoreBridge::VorexCore::IsApplicationQuit())
            Platform::Log::Exception(e);
    }
}

// Extracted files go straight to the required record, without consulting the batch's tags or
// processedRes. Repeats are not filtered here; LinesOf merges them on loading.
void DownloadRecords::RecordExtracted(const std::string& name) {
    try {
        {
            std::lock_guard lock(recordLock);
            auto& lines = pendingRecordLines[requiredRecordPath];
            if (std::find(pendingRecordOrder.begin(), pendingRecordOrder.end(), requiredRecordPath) ==
                pendingRecordOrder.end())
                pendingRecordOrder.push_back(requiredRecordPath);
            lines.push_back(name);
        }
        if (NowMs() - lastRecordFlushMs.load() >= Constants::kExtractRecordFlushMs)
            Flush(false);
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
}

void DownloadRecords::Flush(bool final) {
    // Stored before the lock is taken, so other threads that finish a file meanwhile see a recent
    // flush and do not line up for another.
    lastRecordFlushMs.store(NowMs());
    std::lock_guard lock(recordLock);
    for (const auto& path : pendingRecordOrder) {
        auto found = pendingRecordLines.find(path);
        if (found == pendingRecordLines.end() || found->second.empty())
            continue;
        try {
            AppendNames(path, found->second);
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
        // Cleared after a failed append as well, so the same lines are not tried again at each
        // flush.
        found->second.clear();
    }
    // The final flush also forgets the paths, so the next batch starts with its own order.
    if (final) {
        pendingRecordLines.clear();
        pendingRecordOrder.clear();
    }
}

// --- loading ---

DownloadRecords::LoadedRecord DownloadRecords::LoadRequiredRecord() {
    // Three sources are tried in order: the mark for everything, the record file, and the files on
    // disk. The last is the slow one, and its result is written back so that the next load finds a
    // record.
    LoadedRecord record;
    try {
        if (Platform::FileSystem::Exists(AllReadyMarkPath())) {
            record.allReady = true;
            return record;
        }
        // Fetched before recordLock, since it may load the catalogue from disk.
        const auto catalogue = catalogues.Bundles();
        // Held from the test for the file to the rebuilt record, so a flush cannot create or
        // extend the file in between.
        std::lock_guard lock(recordLock);
        if (Platform::FileSystem::Exists(requiredRecordPath)) {
            record.names = LinesOf(requiredRecordPath);
            return record;
        }
        const auto present = NamesInPlace(catalogue->ResFileList, record.names);
        // A failed write costs only the saved copy: the names found are still returned. Other
        // failures reach the outer handler, which returns an empty record.
        try {
            AppendNames(requiredRecordPath, present);
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
        record = {};
    }
    return record;
}

DownloadRecords::LoadedRecord DownloadRecords::LoadOptionalRecord(const std::string& tag) {
    LoadedRecord record;
    try {
        // A complete tag needs no names: allReady stands for all its files.
        if (GetOptionalTagState(tag) == OptionalTagState::Complete) {
            record.allReady = true;
            return record;
        }
        const auto info = catalogues.Optional()->GetTagInfoData(tag);
        const std::string path = OptionalRecordPath(tag);
        std::lock_guard lock(recordLock);
        if (Platform::FileSystem::Exists(path)) {
            record.names = LinesOf(path);
            return record;
        }
        // The names are collected before the write starts, so if the append fails the handler logs
        // it and the record returned still has them.
        AppendNames(path, NamesInPlace(info->ResFileList, record.names));
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(Constants::kOptionalRecordFailed) + tag);
        Platform::Log::Exception(e);
    }
    return record;
}

void DownloadRecords::FillProcessed(const std::vector<SubPackageResFileInfoPtr>& scope, const LoadedRecord& record,
                                    const std::string& /*recordPath*/) {
    // Only allReady and the files on disk decide here. A file in place counts even when the record
    // has no line for it, and allReady skips the look at the disk.
    try {
        for (const auto& info : scope) {
            // A record line is trusted only while its file is there: a run killed after recording, or a file
            // deleted since, is fetched again.
            if (record.allReady || FileInPlace(info))
                processedRes.Add(info->ResName);
        }
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
}

// --- checks ---

bool DownloadRecords::CheckTagData(const std::string& tag, bool withCrc) {
    // Presence comes first, and the checksum, which has to read the whole file, only on request.
    const auto check = [&](const SubPackageResFileInfoPtr& info) {
        if (!FileInPlace(info))
            return false;
        return !withCrc || CoreBridge::CRC32Util::GetCrc32FromFile(info->SavePath()) == info->Crc32;
    };
    const auto catalogue = catalogues.Bundles();
    if (catalogue->ContainsTag(tag)) {
        const Strings* names = nullptr;
        // A tag without a list of files has nothing that could be missing, so it passes.
        if (!catalogue->TryGetTag2ResFileNames(tag, names) || names == nullptr)
            return true;
        for (const auto& name : *names) {
            SubPackageResFileInfoPtr info;
            // Names the catalogue has no entry for are passed over and do not fail the tag.
            if (catalogue->TryGetResFileInfo(name, info) && !check(info))
                return false;
        }
        return true;
    }
    if (catalogues.IsOptionalTag(tag)) {
        for (const auto& info : catalogues.Optional()->GetTagInfoData(tag)->ResFileList)
            if (!check(info))
                return false;
    }
    // Reached by an optional tag whose files all passed, and by a tag found in neither catalogue.
    return true;
}

// Looks at the files that the tags already checked do not cover. One checked tag is enough: a file
// tagged a and b is skipped when b was checked. Files without tags are always examined.
bool DownloadRecords::CheckAllRequiredData(const std::unordered_set<std::string>& checkedTags, bool withCrc) {
    for (const auto& info : catalogues.Bundles()->ResFileList) {
        bool covered = false;
        if (info->Tags)
            for (const auto& t : *info->Tags)
                covered = covered || checkedTags.count(t) > 0;
        if (covered)
            continue;
        if (!FileInPlace(info))
            return false;
        if (withCrc && CoreBridge::CRC32Util::GetCrc32FromFile(info->SavePath()) != info->Crc32)
            return false;
    }
    return true;
}

// --- marks ---

void DownloadRecords::WriteAllReadyMark() {
    const std::string mark = AllReadyMarkPath();
    // An existing mark is left alone. Checks ask only whether the file exists, not what it
    // contains.
    if (!Platform::FileSystem::Exists(mark)) {
        CoreBridge::FileUtil::EnsureFolder(mark);
        CoreBridge::FileUtil::SaveFileText(Constants::kAllTagReadyMarkFile, mark);
    }
}

// An empty tag stands for all required content. The mark is written before the record is deleted,
// so an interruption between the two leaves the mark, which LoadRequiredRecord looks at first.
void DownloadRecords::MarkReady(const std::string& tag) {
    try {
        if (tag.empty()) {
            WriteAllReadyMark();
            {
                // Taken only after WriteAllReadyMark, which needs recordLock for its path, and
                // released before the owner is called.
                std::lock_guard lock(recordLock);
                CoreBridge::FileUtil::DeleteFile(requiredRecordPath);
            }
            owner.allRequiredReady();
        } else if (catalogues.IsOptionalTag(tag)) {
            ChangeOptionalTagState(tag, OptionalTagState::Complete);
        } else if (CheckTagName(tag)) {
            const std::string mark = ReadyTagDir() + "/" + tag;
            if (!Platform::FileSystem::Exists(mark)) {
                CoreBridge::FileUtil::EnsureFolder(mark);
                CoreBridge::FileUtil::SaveFileText(tag, mark);
            }
        }
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
    if (tag.empty())
        return;
    // Told after a caught failure too, so the owner hears that the tag is ready even if its mark
    // could not be written.
    owner.tagReady(tag);
}

// The cheap answers come first: the mark or the optional state. Only a deep check goes on to the
// record and the files, and when it finds the tag whole it leaves a mark, so the next check is
// cheap again.
bool DownloadRecords::ReadyCheck(const std::string& tag, bool deep) {
    try {
        if (tag.empty())
            return Platform::FileSystem::Exists(AllReadyMarkPath());
        if (catalogues.IsOptionalTag(tag))
            return GetOptionalTagState(tag) == OptionalTagState::Complete;
        const auto catalogue = catalogues.Bundles();
        if (!catalogue->ContainsTag(tag) || !detail::IsSafeFileNamePart(tag)) {
            Platform::Log::Error(std::string(Constants::kInvalidTag) + tag);
            return false;
        }
        const std::string mark = ReadyTagDir() + "/" + tag;
        if (Platform::FileSystem::Exists(mark))
            return true;
        if (!deep)
            return false;
        // Loaded before the lock below, because it takes recordLock itself.
        LoadedRecord record = LoadRequiredRecord();
        const Strings* names = nullptr;
        catalogue->TryGetTag2ResFileNames(tag, names);
        std::vector<std::string> added;
        bool whole = true;
        {
            std::lock_guard lock(recordLock);
            if (names != nullptr)
                for (const auto& name : *names) {
                    // A name in the record is accepted as it stands; the disk is consulted only
                    // for names the record lacks.
                    if (record.allReady || record.names.count(name) > 0)
                        continue;
                    SubPackageResFileInfoPtr info;
                    if (catalogue->TryGetResFileInfo(name, info) && FileInPlace(info)) {
                        record.names.insert(name);
                        added.push_back(name);
                        continue;
                    }
                    // One missing file settles the answer, so the remaining names are not looked
                    // up.
                    whole = false;
                    break;
                }
            // Files found on disk are recorded even when the tag is not whole, which saves the
            // next check from looking for them again.
            if (!added.empty() && !record.allReady) {
                try {
                    AppendNames(requiredRecordPath, added);
                } catch (const std::exception& e) {
                    Platform::Log::Exception(e);
                }
            }
        }
        if (!whole)
            return false;
        // The mark is an empty file, as only its existence counts. Without the folder nothing is
        // written, and the next deep check does the work again.
        if (Platform::FileSystem::DirectoryExists(ReadyTagDir()))
            Platform::FileSystem::WriteAllBytes(mark, {});
        return true;
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
        return false;
    }
}

// --- sizes ---

void DownloadRecords::SizeOf(const Strings& tags, bool tagsGiven, double& completed, double& total) {
    completed = 0;
    total = 0;
    // Shared by both passes, so a file belonging to several tags counts once: a file of 10 bytes
    // listed under two tags adds 10, not 20.
    std::unordered_set<std::string> counted;
    const bool downloading = owner.downloading();
    const Strings current = owner.currentTags();
    const auto inBatch = [&](const std::string& tag) {
        return downloading && std::find(current.begin(), current.end(), tag) != current.end();
    };
    bool allOptional = tagsGiven;
    if (tagsGiven) {
        for (const auto& tag : tags) {
            if (!catalogues.IsOptionalTag(tag)) {
                allOptional = false;
                continue;
            }
            try {
                bool complete = GetOptionalTagState(tag) == OptionalTagState::Complete;
                std::unordered_set<std::string> names;
                if (!complete) {
                    // For a tag of the running batch processedRes is more up to date than the
                    // record file, whose lines may still be queued.
                    if (inBatch(tag)) {
                        names = processedRes.GetValues();
                    } else {
                        auto record = LoadOptionalRecord(tag);
                        complete = record.allReady;
                        names = std::move(record.names);
                    }
                }
                for (const auto& info : catalogues.Optional()->GetTagInfoData(tag)->ResFileList) {
                    if (!counted.insert(info->ResName).second)
                        continue;
                    total += info->FileSize();
                    if (complete || names.count(info->ResName) > 0)
                        completed += info->FileSize();
                }
            } catch (const std::exception& e) {
                // A tag that fails is logged, and the sums go on with the next one.
                Platform::Log::Exception(e);
            }
        }
        if (allOptional)
            return;
    }
    const auto catalogue = catalogues.Bundles();
    bool allReady = Platform::FileSystem::Exists(AllReadyMarkPath());
    // Filled by the first tag that is not ready and reused for the others, so the record is loaded
    // at most once per call unless loading fails.
    std::optional<std::unordered_set<std::string>> names;
    const Strings& required = tagsGiven ? tags : catalogue->TagSequence;
    for (const auto& tag : required) {
        // Passes over the optional tags of a mixed list, which the first pass has already added.
        if (!catalogue->ContainsTag(tag))
            continue;
        try {
            // A shallow check, so asking for a size does not start a search for files for each
            // tag.
            const bool ready = !allReady && ReadyCheck(tag, false);
            if (!allReady && !ready && !names) {
                const bool requiredDownloading =
                    downloading && !current.empty() && !catalogues.IsOptionalTag(current.front());
                if (requiredDownloading) {
                    names = processedRes.GetValues();
                } else {
                    auto record = LoadRequiredRecord();
                    // The all-ready mark may have appeared since it was tested above; the later
                    // answer wins.
                    allReady = record.allReady;
                    names = std::move(record.names);
                }
            }
            const Strings* resNames = nullptr;
            if (!catalogue->TryGetTag2ResFileNames(tag, resNames) || resNames == nullptr)
                continue;
            for (const auto& name : *resNames) {
                SubPackageResFileInfoPtr info;
                // The order matters: a name is counted as seen only after the catalogue has given
                // an entry for it.
                if (!catalogue->TryGetResFileInfo(name, info) || !counted.insert(name).second)
                    continue;
                total += info->FileSize();
                if (allReady || ready || (names && names->count(name) > 0))
                    completed += info->FileSize();
            }
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
    }
}

void DownloadRecords::GetSubPackageSize(double& totalSizeOut, double& completeSize, bool includeOptional) {
    if (!includeOptional) {
        SizeOf({}, false, completeSize, totalSizeOut);
        return;
    }
    // A copy, since the optional tags are appended to it. Both kinds go through one call, so a
    // file they share is counted once.
    Strings tags = catalogues.Bundles()->TagSequence;
    for (const auto& tag : catalogues.Optional()->OptionalTags)
        tags.push_back(tag);
    SizeOf(tags, true, completeSize, totalSizeOut);
}

// A ready tag answers 0 at once. Otherwise the rest is what SizeOf has not found complete: 500 in
// total with 200 done gives 300.
double DownloadRecords::GetSizeToDownloadOfTag(const std::string& tag) {
    if (ReadyCheck(tag, false))
        return 0;
    double completed = 0;
    double total = 0;
    SizeOf({tag}, true, completed, total);
    return total - completed;
}

bool DownloadRecords::IsHardDiskEnough(const Strings& tags) {
    // No tags means all required content, and its mark means that nothing is left to fetch, so
    // even a full disk is enough.
    if (tags.empty() && Platform::FileSystem::Exists(AllReadyMarkPath()))
        return true;
    double completed = 0;
    double total = 0;
    SizeOf(tags, !tags.empty(), completed, total);
    const auto free = CoreBridge::DiskUtils::CheckAvailableSpaceBytes();
    // Only the missing part needs room, plus a fixed margin: 500 in total with 200 done needs 300
    // and the margin. Exactly that much is enough.
    return static_cast<double>(free) >= total - completed + static_cast<double>(Constants::kDiskMargin);
}

// --- end of a batch ---

void DownloadRecords::EndOfBatch(const Strings& tags, bool nothingPending) {
    const auto catalogue = catalogues.Bundles();
    std::unordered_set<std::string> checked;
    for (const auto& tag : tags) {
        if (CheckTagData(tag, false)) {
            if (catalogues.IsOptionalTag(tag))
                catalogues.Optional()->DisposeTagData(tag);
            else
                checked.insert(tag);
            MarkReady(tag);
            continue;
        }
        // The record of a tag that failed is deleted, so the next load rebuilds it from the files
        // really in place.
        try {
            if (catalogues.IsOptionalTag(tag)) {
                std::lock_guard lock(recordLock);
                CoreBridge::FileUtil::DeleteFile(OptionalRecordPath(tag));
            } else {
                std::lock_guard lock(recordLock);
                CoreBridge::FileUtil::DeleteFile(requiredRecordPath);
            }
        } catch (const std::exception& e) {
            Platform::Log::Exception(e);
        }
        Platform::Log::Error(std::string(Constants::kIntegrityFailed) + tag);
    }
    if ((checked.size() == catalogue->TagSequence.size() || nothingPending) &&
        !Platform::FileSystem::Exists(AllReadyMarkPath())) {
        // Every required tag passed in this batch, so the mark is written without another walk
        // over the files.
        if (checked.size() == catalogue->TagSequence.size()) {
            MarkReady("");
        } else {
            const auto record = LoadRequiredRecord();
            // The one extra name matches the empty line with which an appended record begins: 3
            // files give 4 lines. The count is a cheap filter before the files are looked at.
            if (record.names.size() == catalogue->ResFileList.size() + 1 || record.allReady) {
                if (CheckAllRequiredData(checked, false))
                    MarkReady("");
                else
                    Platform::Log::Error(Constants::kRequiredIntegrityFailed);
            }
        }
    }
    // The local pointer has kept this method's catalogue valid up to here; from now on the next
    // use loads it anew.
    catalogues.DropBundles();
}

// --- optional tag states ---

DownloadRecords::OptionalTagState DownloadRecords::GetOptionalTagState(const std::string& tag) {
    // The tag becomes part of a path, so an unsuitable name ends here without touching the disk.
    if (!detail::IsSafeFileNamePart(tag))
        return OptionalTagState::None;
    // ChangeOptionalTagState deletes and rewrites the mark under the same lock, so a reader does
    // not meet the moment without a file.
    std::lock_guard lock(optionalStateLock);
    const std::string path = GetOptionalTagMarkFilePath(tag);
    try {
        if (!Platform::FileSystem::Exists(path))
            return OptionalTagState::None;
        const std::string content = ReadText(path);
        // An empty mark reads as None without a message, while unknown text is logged first and
        // then also reads as None.
        if (content.empty())
            return OptionalTagState::None;
        if (const auto parsed = ParseOptionalTagState(content))
            return *parsed;
        Platform::Log::Error(std::string(Constants::kParseOptionalTagBegin) + tag + Constants::kParseOptionalTagMiddle +
                             content);
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
    return OptionalTagState::None;
}

void DownloadRecords::ChangeOptionalTagState(const std::string& tag, OptionalTagState type) {
    if (!CheckTagName(tag))
        return;
    try {
        CoreBridge::FileUtil::EnsureFolder(GetOptionalTagMarkFilePath(tag));
        {
            std::lock_guard lock(optionalStateLock);
            const std::string path = GetOptionalTagMarkFilePath(tag);
            // None is stored as the absence of the file, so for that state the deletion is the
            // whole change.
            CoreBridge::FileUtil::DeleteFile(path);
            if (type != OptionalTagState::None)
                CoreBridge::FileUtil::SaveFileText(OptionalTagStateName(type), path);
        }
        // Taken after optionalStateLock has been released, so the two are not nested. The progress
        // record goes with each change: a complete tag no longer needs it, and for other states
        // the next load rebuilds it from disk.
        std::lock_guard lock(recordLock);
        CoreBridge::FileUtil::DeleteFile(OptionalRecordPath(tag));
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
}

// Takes back what claims that the damaged file is present: its entry in processedRes, the file,
// the mark for everything, the required record and the marks of its tags. The names of optional
// tags are only collected under the lock and handled after it.
void DownloadRecords::DropDamaged(const SubPackageResFileInfoPtr& info) {
    Platform::Log::Warning(std::string(Constants::kDroppedDamaged) + info->ResName);
    Strings optionalTags;
    try {
        // Removed first, so that RecordProcessed can add and record the name again once the file
        // has been fetched anew.
        processedRes.Remove(info->ResName);
        CoreBridge::FileUtil::DeleteFile(info->SavePath());
        const std::string readyDir = ReadyTagDir(); // takes recordLock itself
        const std::string allReady = AllReadyMarkPath();
        std::lock_guard lock(recordLock);
        // One missing file makes the mark for everything untrue, and while it exists
        // LoadRequiredRecord looks no further.
        CoreBridge::FileUtil::DeleteFile(allReady);
        // Rebuilt from the files in place at its next load, so the dropped name is no longer in it.
        CoreBridge::FileUtil::DeleteFile(requiredRecordPath);
        if (info->Tags)
            for (const auto& tag : *info->Tags) {
                if (catalogues.IsOptionalTag(tag))
                    optionalTags.push_back(tag);
                else if (CheckTagName(tag))
                    CoreBridge::FileUtil::DeleteFile(readyDir + "/" + tag);
            }
    } catch (const std::exception& e) {
        Platform::Log::Exception(e);
    }
    // Outside recordLock: the state change takes the optional lock first.
    for (const auto& tag : optionalTags)
        if (GetOptionalTagState(tag) == OptionalTagState::Complete)
            ChangeOptionalTagState(tag, OptionalTagState::Process);
        else if (CheckTagName(tag)) {
            // A tag that was not complete keeps its state and loses only its record, which would
            // still list the dropped file.
            std::lock_guard lock(recordLock);
            CoreBridge::FileUtil::DeleteFile(OptionalRecordPath(tag));
        }
}

// After files have been removed the optional records may name some that are gone, so they are
// deleted and complete tags go back to Process. The next LoadOptionalRecord then rebuilds the list
// from the files in place.
void DownloadRecords::OnDeleteRedundantFile() {
    for (const auto& tag : catalogues.Optional()->OptionalTags) {
        if (!detail::IsSafeFileNamePart(tag))
            continue;
        {
            // Released before the state calls below, since ChangeOptionalTagState takes recordLock
            // itself.
            std::lock_guard lock(recordLock);
            CoreBridge::FileUtil::DeleteFile(OptionalRecordPath(tag));
        }
        if (GetOptionalTagState(tag) == OptionalTagState::Complete)
            ChangeOptionalTagState(tag, OptionalTagState::Process);
    }
}

} // namespace Vorex::Framework::Asset::Subpackage
