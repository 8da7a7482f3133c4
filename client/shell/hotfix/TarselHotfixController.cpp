/*
 * Runs the patch screen: it starts the hotfix service, shows its progress and passes its questions
 * to the player. Start sets the language first, since the texts depend on it, then registers the
 * callbacks and starts the service. A question starts a routine that opens the dialog with
 * show_tip, waits on the answer source and reports to the service's waiting object; the button
 * handlers fill that source through the static `tcs`. All questions share the one dialog. OnFinish
 * lets go of the service and starts the loading of the code.
 */
#include "client/shell/hotfix/TarselHotfixController.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "client/shell/data/LData.h"
#include "client/shell/foundation/Log.h"
#include "client/shell/record/QMRecord.h"
#include "client/ui/controls/CButton.h"
#include "client/ui/panels/UIFacade.h"
#include "framework/core/await/WaitForTrigger.h"
#include "framework/core/await/WaitForYesOrNo.h"
#include "framework/core/base/TextFormat.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/process/ProcessReset.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace Vorex::Shell {
namespace {

using Properties = std::map<std::string, nlohmann::json>;

// `tcs` and `TargetVersion` are static and would outlive a process reset, so a handler that clears
// them is registered while the program loads. The flag itself is not read; its initialiser is what
// matters.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "TarselHotfixController", [] {
        TarselHotfixController::tcs.reset();
        TarselHotfixController::TargetVersion.clear();
    });

// The names go into the recorded events and the log, so changing one changes what is recorded. A
// value outside the enum's listed members comes out as its decimal number.
std::string TipsName(Framework::Hotfix::HotfixTips tips) {
    using T = Framework::Hotfix::HotfixTips;
    switch (tips) {
    case T::AppStoreDownload:
        return "AppStoreDownload";
    case T::ForceDownload:
        return "ForceDownload";
    case T::RecommendDownload:
        return "RecommendDownload";
    case T::HardDiskFull:
        return "HardDiskFull";
    case T::PreDownload:
        return "PreDownload";
    case T::AppStoreRecommandDownload:
        return "AppStoreRecommandDownload";
    }
    return std::to_string(static_cast<std::int32_t>(tips));
}

// The pipeline's byte count (a boxed 64-bit integer; 0 when it has none).
std::int64_t ParamBytes(const std::any& param) {
    // The pointer form of any_cast answers null for another type instead of raising, and it
    // converts nothing: a boxed 32-bit integer also gives 0.
    if (const auto* value = std::any_cast<std::int64_t>(&param))
        return *value;
    return 0;
}

// 64 characters hold any finite float: at most 39 digits before the point, a sign, the point and
// two decimals.
std::string Fixed2(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

// Sets every text label of the button (its own and its children's, inactive ones included).
void SetLabelTexts(const std::shared_ptr<Tarsel::UI::CButton>& button, const std::string& text) {
    if (auto owner = button ? button->GetSceneObject() : nullptr)
        for (const auto& label : owner->GetComponentsInChildren<Platform::Text>(true))
            label->SetText(text);
}

} // namespace

// The first answer stays: a second click, on either button, changes nothing and gets false.
bool TarselHotfixController::AnswerSource::TrySetResult(bool value) {
    if (m_answer)
        return false;
    m_answer = value;
    return true;
}

// ---- Widgets ----

std::shared_ptr<Client::UI::UIFacade> TarselHotfixController::Facade() {
    // Only a found facade is kept; while there is none, each call searches again.
    if (!_facade)
        if (auto owner = GetSceneObject())
            _facade = owner->GetComponent<Client::UI::UIFacade>();
    return _facade;
}

// Finds a named widget once and keeps it in the cache that the widget getters share. A miss is
// kept too, as a null pointer, so the same name is not searched for again.
template <class T>
static std::shared_ptr<T> Resolve(TarselHotfixController& self, const char* name,
                                  std::unordered_map<std::string, std::shared_ptr<Platform::Object>>& cache) {
    auto it = cache.find(name);
    if (it == cache.end()) {
        auto facade = self.Facade();
        std::shared_ptr<Platform::Object> found = facade ? facade->GetReferenceComponentByType<T>(name) : nullptr;
        it = cache.emplace(name, std::move(found)).first;
    }
    // The cache holds the base type. A name first found as one type and later asked for as an
    // unrelated one gives null from this cast, not a new search.
    return std::dynamic_pointer_cast<T>(it->second);
}

std::shared_ptr<Platform::Text> TarselHotfixController::TextWidget(const char* name) {
    return Resolve<Platform::Text>(*this, name, _widgets);
}
std::shared_ptr<Platform::Slider> TarselHotfixController::ProgressBar() {
    return Resolve<Platform::Slider>(*this, kSliderText2, _widgets);
}
std::shared_ptr<Platform::Transform> TarselHotfixController::TipRoot() {
    return Resolve<Platform::Transform>(*this, kUiTip2, _widgets);
}
std::shared_ptr<Tarsel::UI::CButton> TarselHotfixController::Button(const char* name) {
    return Resolve<Tarsel::UI::CButton>(*this, name, _widgets);
}

// A missing label is passed over, so the screen runs on without it.
void TarselHotfixController::SetText(const char* widget, const std::string& text) {
    if (auto label = TextWidget(widget))
        label->SetText(text);
}

void TarselHotfixController::SetProgress(float value, const std::string& percent, const std::string& state) {
    if (auto bar = ProgressBar())
        bar->SetValue(value);
    SetText(kTextProgress, percent);
    SetText(kTextState, state);
}

// ---- Start and language ----

void TarselHotfixController::Start() {
    // Must come before the first Text call below, which needs the language.
    language = GetDeviceLanguage();
    hotfix = std::make_shared<TarselHotfixService>();
    // The service runs on the hub's frames and may outlive this screen: without it no code is checked, none
    // accepted.
    hotfix->versionCheck = [weak = std::weak_ptr<Platform::Object>(weak_from_this())](const std::string& version) {
        // Locking gives a strong pointer for the length of the check, so the screen cannot be
        // destroyed in the middle of it. An expired one stays null through the cast and refuses
        // the version.
        const auto self = std::static_pointer_cast<TarselHotfixController>(weak.lock());
        return self && self->CheckCodeOf(version);
    };
    // Registered before StartHotfix, so that no progress report or question of the service finds
    // the screen without a handler.
    RegistCallbacks();
    SetProgress(0, "0%", Text(kInitializing));
    const std::string current = hotfix->CurVersion();
    // With application version 1.2 and resource version 345 the label reads v1.2.345. Without a
    // resource version both labels keep what they had.
    if (!current.empty()) {
        SetText(kTextLeftTop1, "v" + Platform::Application::Version() + "." + current);
        SetText(kTextLeftTop2, "");
    }
    // This is the target as known before the service starts; NoteQuestion asks the service again
    // for the later value.
    TargetVersion = hotfix->TargetVersion();
    QMRecord::RecordTDEvent(kEventResReqBegin, Properties{{kPropClientVersion, Platform::Application::Version()},
                                                          {kPropCurVersion, current},
                                                          {kPropTargetVersion, TargetVersion}});
    hotfix->StartHotfix();
    if (auto red = Button(kBtnRed))
        red->onClick().AddListener([this] { OnClick_btnRed(); });
    if (auto green = Button(kBtnGreen))
        green->onClick().AddListener([this] { OnClick_btnGreen(); });
}

// Sets the member as well as returning the value. The first launch chooses by the system language;
// later starts read the stored choice, with English when none is stored.
Language TarselHotfixController::GetDeviceLanguage() {
    if (LData::HasDataKey(kFirstLaunchKey)) {
        language =
            static_cast<Language>(LData::Get<std::int32_t>(kLanguageKey, static_cast<std::int32_t>(Language::en)));
        return language;
    }
    // Marks the first launch as done, so the next start takes the branch above.
    LData::Save<std::int32_t>(kFirstLaunchKey, 1);
    switch (Platform::Application::GetSystemLanguage()) {
    case Platform::SystemLanguage::Thai:
        language = Language::thai;
        break;
    case Platform::SystemLanguage::Vietnamese:
        language = Language::vi;
        break;
    case Platform::SystemLanguage::ChineseTraditional:
        language = Language::zhtw;
        break;
    // System languages without a table of their own, simplified Chinese among them, get English.
    default:
        language = Language::en;
    }
    return language;
}

// English is the starting table, so a language value without a branch here still finds texts. A
// key that the chosen table lacks gives none; the other tables are not tried.
std::optional<std::string> TarselHotfixController::gettext(const std::string& key) const {
    const TextTable* table = &lang_en();
    if (language == Language::zhtw)
        table = &lang_zhtw();
    else if (language == Language::thai)
        table = &lang_thai();
    else if (language == Language::vi)
        table = &lang_vi();
    const auto it = table->find(key);
    if (it == table->end())
        return std::nullopt;
    return it->second;
}

// Bytes below 1024 are printed whole, and larger values in KB or MB with two decimals: 1023 stays
// 1023, 1536 becomes 1.50 KB and 1572864 becomes 1.50 MB. The unit is chosen before rounding, so
// 1048575 bytes show as 1024.00 KB.
std::string TarselHotfixController::GetSize(std::int64_t bytes) {
    if (bytes >= 1048576)
        return Fixed2(static_cast<float>(bytes) / 1024.0f / 1024.0f) + kUnitMB;
    if (bytes < 1024)
        return std::to_string(bytes) + kUnitByte;
    return Fixed2(static_cast<float>(bytes) / 1024.0f) + kUnitKB;
}

// ---- Callbacks ----

void TarselHotfixController::RegistCallbacks() {
    using Self = TarselHotfixController;
    // Each handler is made from this object and a method, and UnregistCallbacks makes the same
    // pairs again to take them off. A handler added here needs its counterpart there.
    hotfix->RegistOnProcess(TarselHotfixService::ProcessHandler::From(this, &Self::OnProcess));
    hotfix->RegistOnChoice(TarselHotfixService::ChoiceHandler::From(this, &Self::OnChoice));
    hotfix->RegistOnConfirm(TarselHotfixService::ConfirmHandler::From(this, &Self::OnConfirm));
    hotfix->RegistOnErrorConfirm(TarselHotfixService::ErrorConfirmHandler::From(this, &Self::OnErrorConfirm));
    hotfix->RegistOnErrorChoice(TarselHotfixService::ErrorChoiceHandler::From(this, &Self::OnErrorChoice));
    hotfix->RegistOnFinish(TarselHotfixService::FinishHandler::From(this, &Self::OnFinish));
}

// Needs `hotfix` to be set, so OnFinish calls it before handing the service over.
void TarselHotfixController::UnregistCallbacks() {
    using Self = TarselHotfixController;
    hotfix->UnregistOnProcess(TarselHotfixService::ProcessHandler::From(this, &Self::OnProcess));
    hotfix->UnregistOnChoice(TarselHotfixService::ChoiceHandler::From(this, &Self::OnChoice));
    hotfix->UnregistOnConfirm(TarselHotfixService::ConfirmHandler::From(this, &Self::OnConfirm));
    hotfix->UnregistOnErrorConfirm(TarselHotfixService::ErrorConfirmHandler::From(this, &Self::OnErrorConfirm));
    hotfix->UnregistOnErrorChoice(TarselHotfixService::ErrorChoiceHandler::From(this, &Self::OnErrorChoice));
    hotfix->UnregistOnFinish(TarselHotfixService::FinishHandler::From(this, &Self::OnFinish));
}

// Turns a progress report into the state line and the bar. Steps without a case leave the state
// line alone but still move the bar when they have a total.
void TarselHotfixController::OnProcess(HotfixStep step, std::int64_t current, std::int64_t totalCount) {
    switch (step) {
    case HotfixStep::CheckAndFinishLastPatch:
    case HotfixStep::FinishLastPatch:
    case HotfixStep::Patch:
        // These steps show their numbers as they come, while the unzip steps below show them as
        // sizes in the same text.
        SetText(kTextState,
                Core::FormatNumbered(Text(kUnpacking), {std::to_string(current), std::to_string(totalCount)}));
        break;
    case HotfixStep::CheckAndFinishLastUnzip:
    case HotfixStep::Unzip:
        SetText(kTextState, Core::FormatNumbered(Text(kUnpacking), {GetSize(current), GetSize(totalCount)}));
        break;
    case HotfixStep::RequestPatchData:
        SetText(kTextState, Text(kRequestingUpdate));
        break;
    case HotfixStep::Check:
        // Reaching the check step is taken as the sign that the resource request succeeded, so the
        // success event is sent from here.
        QMRecord::RecordTDEvent(kEventResReqSuccess, nlohmann::json(""));
        SetText(kTextState, Text(kCheckingUpdate));
        break;
    case HotfixStep::Download:
        SetText(kTextState, Core::FormatNumbered(Text(kUpdating), {GetSize(current), GetSize(totalCount)}));
        break;
    default:
        break;
    }
    // A total of 0 has no fraction: the bar and its text stay as they are.
    if (totalCount == 0)
        return;
    const float fraction = static_cast<float>(current) / static_cast<float>(totalCount);
    if (auto bar = ProgressBar())
        bar->SetValue(fraction);
    // The text is rounded up while the bar takes the exact fraction: 1 of 3 sets the bar to about
    // 0.333 and shows 34, and any progress above zero shows at least 1.
    const float percent = std::ceil(fraction * 100.0f);
    SetText(kTextProgress, Core::FormatNumbered(kPercent, {std::to_string(static_cast<std::int64_t>(percent))}));
}

// Waits until the given source has an answer. The condition shares ownership of the source, so the
// source stays alive even after `tcs` has been pointed at a newer one.
Platform::WaitUntil TarselHotfixController::Answered(std::shared_ptr<AnswerSource> answer) {
    // Outside any co_yield, so the owning closure may be a temporary here.
    return Platform::WaitUntil(std::function<bool()>([answer = std::move(answer)] { return answer->IsCompleted(); }));
}

// Opens the dialog and returns the source its buttons will answer. It does not wait; the caller
// yields on Answered. An empty `textBtnGreen` hides the green button and leaves a question with
// one button.
std::shared_ptr<TarselHotfixController::AnswerSource>
TarselHotfixController::show_tip(const std::string& title, const std::string& content, const std::string& textBtnRed,
                                 const std::string& textBtnGreen) {
    if (auto root = TipRoot())
        root->GetSceneObject()->SetActive(true);
    SetText(kTextTitle, title);
    SetText(kTextContent, content);
    SetLabelTexts(Button(kBtnRed), textBtnRed);
    if (auto green = Button(kBtnGreen)) {
        // Set in both directions, because the dialog is reused: a question with one button hides
        // the green one and the next question with two must bring it back.
        green->GetSceneObject()->SetActive(!textBtnGreen.empty());
        if (!textBtnGreen.empty())
            SetLabelTexts(green, textBtnGreen);
    }
    // Each question gets a fresh source, since an answered one keeps its first result. From here
    // on clicks reach only this source, not that of an earlier question.
    tcs = std::make_shared<AnswerSource>();
    return tcs;
}

// Red is the agreeing button: its true reaches the waiting routine, which passes it to the
// service. The dialog closes even when no question is open.
void TarselHotfixController::OnClick_btnRed() {
    if (tcs)
        tcs->TrySetResult(true);
    if (auto root = TipRoot())
        root->GetSceneObject()->SetActive(false);
}

// Green is the declining button and answers false; in the routines here it carries the skip text.
void TarselHotfixController::OnClick_btnGreen() {
    if (tcs)
        tcs->TrySetResult(false);
    if (auto root = TipRoot())
        root->GetSceneObject()->SetActive(false);
}

// Tips are recorded under their own name with no reason, errors as failed with the error's name as
// the reason.
void TarselHotfixController::RecordResult(const std::string& result, const std::string& reason) {
    QMRecord::RecordTDEvent(kEventResReqResult, Properties{{kPropResult, result}, {kPropFailReason, reason}});
}

// Common start of the tip questions. It records the tip before anything is shown, so a tip that is
// then answered without a dialog is recorded as well.
void TarselHotfixController::NoteQuestion(HotfixTips tips) {
    RecordResult(TipsName(tips), "");
    if (hotfix) {
        SetText(kTextLeftTop2, "/" + hotfix->TargetVersion());
        // A restart is needed when the installed and the target version differ: 345 against 350
        // sets the flag, 350 against 350 clears it.
        needRestart = hotfix->CurVersion() != hotfix->TargetVersion();
    }
}

// The four question callbacks return at once and leave the waiting to a routine. The waiting
// object and the parameter are moved into it, so they live as long as the question is open.
void TarselHotfixController::OnChoice(HotfixTips tips, std::shared_ptr<Core::WaitForYesOrNo> yesOrNo, std::any param) {
    Platform::StartRoutine(*this, ChoiceRoutine(tips, std::move(yesOrNo), std::move(param)));
}
void TarselHotfixController::OnConfirm(HotfixTips tips, std::shared_ptr<Core::WaitForTrigger> trigger, std::any param) {
    Platform::StartRoutine(*this, ConfirmRoutine(tips, std::move(trigger), std::move(param)));
}
void TarselHotfixController::OnErrorConfirm(HotfixError error, std::shared_ptr<Core::WaitForTrigger> trigger,
                                            std::any param) {
    Platform::StartRoutine(*this, ErrorConfirmRoutine(error, std::move(trigger), std::move(param)));
}
void TarselHotfixController::OnErrorChoice(HotfixError error, std::shared_ptr<Core::WaitForYesOrNo> yesOrNo,
                                           std::any param) {
    Platform::StartRoutine(*this, ErrorChoiceRoutine(error, std::move(yesOrNo), std::move(param)));
}

// Questions the player may decline. Every path through it must end in YesOrNo, because the service
// waits for that answer.
Platform::Routine TarselHotfixController::ChoiceRoutine(HotfixTips tips, std::shared_ptr<Core::WaitForYesOrNo> yesOrNo,
                                                        std::any param) {
    NoteQuestion(tips);
    const std::string size = GetSize(ParamBytes(param));
    std::shared_ptr<AnswerSource> answer;
    switch (tips) {
    case HotfixTips::RecommendDownload:
        answer =
            show_tip(Text(kRecommended), Core::FormatNumbered(Text(kNewVersion), {size}), Text(kUpdate), Text(kSkip));
        break;
    case HotfixTips::HardDiskFull:
        answer = show_tip(Text(kDiskFullTitle), Core::FormatNumbered(Text(kDiskFullContent), {size}), Text(kRetry),
                          Text(kSkip));
        break;
    case HotfixTips::PreDownload:
        answer = show_tip(Text(kPreDownload), Core::FormatNumbered(Text(kPreDownloadContent), {size}), Text(kUpdate),
                          Text(kSkip));
        break;
    case HotfixTips::AppStoreRecommandDownload:
        answer = show_tip(Text(kGameUpdate), Text(kClientUpgrade), Text(kUpdateNow), Text(kSkip));
        break;
    default:
        // Without a dialog nothing would ever answer: the pipeline gets the service's default answer.
        Log::Warning(kNoDialogForTip, TipsName(tips));
        yesOrNo->YesOrNo(true);
        co_return;
    }
    // The routine goes on only after a click, so Result is read once an answer exists: true for
    // the red button, false for the green one.
    co_yield Answered(answer);
    yesOrNo->YesOrNo(answer->Result());
}

// Questions with one button: the player can agree or leave the dialog open, and the service goes
// on only after Trigger.
Platform::Routine TarselHotfixController::ConfirmRoutine(HotfixTips tips, std::shared_ptr<Core::WaitForTrigger> trigger,
                                                         std::any param) {
    NoteQuestion(tips);
    const std::string size = GetSize(ParamBytes(param));
    std::shared_ptr<AnswerSource> answer;
    switch (tips) {
    case HotfixTips::AppStoreDownload:
        answer = show_tip(Text(kGameUpdate), Text(kClientUpgrade), Text(kUpdateNow), "");
        break;
    case HotfixTips::ForceDownload:
        // On a local network such as Wi-Fi a forced download starts without asking; the dialog is
        // there to confirm the use of mobile data.
        if (Platform::Application::InternetReachability() ==
            Platform::NetworkReachability::ReachableViaLocalAreaNetwork) {
            trigger->Trigger();
            co_return;
        }
        answer =
            show_tip(Text(kGameUpdate), Core::FormatNumbered(Text(kMobileDataConfirm), {size}), Text(kContinue), "");
        break;
    case HotfixTips::HardDiskFull:
        answer = show_tip(Text(kDiskFullTitle), Core::FormatNumbered(Text(kDiskFullContent), {size}), Text(kRetry), "");
        break;
    default:
        Log::Warning(kNoDialogForTip, TipsName(tips));
        trigger->Trigger();
        co_return;
    }
    co_yield Answered(answer);
    // Only an agreeing answer releases the service. With the green button hidden, a click on red
    // is the one that gives it.
    if (answer->Result())
        trigger->Trigger();
}

// Errors that offer nothing but a retry. The error selects the text, and those without a case
// share a general one.
Platform::Routine TarselHotfixController::ErrorConfirmRoutine(HotfixError error,
                                                              std::shared_ptr<Core::WaitForTrigger> trigger,
                                                              std::any param) {
    RecordResult(kResultFailed, Framework::Hotfix::HotfixErrorName(error));
    std::string content;
    switch (error) {
    case HotfixError::NetError:
        content = Text(kNoConnection);
        break;
    case HotfixError::InitError:
        content = Text(kCheckFailed);
        break;
    case HotfixError::ServerError:
        content = Text(kServerData);
        break;
    // The one error here that uses the parameter: it carries the bytes needed, and 1572864 appears
    // in the text as 1.50 MB.
    case HotfixError::HardDiskFull:
        content = Core::FormatNumbered(Text(kDiskFullContent), {GetSize(ParamBytes(param))});
        break;
    case HotfixError::DownloadError:
        content = Text(kDownloadFailed);
        break;
    case HotfixError::UnzipError:
        content = Text(kUnzipFailed);
        break;
    case HotfixError::HttpStatusCode404Error:
        content = Text(kDataFailed);
        break;
    case HotfixError::NoResVersionData:
        content = Text(kInitFailed);
        break;
    default:
        content = Text(kUpdateErrorRetry);
    }
    // Sends the text the player sees, in addition to the error's name that RecordResult has
    // already sent.
    QMRecord::RecordTDEvent(kEventResServerFail, Properties{{kPropFailReason, content}});
    auto answer = show_tip(Text(kAlertTitle), content, Text(kRetry), "");
    co_yield Answered(answer);
    if (answer->Result())
        trigger->Trigger();
}

// Errors the player may skip: red retries with true, green skips with false. The parameter is not
// used, since none of these texts has a size to fill in.
Platform::Routine TarselHotfixController::ErrorChoiceRoutine(HotfixError error,
                                                             std::shared_ptr<Core::WaitForYesOrNo> yesOrNo,
                                                             std::any /*param*/) {
    RecordResult(kResultFailed, Framework::Hotfix::HotfixErrorName(error));
    // Error questions do not pass through NoteQuestion, so the restart flag is worked out here by
    // the same comparison.
    if (hotfix)
        needRestart = hotfix->CurVersion() != hotfix->TargetVersion();
    std::string content;
    switch (error) {
    case HotfixError::DownloadError:
        content = Text(kDownloadFailed);
        break;
    case HotfixError::HttpStatusCode404Error:
        content = Text(kDataFailed);
        break;
    // Its text tells the player that retrying repairs the files and leaves the game, unlike the
    // plain retry texts of the other cases.
    case HotfixError::MulTimesSameException:
        content = Text(kRepairAndRestart);
        break;
    default:
        content = Text(kUpdateErrorSupport);
    }
    auto answer = show_tip(Text(kAlertTitle), content, Text(kRetry), Text(kSkip));
    co_yield Answered(answer);
    yesOrNo->YesOrNo(answer->Result());
}

// Takes over from the service. Everything still needed from it is read first, then the handlers
// come off, and only then does the pointer move away.
void TarselHotfixController::OnFinish() {
    if (hotfix) {
        // Read after the patching has finished, so it names the version now installed, whose code
        // is loaded next.
        codeResVersion = hotfix->CurVersion();
        m_repairBases = hotfix->PatchDownloadUrls();
        UnregistCallbacks();
        // The service is still inside its own finish when it calls this: it is released once the code loading has
        // waited its first frame, never while its method runs.
        m_finishedHotfix = std::move(hotfix);
        // From here the null pointer marks the service as gone, which NoteQuestion and
        // ErrorChoiceRoutine test before they use it.
        hotfix = nullptr;
    }
    // The bar is filled before the loading starts, whatever fraction the last progress report
    // left.
    SetProgress(1, "100%", Text(kBuildingWorld));
    Platform::StartRoutine(*this, StartLoad_HotfixCodes());
}

} // namespace Vorex::Shell
