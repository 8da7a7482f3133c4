// framework/hotfix/steps/HotFixUnzipBase.h
//
// HotFixUnzipBase — unpacks the current version's recorded archives one after another into
// "HotFixTemp/UnzipTemp" and merges each archive's "diffManifest.json" into the progress model before the next
// archive starts; an archive leaves the record only after its manifest was merged, so a restart unpacks only
// what is left. The manifest is deleted once merged (a later archive without one must not merge it again), and
// every record's path must pass VirtualPath::Check or the whole manifest is refused. A full disk asks for the
// bytes still to unpack and runs again once they fit. Two forms: HotfixUnzip (the pipeline's unpack step) and
// HotFixCheckAndFinishLastHotfix (finishes an unpack an earlier run left); they differ in their events only.
// Threads: main thread; the workers run on the pool and hand their completion back (VorexCore::AddMainThreadTask).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/hotfix/service/HotfixStepBase.h"

namespace Vorex::Framework::Hotfix {

class IUnzipWorker;

struct UnzipQueueItem {
    std::string ResVersion;
    std::string PackageName;
    std::string PatchPath;
    std::string UnzipPath;
    std::shared_ptr<IUnzipWorker> Worker;
};

class HotFixUnzipBase : public HotfixStepBase {
public:
    // Followed by the flag's name.
    static constexpr const char* kGenerateQueueError = "[HotfixService] UnzipError When GenerateQueue : {0}";
    static constexpr const char* kUnzipEmpty = "Unzip Empty , manifestFileName not found!";
    // "[HotfixService] [" + step name + "] ManifestFile not exist".
    static constexpr const char* kManifestNotExist = "[HotfixService] [{0}] ManifestFile not exist";
    // "[HotfixService] [" + step name + "] TopPriorityError:" + top + ", Error:" + flags + ", TopError：" + top
    // (the last colon is the full-width one).
    static constexpr const char* kTopPriorityError =
        "[HotfixService] [{0}] TopPriorityError:{1}, Error:{2}, TopError\xEF\xBC\x9A{3}";
    // Followed by the record's path: a manifest record whose path is refused refuses the whole manifest.
    static constexpr const char* kManifestRecordRefused = "[HotfixService] diffManifest.json record refused: ";
    // Followed by the parser's text.
    static constexpr const char* kManifestUnreadable = "[HotfixService] diffManifest.json unreadable: ";

    void Run() override;
    void OnEnd(bool success) override;
    void Tick() override;

protected:
    HotFixUnzipBase(HotfixService& service, HotfixStep step, std::int32_t retries)
        : HotfixStepBase(service, step, retries) {}
    virtual void OnItemStart(const UnzipQueueItem& /*item*/) {}
    virtual std::string StepName() const { return {}; }
    virtual void OnItemEnd(const UnzipQueueItem& /*item*/) {}

private:
    void UnzipNext();
    void ItemCompleted();
    void WaitForSpace();

    std::int64_t totalBytes = 0;
    std::int64_t finishedBytes = 0;
    std::vector<UnzipQueueItem> queue;
    std::shared_ptr<UnzipQueueItem> current;
};

class HotfixUnzip final : public HotFixUnzipBase {
public:
    explicit HotfixUnzip(HotfixService& service) : HotFixUnzipBase(service, HotfixStep::Unzip, 1) {}

protected:
    void OnItemStart(const UnzipQueueItem& item) override;
    std::string StepName() const override { return "HotfixUnzip"; }
    void OnItemEnd(const UnzipQueueItem& item) override;
};

class HotFixCheckAndFinishLastHotfix final : public HotFixUnzipBase {
public:
    explicit HotFixCheckAndFinishLastHotfix(HotfixService& service)
        : HotFixUnzipBase(service, HotfixStep::CheckAndFinishLastUnzip, 1) {}

protected:
    void OnItemStart(const UnzipQueueItem& item) override;
    std::string StepName() const override { return "HotFixCheckAndFinishLastHotfix"; }
    void OnItemEnd(const UnzipQueueItem& item) override;
};

} // namespace Vorex::Framework::Hotfix
