// client/shell/hotfix/TarselHotfixController.h
//
// TarselHotfixController — the patch screen: chooses the display language, drives the game's update service
// (TarselHotfixService), turns its steps into a state line and a progress bar, asks the player through one modal
// dialog (a red "yes" button and an optional green "no"), records the update's analytics events and, when the
// update has finished, loads the hot-loaded code and starts the game.
//
// Code loading trusts nothing it downloaded: before anything is deciphered, the signed code manifest is checked
// with the public key read from the built-in package itself, its version must be the current resource version, and
// every file the loading reads must have the manifest's size and stored digest; a module is mapped only when its
// deciphered image has the manifest's digest. Any failure logs which file failed and loads nothing. Each file is
// fetched, retained and checked once; its stored bytes are kept for the deciphering.
// Threads: main thread only; the dialogs are answered by the buttons' click handlers on the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/shell/hotfix/TarselHotfixService.h"
#include "framework/core/crypto/EncryptUtil.h"
#include "platform/async/Routine.h"
#include "platform/codeload/CodeManifest.h"
#include "platform/engine/Behaviour.h"

namespace Platform {
class Text;
class TextAsset;
class Slider;
class Transform;
} // namespace Platform
namespace Platform::CodeLoad {
class CodeModule;
}

namespace Vorex::Framework::Asset {
class IAssetRef;
}

namespace Vorex::Client::UI {
class UIFacade;
}
namespace Tarsel::UI {
class CButton;
}

namespace Vorex::Shell {

enum class Language : std::int32_t { zhtw = 0, en = 1, thai = 2, vi = 3 };

class TarselHotfixController : public Platform::Behaviour {
public:
    using TextTable = std::unordered_map<std::string, std::string>;
    using HotfixStep = Framework::Hotfix::HotfixStep;
    using HotfixTips = Framework::Hotfix::HotfixTips;
    using HotfixError = Framework::Hotfix::HotfixError;

    // The answer of the open dialog: set once, by the first button pressed.
    class AnswerSource {
    public:
        // False (and nothing changes) when already answered.
        bool TrySetResult(bool value);
        bool IsCompleted() const { return m_answer.has_value(); }
        bool Result() const { return m_answer.value_or(false); }

    private:
        std::optional<bool> m_answer;
    };

    // Widget names of the template.
    static constexpr const char* kTextLeftTop1 = "textLeftTop1";
    static constexpr const char* kTextLeftTop2 = "textLeftTop2";
    static constexpr const char* kSliderText2 = "sliderText2";
    static constexpr const char* kTextProgress = "textProgress";
    static constexpr const char* kTextState = "textState";
    static constexpr const char* kUiTip2 = "ui_tip_2";
    static constexpr const char* kTextTitle = "textTitle";
    static constexpr const char* kTextContent = "textContent";
    static constexpr const char* kBtnRed = "btnRed";
    static constexpr const char* kBtnGreen = "btnGreen";

    // Keys of the text tables the code uses.
    static constexpr const char* kMobileDataConfirm = "您当前处于非WIFI环境，更新需要下载\n{0}，是否继续？";
    static constexpr const char* kUpdateErrorRetry = "更新资源版本异常错误，请联系客服或重试";
    static constexpr const char* kCheckFailed = "检查资源更新失败，请联系客服或重试";
    static constexpr const char* kStartingScripts = "正在启动脚本";
    static constexpr const char* kDataFailed = "资源更新数据获取失败，请联系客服";
    static constexpr const char* kUnzipFailed = "资源解压缩失败，请联系客服或重试";
    static constexpr const char* kRetry = "重试";
    static constexpr const char* kInitFailed = "初始化数据失败，请重启游戏并重试";
    static constexpr const char* kAlertTitle = "异常提示";
    static constexpr const char* kNoConnection = "无法连接服务器，请检查您的网络连接";
    static constexpr const char* kServerData = "服务器数据异常，请联系客服或重试";
    static constexpr const char* kPreDownloadContent = "发现可预先下载新版本资源，推荐下载\n需要存储空间：{0}";
    static constexpr const char* kNewVersion = "发现新版本，需要下载{0}，是否更新？";
    static constexpr const char* kGameUpdate = "版本更新";
    static constexpr const char* kUpdating = "正在更新 {0}/{1}";
    static constexpr const char* kUnpacking = "正在解压 {0}/{1}（此过程不消耗流量）";
    static constexpr const char* kDiskFullContent = "存储空间不足，请释放部分空间后重试\n需要存储空间：{0}";
    static constexpr const char* kDiskFullTitle = "空间不足";
    static constexpr const char* kPlay = "开始游戏";
    static constexpr const char* kUpdate = "更新";
    static constexpr const char* kSkip = "跳过";
    static constexpr const char* kContinue = "继续";
    static constexpr const char* kUpdateNow = "我要更新";
    static constexpr const char* kRecommended = "推荐更新";
    static constexpr const char* kPreDownload = "预先下载";
    static constexpr const char* kInitializing = "正在初始化";
    static constexpr const char* kLoadingData = "正在加载数据";
    static constexpr const char* kBuildingWorld = "正在构建世界";
    static constexpr const char* kCheckingUpdate = "正在检查资源更新";
    static constexpr const char* kRequestingUpdate = "正在请求资源更新";
    static constexpr const char* kRepairAndRestart =
        "更新资源版本异常错误，点击重试按钮修复文件并退出游戏，然后请重启游戏并重试";
    static constexpr const char* kUpdateErrorSupport = "更新资源版本异常错误，请联系客服";
    static constexpr const char* kDownloadFailed = "资源更新下载异常，请联系客服或重试";
    static constexpr const char* kClientUpgrade = "客户端已升级新版本，请前往应用商店更新";

    // Local data keys and analytics.
    static constexpr const char* kFirstLaunchKey = "FirstLaunchKey1";
    static constexpr const char* kLanguageKey = "Language";
    static constexpr const char* kEventResReqBegin = "gameResReqBegin";
    static constexpr const char* kEventResReqSuccess = "gameResReqSuccess";
    static constexpr const char* kEventResReqResult = "gameResReqResult";
    static constexpr const char* kEventResServerFail = "resServerFail";
    static constexpr const char* kEventDllLoadComplete = "dllLoadComplete";
    static constexpr const char* kPropClientVersion = "ClientVersion";
    static constexpr const char* kPropCurVersion = "CurVersion";
    static constexpr const char* kPropTargetVersion = "TargetVersion";
    static constexpr const char* kPropResult = "result";
    static constexpr const char* kPropFailReason = "fail_reason";
    static constexpr const char* kResultFailed = "失败";

    // Texts of the screen and the logs.
    static constexpr const char* kPercent = "{0}%";
    // Size units: megabytes and kilobytes with two decimals, bytes as a count.
    static constexpr const char* kUnitMB = "MB";
    static constexpr const char* kUnitByte = "Byte";
    static constexpr const char* kUnitKB = "KB";
    static constexpr const char* kMetaListFile = "aotdlls.json";
    static constexpr const char* kMainType = "CodesMain";
    static constexpr const char* kStartGame = "StartGame";
    static constexpr const char* kNoEntry = "Please press F5 or F6 to start the game.";
    // "Load " + path + " Failed ".
    static constexpr const char* kLoadFailedPrefix = "Load ";
    static constexpr const char* kLoadFailedSuffix = " Failed ";
    // A tip of a kind the screen has no dialog for is answered as the service's defaults would (followed by the
    // tip's name).
    static constexpr const char* kNoDialogForTip = "no dialog for this tip, answered yes: ";
    // Code manifest refusals (followed by the file or what was wrong).
    static constexpr const char* kManifestMissing = "code manifest, signature or public key missing: ";
    static constexpr const char* kManifestBadSignature = "code manifest signature does not verify";
    static constexpr const char* kManifestVersion = "code manifest is for another resource version: ";
    static constexpr const char* kFileNotInManifest = "code file is not in the code manifest: ";
    static constexpr const char* kFileMismatch = "code file does not match the code manifest: ";
    static constexpr const char* kPlainMismatch = "deciphered code file does not match the code manifest: ";

    static inline std::shared_ptr<AnswerSource> tcs;
    static inline std::string TargetVersion;
    static const TextTable& lang_en();
    static const TextTable& lang_zhtw();
    static const TextTable& lang_thai();
    static const TextTable& lang_vi();

    std::shared_ptr<TarselHotfixService> hotfix;
    bool needRestart = false;
    float total = 0;
    Language language = Language::en;
    // The resource version the code manifest must be for: the service's current version, noted at finish.
    std::string codeResVersion;

    void Start() override;

    Language GetDeviceLanguage();
    // None when the chosen table lacks `key`.
    std::optional<std::string> gettext(const std::string& key) const;
    static std::string GetSize(std::int64_t bytes);
    // Shows the dialog and returns the answer source it waits on (tcs).
    std::shared_ptr<AnswerSource> show_tip(const std::string& title, const std::string& content,
                                           const std::string& textBtnRed, const std::string& textBtnGreen);
    void OnClick_btnRed();
    void OnClick_btnGreen();

    void OnProcess(HotfixStep step, std::int64_t current, std::int64_t total);
    void OnChoice(HotfixTips tips, std::shared_ptr<Core::WaitForYesOrNo> yesOrNo, std::any param);
    void OnConfirm(HotfixTips tips, std::shared_ptr<Core::WaitForTrigger> trigger, std::any param);
    void OnErrorConfirm(HotfixError error, std::shared_ptr<Core::WaitForTrigger> trigger, std::any param);
    void OnErrorChoice(HotfixError error, std::shared_ptr<Core::WaitForYesOrNo> yesOrNo, std::any param);
    void OnFinish();

    // The code loading sequence (a routine on this behaviour).
    Platform::Routine StartLoad_HotfixCodes();
    // The asset's bytes, deciphered with `key` when it is not empty; null on any failure (logged). Only files
    // of the verified code manifest are returned.
    std::optional<std::vector<std::uint8_t>> LoadFile(const std::string& virtualPath, const std::string& key);
    // Before `version` is committed, with its files in place: its signed code manifest must verify and be for
    // `version`, and every file the code loading reads must match it (the catalogues are read again first, so the
    // new bundles are what is checked). False (logged, the same refusal lines as the code loading's) refuses it.
    bool CheckCodeOf(std::string version);
    // Starts the game from a module already loaded in the process; false (logged) when none has "CodesMain".
    bool CodesInAssets();

    // The widgets, resolved by name on first use (null when the template lacks one).
    std::shared_ptr<Client::UI::UIFacade> Facade();
    std::shared_ptr<Platform::Text> TextWidget(const char* name);
    std::shared_ptr<Platform::Slider> ProgressBar();
    std::shared_ptr<Platform::Transform> TipRoot();
    std::shared_ptr<Tarsel::UI::CButton> Button(const char* name);

private:
    Platform::Routine ChoiceRoutine(HotfixTips tips, std::shared_ptr<Core::WaitForYesOrNo> yesOrNo, std::any param);
    Platform::Routine ConfirmRoutine(HotfixTips tips, std::shared_ptr<Core::WaitForTrigger> trigger, std::any param);
    Platform::Routine ErrorConfirmRoutine(HotfixError error, std::shared_ptr<Core::WaitForTrigger> trigger,
                                          std::any param);
    Platform::Routine ErrorChoiceRoutine(HotfixError error, std::shared_ptr<Core::WaitForYesOrNo> yesOrNo,
                                         std::any param);
    void RegistCallbacks();
    void UnregistCallbacks();
    // What every question does first: its analytics record, the target version label, needRestart.
    void NoteQuestion(HotfixTips tips);
    static Platform::WaitUntil Answered(std::shared_ptr<AnswerSource> answer);
    void SetProgress(float value, const std::string& percent, const std::string& state);
    void SetText(const char* widget, const std::string& text);
    std::string Text(const std::string& key) const { return gettext(key).value_or(std::string()); }
    void RecordResult(const std::string& result, const std::string& reason);
    // The verified manifest, or none (logged).
    std::optional<Platform::CodeLoad::CodeManifest> VerifyCodeManifest();
    // The entry of `path` when `stored` has its size and stored digest; null (logged) otherwise.
    const Platform::CodeLoad::CodeManifestFile* CheckStored(const std::string& path,
                                                            const std::vector<std::uint8_t>& stored);
    // A code file fetched once through the asset manager (its asset kept for the process), with the manifest entry
    // its stored bytes matched.
    struct CheckedFile {
        std::string path;
        std::shared_ptr<const Platform::TextAsset> asset;
        const Platform::CodeLoad::CodeManifestFile* entry = nullptr;
        const std::vector<std::uint8_t>& Stored() const;
    };
    // None when the asset is missing or is no text asset; none (logged) when its stored bytes do not match.
    std::optional<CheckedFile> LoadChecked(const std::string& virtualPath);
    // The stored bytes deciphered with `key`, the time added to `total`; none (logged) when they do not decipher.
    std::optional<std::vector<std::uint8_t>> Decipher(const CheckedFile& file, const std::string& key);
    // The same through `sink`, in pieces: false when they do not decipher (logged) or the sink refuses one.
    bool DecipherInto(const CheckedFile& file, const std::string& key, const Core::EncryptUtil::PlainSink& sink);
    // Decipher, then the deciphered bytes against the manifest's digest; none (logged) otherwise.
    std::optional<std::vector<std::uint8_t>> DecipherChecked(const CheckedFile& file, const std::string& key);
    // Maps the module `name` deciphered from `file`: the digest of the sealed copy the loader maps is the check of
    // the deciphered image. A failure raises (kLoadFailedPrefix + path + kLoadFailedSuffix for an image that does
    // not decipher or match, logged).
    std::shared_ptr<Platform::CodeLoad::CodeModule> LoadModule(const std::string& name, const CheckedFile& file,
                                                               const std::string& key);
    // Every file the code loading reads, fetched once and checked against the verified manifest.
    struct CodeFiles {
        std::string settingsPath;
        std::optional<std::vector<std::uint8_t>> storedSettings;
        const Platform::CodeLoad::CodeManifestFile* settingsEntry = nullptr;
        std::vector<std::string> list;    // the metadata list's entries
        std::vector<std::string> modules; // ExtraFiles, then CodeFile
        std::vector<CheckedFile> metadata, images;
    };
    // False (logged) when the manifest or a file fails; a metadata list that cannot be had raises on the `last`
    // attempt (kLoadFailedPrefix + path + kLoadFailedSuffix).
    bool FetchCheckedCode(CodeFiles& files, bool last);
    // Releases the kept asset references from index `from` on.
    void ReleaseKeptAssets(std::size_t from);

    std::shared_ptr<Client::UI::UIFacade> _facade;
    std::unordered_map<std::string, std::shared_ptr<Platform::Object>> _widgets;
    std::optional<Platform::CodeLoad::CodeManifest> m_codeManifest;
    // The finished service, kept until the code loading's first frame (see OnFinish).
    std::shared_ptr<TarselHotfixService> m_finishedHotfix;
    // The loaded assets' references, kept for the process.
    std::vector<std::shared_ptr<Framework::Asset::IAssetRef>> m_keptAssets;
    // Where the update fetched whole files from, noted at finish: a damaged stored code file comes from there again.
    std::vector<std::string> m_repairBases;
};

} // namespace Vorex::Shell
