// framework/core/filesystem/Inner2OuterCopier.h
//
// Inner2OuterCopier — copies built-in files that a library must open by plain path (the files under the
// streaming-assets folder "Cri") into the writable package, on a thread-pool thread, without holding up
// start-up. The build lists the files in the built-in record "VorexSetting/BuildinSetting/
// Inner2OuterCopyRecord.json" ({"list":["Cri/a.acb",...]}); the client copies what it lists.
//
//     Inner2OuterCopier copier([] { /* main thread */ });
//     copier.Execute();                       // returns at once
//
// - An existing writable copy is never replaced (it may be a patched one); only missing files are copied.
// - Each file is copied to "<target>.copyTemp" and renamed into place (OuterPackage::CopyFromInternal), so a
//   process killed half way leaves no partial file under a real name.
// - The copy runs once per build: after every listed file is in place the mark kDoneMarkPath is written
//   (atomically) with the build's identifier; a launch that finds the mark of its build copies nothing. A run
//   that was killed, or in which a copy failed, writes no mark, so the next launch completes the copy (no
//   record in the built-in package: nothing is copied and no mark is written).
// - Record paths are data: each passes VirtualPath before anything is looked up or written; a refused path is
//   logged and skipped. An unreadable record is logged and ends the run (no mark).
// - The completion callback runs on the main thread (through VorexCore's main-thread task queue).
// Threads: construct and Execute on the main thread. Runs are serialised: a second run waits for the first,
// so two runs never write the same temporary file.
#pragma once
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/json/JsonFields.h"

namespace Vorex::Core::FileSystem {

class Inner2OuterCopier {
public:
    static constexpr const char* kRecordFileName = "Inner2OuterCopyRecord.json";
    static constexpr const char* kDefaultFolder = "Cri";
    static constexpr const char* kMetaSuffix = ".meta";
    // Writable-package mark of a completed copy; its text is the build identifier.
    static constexpr const char* kDoneMarkPath = "VorexSetting/Inner2OuterCopyDone";
    static constexpr const char* kRecordUnreadable = "Inner2OuterCopier: the copy record cannot be read: ";
    static constexpr const char* kNoWritablePackage = "Inner2OuterCopier: the writable package is not set up.";
    static constexpr const char* kNoHub = "Inner2OuterCopier: no main-thread hub for the completion callback: ";

    // The record's JSON form.
    struct Recorder {
        std::vector<std::string> list;
        static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(Recorder, list)); }
    };

    explicit Inner2OuterCopier(std::function<void()> callback = nullptr);

    // "VorexSetting/BuildinSetting/" + kRecordFileName.
    static std::string SaveFilePath();
    const std::vector<std::string>& FolderList() const { return m_folderList; }

    // Queues the copy on the thread pool and returns at once.
    void Execute();

    // Build side: lists every file of the folder list under the streaming-assets folder (".meta" files
    // excepted; a folder-list entry that is a file is listed itself) and writes the record to the built-in
    // package's folder (InnerPackage::GetFullPath(SaveFilePath())).
    void GenRecordFile() const;
    void GenRecordFile(const std::string& streamingAssetsPath, const std::string& recordPath) const;

    // Called after each listed path is handled (copied: a copy was attempted). Returning false ends the run
    // there as a killed process would end: no mark, no callback. Tests only.
    using FileHook = std::function<bool(const std::string& virtualPath, bool copied)>;
    static void SetFileHookForTests(FileHook hook);

private:
    std::vector<std::string> m_folderList;
    std::function<void()> m_callback;
};

} // namespace Vorex::Core::FileSystem
