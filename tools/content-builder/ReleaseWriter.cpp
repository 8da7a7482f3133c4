/*
 * Publishes a chain of versions as control documents, patch archives and whole files.
 * ParseDescription turns JSON into the description that Write takes. Write checks the names,
 * completes overlay versions into whole trees, then walks neighbouring pairs: PatchMaker fills a
 * staging folder, one of the two archive writers packs it, and the finished archive is hashed for
 * the document of the older version. The working folders .trees and .staging live inside the
 * release folder and are removed on the way, so nothing else may be kept under those names.
 */
#include "tools/content-builder/ReleaseWriter.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "framework/hotfix/version/HotfixReleaseFormat.h"
#include "tools/content-builder/Md5Hex.h"
#include "tools/content-builder/PatchMaker.h"
#include "tools/content-builder/ZipWriter.h"

namespace Vorex::Tools::ContentBuilder {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The flush pushes buffered text out before the test, so a write error shows here and not
    // unseen in the destructor.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

// The files under `folder` by their "/" names, sorted, so equal trees give equal archives.
std::vector<std::string> FilesUnder(const fs::path& folder) {
    std::vector<std::string> names;
    // Only regular files are listed; an empty folder therefore leaves no trace in an archive.
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            names.push_back(fs::relative(item.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// The same rule the client applies to versions, which become parts of its paths.
void CheckVersion(const std::string& version) {
    // Slashes are not in the permitted set, so a name cannot span folders. Dots are, which is why
    // "." and ".." need their own tests.
    const bool ok = !version.empty() && version.size() <= 64 && version != "." && version != ".." &&
                    std::all_of(version.begin(), version.end(), [](char c) {
                        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                               c == '_' || c == '-';
                    });
    if (!ok)
        throw std::runtime_error("release version refused: \"" + version + "\"");
}

// Frees the libarchive writer on every way out of WriteTarZstd, including a throw from its check.
struct ArchiveDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};

// Describes the step that leads to `to`, for the document of version `from`. Empty optional texts
// are left out rather than written as "", and a null `archive` leaves out all Patch members. The
// ordered JSON type keeps members in the order they are added.
Json Entry(const ReleaseVersion& to, const std::string& from, const ReleaseArchive* archive) {
    Json entry{{"Type", static_cast<std::int32_t>(to.type)}, {"SourceVersion", from}, {"TargetVersion", to.version}};
    if (!to.openTime.empty())
        entry["OpenTime"] = to.openTime;
    if (!to.appStoreUrl.empty())
        entry["AppStoreUrl"] = to.appStoreUrl;
    if (archive) {
        entry["PatchMd5"] = archive->md5;
        entry["PatchPath"] = archive->path;
        entry["PatchSize"] = archive->size;
        entry["PatchContentSize"] = archive->contentSize;
        entry["PatchCompressType"] = static_cast<std::int32_t>(to.compress);
    }
    return entry;
}

} // namespace

void ReleaseWriter::WriteZip(const fs::path& folder, const fs::path& archivePath) {
    ZipWriter zip(archivePath.string());
    for (const std::string& name : FilesUnder(folder))
        zip.AddFile(name, ReadFile(folder / name), true);
    zip.Close();
}

void ReleaseWriter::WriteTarZstd(const fs::path& folder, const fs::path& archivePath) {
    std::unique_ptr<archive, ArchiveDeleter> a(archive_write_new());
    // Anything but ARCHIVE_OK counts as failure, warnings included. The library may have no
    // message, hence the fallback text.
    auto check = [&](int rc) {
        if (rc != ARCHIVE_OK)
            throw std::runtime_error(std::string("zstd archive ") + archivePath.string() + ": " +
                                     (archive_error_string(a.get()) ? archive_error_string(a.get()) : "failed"));
    };
    // Format and filter have to be chosen before the output is opened, and the output opened
    // before the first header.
    check(archive_write_set_format_pax_restricted(a.get()));
    check(archive_write_add_filter_zstd(a.get()));
    check(archive_write_open_filename(a.get(), archivePath.string().c_str()));
    for (const std::string& name : FilesUnder(folder)) {
        const std::vector<std::uint8_t> bytes = ReadFile(folder / name);
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        // A tar header stores the size ahead of the data, so the file is read in full before its
        // header is written.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_mtime(entry.get(), 0, 0); // equal input, equal archive
        check(archive_write_header(a.get(), entry.get()));
        // Empty files consist of a header only. A short write returns a count and not an error
        // code, so it is passed to check as a fatal one.
        if (!bytes.empty() &&
            archive_write_data(a.get(), bytes.data(), bytes.size()) != static_cast<la_ssize_t>(bytes.size()))
            check(ARCHIVE_FATAL);
    }
    // Closing writes the end of the tar and of the compressed stream; those errors would be lost
    // if it were left to the deleter.
    check(archive_write_close(a.get()));
}

std::vector<ReleaseArchive> ReleaseWriter::Write(const ReleaseDescription& description, const fs::path& releaseDir,
                                                 const fs::path& localConfigPath) {
    if (description.versions.empty())
        throw std::runtime_error("a release needs at least one version");
    // Channel and versions become folder and file names below, so all are checked before anything
    // is created or removed.
    CheckVersion(description.channel);
    for (const ReleaseVersion& v : description.versions)
        CheckVersion(v.version);
    fs::create_directories(releaseDir);
    const fs::path staging = releaseDir / ".staging";
    // A version given as an overlay is laid out whole first, so every step compares two whole trees.
    const fs::path trees = releaseDir / ".trees";
    // A run that threw may have left trees here, and the plain recursive copy below fails on files
    // that already exist.
    fs::remove_all(trees);
    std::vector<ReleaseVersion> versions = description.versions;
    // Runs in ascending order because an overlay builds on the tree before it, which may itself
    // have just been laid out. With a tree for 1.0 and overlays for 1.1 and 1.2, version 1.2
    // starts from .trees/1.1.
    for (std::size_t i = 0; i < versions.size(); ++i) {
        if (!versions[i].tree.empty())
            continue;
        if (i == 0)
            throw std::runtime_error("the first version needs a tree");
        const fs::path whole = trees / versions[i].version;
        fs::create_directories(whole);
        fs::copy(versions[i - 1].tree, whole, fs::copy_options::recursive);
        if (!versions[i].overlay.empty())
            fs::copy(versions[i].overlay, whole, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Deletes come after the overlay, so a path named in both ends up gone. Removing a path
        // that does not exist is no error.
        for (const std::string& gone : versions[i].deletes)
            fs::remove(whole / gone);
        versions[i].tree = whole;
    }
    std::vector<ReleaseArchive> archives;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        const ReleaseVersion& from = versions[i];
        Json document{{"Channel", description.channel}, {"Version", from.version}};
        if (i + 1 < versions.size()) {
            const ReleaseVersion& to = versions[i + 1];
            // A store offer is tested first and so wins over the testing flag. This step makes no
            // patch, copies no whole files and adds nothing to the returned archives.
            if (to.storeRecommend) {
                document["AppRecommendPatchConfigData"] = Entry(to, from.version, nullptr);
            } else {
                fs::remove_all(staging);
                std::vector<PatchRecord> records = PatchMaker::Make(from.tree, to.tree, staging);
                // A failed diff is fetched whole from files/<target>/<virtual path>: the record names the folder.
                const std::string filesUrl = std::string(kFilesFolder) + "/" + to.version;
                for (PatchRecord& record : records) {
                    record.downloadUrl = filesUrl;
                    // A deleted path has no file in the new tree, so there is nothing to copy.
                    if (record.patchType == PatchKind::Delete)
                        continue;
                    const fs::path whole = releaseDir / kFilesFolder / to.version / record.virtualPath;
                    fs::create_directories(whole.parent_path());
                    fs::copy_file(to.tree / record.virtualPath, whole, fs::copy_options::overwrite_existing);
                }
                // Replaces the manifest that PatchMaker::Make wrote, since the download folders
                // were set on the records afterwards.
                WriteText(staging / PatchMaker::kManifestFileName, PatchMaker::ManifestJson(records));
                ReleaseArchive archive;
                archive.sourceVersion = from.version;
                archive.targetVersion = to.version;
                archive.path = std::string(kPatchFolder) + "/" + from.version + "_" + to.version +
                               (to.compress == ReleaseCompress::Zstd ? ".tar.zst" : ".zip");
                // Counts what the client will unpack, so it includes the manifest and has to run
                // while staging is still filled.
                for (const std::string& name : FilesUnder(staging))
                    archive.contentSize += static_cast<std::int64_t>(fs::file_size(staging / name));
                fs::create_directories(releaseDir / kPatchFolder);
                if (to.compress == ReleaseCompress::Zstd)
                    WriteTarZstd(staging, releaseDir / archive.path);
                else
                    WriteZip(staging, releaseDir / archive.path);
                // Hash and size come from the finished file on disk, which both writers have
                // closed by the time they return.
                const std::vector<std::uint8_t> bytes = ReadFile(releaseDir / archive.path);
                archive.md5 = Md5Hex(bytes);
                archive.size = static_cast<std::int64_t>(bytes.size());
                // A testing step wraps the same entry in an object with an empty IDFAList, under a
                // different key.
                document[to.testing ? "TestingData" : "PatchConfigData"] =
                    to.testing
                        ? Json{{"IDFAList", Json::array()}, {"PatchConfigData", Entry(to, from.version, &archive)}}
                        : Entry(to, from.version, &archive);
                archives.push_back(archive);
                fs::remove_all(staging);
            }
        }
        // Written after the archive it names is complete. The last version's document holds just
        // Channel and Version.
        WriteText(releaseDir / Framework::Hotfix::ControlDocumentPath(description.channel, from.version),
                  document.dump(1, '\t'));
    }
    fs::remove_all(trees);
    if (!localConfigPath.empty()) {
        const Json config{{"serverUrls", description.serverUrls},
                          {"channelId", description.channel},
                          {"ver", description.versions.front().version},
                          {"openHotfix", true}};
        WriteText(localConfigPath, config.dump(1, '\t'));
    }
    return archives;
}

// Only "versions" and each item's "version" are required here. A missing channel becomes an empty
// string, which Write then refuses.
ReleaseDescription ReleaseWriter::ParseDescription(const std::string& text, const fs::path& baseDir) {
    const Json json = Json::parse(text);
    ReleaseDescription d;
    d.channel = json.value("channel", std::string());
    d.serverUrls = json.value("serverUrls", std::vector<std::string>());
    for (const Json& item : json.at("versions")) {
        ReleaseVersion v;
        v.version = item.at("version").get<std::string>();
        v.tree = item.value("tree", std::string());
        if (!v.tree.empty() && v.tree.is_relative())
            v.tree = baseDir / v.tree;
        v.overlay = item.value("overlay", std::string());
        if (!v.overlay.empty() && v.overlay.is_relative())
            v.overlay = baseDir / v.overlay;
        v.deletes = item.value("delete", std::vector<std::string>());
        // Without a "type" the step keeps the struct's default, Force.
        v.type = static_cast<ReleaseEntryType>(item.value("type", static_cast<std::int32_t>(v.type)));
        v.compress = static_cast<ReleaseCompress>(item.value("compress", 0));
        v.openTime = item.value("openTime", std::string());
        v.appStoreUrl = item.value("appStoreUrl", std::string());
        v.testing = item.value("testing", false);
        v.storeRecommend = item.value("storeRecommend", false);
        d.versions.push_back(std::move(v));
    }
    return d;
}

} // namespace Vorex::Tools::ContentBuilder
