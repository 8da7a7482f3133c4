#include "framework/hotfix/record/PatchProgressRecord.h"

#include <flatbuffers/flatbuffers.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/filesystem/VirtualPath.h"
#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/model/HFPatchProgressInfo.h"
#include "framework/hotfix/record/HFPatchInfoFB_generated.h"
#include "platform/log/Log.h"

namespace Vorex::Framework::Hotfix {

namespace fb = Vorex::Framework::Hotfix::FB;
using flatbuffers::FlatBufferBuilder;
using flatbuffers::Offset;

namespace {

template <class List> std::vector<Offset<fb::DiffInfoFB>> WriteChanges(FlatBufferBuilder& builder, const List& list) {
    std::vector<Offset<fb::DiffInfoFB>> offsets;
    offsets.reserve(list.size());
    for (const DiffInfo& info : list) {
        const auto path = builder.CreateString(info.virtualPath);
        const auto md5 = builder.CreateString(info.fileMd5);
        const auto url = builder.CreateString(info.downloadUrl);
        // The flags and tags are left out on purpose: they are not part of the record.
        offsets.push_back(fb::CreateDiffInfoFB(builder, path, md5, info.fileSize, url,
                                               static_cast<std::int16_t>(info.patchType), 0, 0, 0));
    }
    return offsets;
}

std::string Text(const flatbuffers::String* text) {
    return text ? text->str() : std::string();
}

std::vector<DiffInfo> ReadChanges(const flatbuffers::Vector<Offset<fb::DiffInfoFB>>* list) {
    std::vector<DiffInfo> changes;
    if (!list)
        return changes;
    changes.reserve(list->size());
    for (const fb::DiffInfoFB* item : *list)
        changes.emplace_back(Text(item->VirtualPath()), static_cast<PatchType>(item->PatchType()),
                             Text(item->FileMd5()), item->FileSize(), Text(item->DownloadUrl()));
    return changes;
}

} // namespace

std::vector<std::uint8_t> PatchProgressRecord::Build(const HFPatchInfo& info) {
    FlatBufferBuilder builder;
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
    for (const auto* list : {&info.loadedErrorList, &info.newErrorList}) {
        for (const HotfixException& e : *list) {
            const auto message = builder.CreateString(e.BaseMessage());
            errors.push_back(fb::CreateHFErrorMsgFB(builder, static_cast<std::int16_t>(e.errorType()), message));
        }
    }
    const auto entryVector = builder.CreateVector(entries);
    const auto errorVector = builder.CreateVector(errors);
    fb::FinishHFPatchInfoFBBuffer(builder, fb::CreateHFPatchInfoFB(builder, entryVector, errorVector));
    return std::vector<std::uint8_t>(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
}

void PatchProgressRecord::Read(std::span<const std::uint8_t> bytes, const std::string& writableRoot,
                               HFPatchInfo& into) {
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    if (bytes.empty() || !fb::VerifyHFPatchInfoFBBuffer(verifier))
        throw std::runtime_error(kNotVerified);
    const fb::HFPatchInfoFB* root = fb::GetHFPatchInfoFB(bytes.data());
    if (const auto* entries = root->UnFinishedPatchProgress()) {
        for (const fb::HFPatchProgressInfoFB* entry : *entries) {
            std::vector<UnzipTask> tasks;
            if (const auto* unzip = entry->UnfinishedUnzipTasklist()) {
                for (const fb::UnzipTaskFB* task : *unzip) {
                    // Real paths from a file are data: they must name places inside the writable package.
                    tasks.emplace_back(
                        Text(task->ResVersion()), Text(task->PackageName()),
                        Core::FileSystem::VirtualPath::ResolveReal(writableRoot, Text(task->PatchPath())),
                        Core::FileSystem::VirtualPath::ResolveReal(writableRoot, Text(task->UnzipPath())),
                        static_cast<HotfixPatchCompressType>(task->PatchCompressType()));
                }
            }
            into.patchProgressList.push_back(std::make_unique<HFPatchProgressInfo>(
                Text(entry->PatchResVersion()), static_cast<PatchSubStep>(entry->PatchStep()),
                ReadChanges(entry->UnFinishedPatchTaskList()), ReadChanges(entry->FailedPatchTaskList()),
                std::move(tasks)));
        }
    }
    if (const auto* errors = root->RecordErrorInfo()) {
        for (const fb::HFErrorMsgFB* error : *errors) {
            const std::string message = Text(error->ErrorMsg());
            into.loadedErrorList.emplace_back(message, static_cast<HotfixError>(error->ErrorType()));
            Platform::Log::Error(HFPatchInfo::kLoadedError + message);
        }
    }
}

} // namespace Vorex::Framework::Hotfix
