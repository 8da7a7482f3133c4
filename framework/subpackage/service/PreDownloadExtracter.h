// framework/subpackage/service/PreDownloadExtracter.h
//
// PreDownloadExtracter — what the download service asks of the extraction of resources from fast-follow asset
// packs. Until the packs' extraction is built this one reports itself unavailable and covers no file, so the
// service always downloads: every operation is the neutral answer of an install without fast-follow packs.
// Threads: any.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Vorex::Framework::Asset::Subpackage {

// How an extraction of one resource ended.
enum class ExtractResult : std::int32_t { Success = 0, DiskFull = 8 };

class PreDownloadExtracter {
public:
    enum class ExtracterState : std::int32_t { Idle = 0, Extracting = 1, Finished = 2 };

    bool IsAvailable() const { return false; }
    bool IsResCovered(const std::string& /*res*/) const { return false; }
    void RequestRes(const std::string& /*res*/) {}
    void OnResObtained(const std::string& /*res*/) {}
    void SetAllowCarrierDataNetworkDownload(bool /*allowed*/) {}
    void ResetState() {}
    void StartExtract() {}
    void StopExtract() {}
    void FetchPacks() {}
    void CancelAndRemovePacks() {}
    ExtracterState State() const { return ExtracterState::Idle; }
    std::int32_t HighestResultFlag() const { return 0; }
    std::int64_t GetExtractedSize() const { return 0; }
    std::int64_t GetTotalExtractFileSize() const { return 0; }
    const std::vector<std::string>& Tags() const { return m_tags; }

private:
    std::vector<std::string> m_tags;
};

} // namespace Vorex::Framework::Asset::Subpackage
