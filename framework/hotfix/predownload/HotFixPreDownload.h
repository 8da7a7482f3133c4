// framework/hotfix/predownload/HotFixPreDownload.h
//
// HotFixPreDownload — fetches the archives of patches that are not open yet in the background, one after another,
// to their normal save paths (where the update's download step finds them complete later): on Wi-Fi only unless
// carrier data is allowed, at the configured speed limit, with pause, resume and stop. Network conditions are
// looked at every 3 seconds of frame time. One per process, a component on the kept scene object
// "HotFixPreDownload".
// NOTE IsPause() answers true when NOT paused and false while paused: hot-loaded code reads it so.
// NOTE pausing, stopping and waiting for Wi-Fi drop the downloader (its late completion is ignored); the next start
// makes a new one, which resumes from the partly written file.
// Threads: main thread. The downloader's finish callback comes on its thread and only queues the handling to the
// main thread (VorexCore::AddMainThreadTask), so every field is changed on the main thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/version/HotfixLocalConfig.h"
#include "platform/engine/Behaviour.h"

namespace Vorex::Core::Service::Http {
class IDefaultHttpDownloader;
}

namespace Vorex::Framework::Hotfix {

enum class PreDownloadState : std::int32_t {
    None = 0,
    Inited = 1,
    WaitingToDownload = 2,
    Downloading = 3,
    WaitLocalAreaNetwork = 4,
    DownloadError = 5,
    Pause = 6,
    Finish = 7,
};

class HotFixPreDownload : public Platform::Behaviour {
public:
    static constexpr const char* kSceneObjectName = "HotFixPreDownload";
    static constexpr float kCheckInterval = 3.0f;
    static constexpr std::int32_t kRetries = 2;

    static HotFixPreDownload& Instance();

    void Init(const std::vector<HFPatchConfigData>& patchDatas, const HotfixLocalConfig& localConfig,
              std::vector<std::string> serverUrls);
    void Add(const std::vector<HFPatchConfigData>& patchDatas);
    // False, nothing changed, when the archives' missing bytes do not fit (equal to the free space included).
    bool Run();
    void StopDownload();
    void PauseDownload();
    void ResumeDownload();
    bool IsDownloading() const;
    bool IsPause() const;
    std::vector<std::string> GetDownloadingVersions() const;
    PreDownloadState State() const { return state.load(); }

    void Update() override;
    void OnApplicationQuit() override;

private:
    void StartDownload();
    void OnDownloadFinish(bool success);
    void Clear();
    // Aborts, disposes and forgets the downloader; its late completion is ignored. A later start resumes from the
    // partly written file.
    void DropDownloader();
    bool CanUseNetwork() const;

    std::atomic<PreDownloadState> state{PreDownloadState::None};
    std::shared_ptr<Core::Service::Http::IDefaultHttpDownloader> downloader;
    std::optional<std::vector<HFPackagePatchInfo>> packages;
    std::size_t index = 0;
    std::optional<HotfixLocalConfig> localConfig;
    std::vector<std::string> serverUrls;
    std::int32_t retriesLeft = kRetries;
    float timer = 0;
    std::uint64_t m_generation = 0; // of the current downloader; main thread
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Vorex::Framework::Hotfix
