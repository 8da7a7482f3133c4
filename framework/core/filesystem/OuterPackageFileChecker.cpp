#include "framework/core/filesystem/OuterPackageFileChecker.h"

#include <cctype>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <flatbuffers/flatbuffers.h>

#include "framework/core/base/TextFormat.h"
#include "framework/core/crypto/MD5Util.h"
#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/RedundantFileCheckSumInfo.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/filesystem/fb/RedundantFileCheckSumInfo_generated.h"
#include "framework/core/kernel/VorexCore.h"
#include "framework/core/service/ServiceFactory.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Core::FileSystem {

namespace PFS = Platform::FileSystem;

namespace {

using Result = OuterPackageFileCheckResult;
using Type = OuterPackageFileCheckType;
using CheckContext = OuterPackageFileChecker::CheckContext;

constexpr std::int32_t Bit(Result r) {
    return static_cast<std::int32_t>(r);
}

// Hex digests: the same digits whatever their case.
bool SameCheckSum(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The writable record together with its paths in record order (a repeated path keeps its first place), which
// the loaded map does not keep.
struct OrderedRecord {
    RedundantFileCheckSumInfo info;
    std::vector<std::string> order;
};

std::optional<OrderedRecord> LoadOuterOrdered() {
    try {
        if (!OuterPackage::IsInitialized())
            return std::nullopt;
        const std::string path = RedundantFileCheckSumInfo::RedundantFileCheckSumInfoFB_OuterPackageFullPath();
        if (!PFS::Exists(path))
            return std::nullopt;
        const auto bytes = FileUtil::LoadFileBytes(path);
        OrderedRecord record{RedundantFileCheckSumInfo::FromFB(bytes), {}}; // raises unless the buffer verifies
        flatbuffers::Verifier verifier(bytes.data(), bytes.size());
        if (!VerifyRedundantFileCheckSumInfoFBBuffer(verifier))
            throw std::runtime_error("checksum record fails verification");
        std::unordered_set<std::string> seen;
        if (const auto* infos = GetRedundantFileCheckSumInfoFB(bytes.data())->infos()) {
            for (const auto* element : *infos) {
                std::string p = element->relativePath()
                                    ? Framework::PathUtil::FormatPathSeparator(element->relativePath()->string_view())
                                    : "";
                if (seen.insert(p).second)
                    record.order.push_back(std::move(p));
            }
        }
        return record;
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
        return std::nullopt;
    }
}

// The check itself; adds to context.result. Raises on a failure outside onProcess.
void Check(CheckContext& context, const OrderedRecord& outer, const RedundantFileCheckSumInfo& inner,
           std::int32_t checkType, const OuterPackageFileChecker::ProcessCallback& onProcess) {
    if (checkType < static_cast<std::int32_t>(Type::All) || checkType > static_cast<std::int32_t>(Type::SubPackage))
        throw std::invalid_argument("unknown OuterPackageFileCheckType " + std::to_string(checkType));
    const std::string root = OuterPackage::GetRootPath();
    const auto total = static_cast<std::int32_t>(outer.order.size());
    std::int32_t n = 0;
    for (const auto& path : outer.order) {
        ++n;
        if (onProcess) {
            try {
                onProcess(n, total);
            } catch (const std::exception& e) {
                Platform::Log::Error(e.what());
            }
        }
        const std::string& checkSum = outer.info.InfoDic().at(path);
        const bool isSubPackage = outer.info.SubPackageFiles().contains(path);
        if (isSubPackage ? checkType == static_cast<std::int32_t>(Type::FirstPackage)
                         : checkType == static_cast<std::int32_t>(Type::SubPackage))
            continue;
        std::string file;
        try {
            file = VirtualPath::Resolve(root, path);
        } catch (const VirtualPathRefused& e) {
            Platform::Log::Error(e.what());
            continue;
        }
        // An empty checksum verifies nothing: such a file is never condemned by it.
        const bool present = PFS::Exists(file);
        const bool damaged = present && !checkSum.empty() && !SameCheckSum(MD5Util::GetMD5FromFile(file), checkSum);
        std::string innerSum;
        const bool innerAgrees = inner.TryGetCheckSum(path, innerSum) && SameCheckSum(innerSum, checkSum);
        if (isSubPackage) {
            if (damaged) {
                context.result |= Bit(Result::SubpackageFileError);
                PFS::Delete(file);
            } else if (!present && (inner.SubPackageFiles().contains(path) || !innerAgrees)) {
                Platform::Log::Error(
                    FormatNumbered(OuterPackageFileChecker::kMissingFile, {std::to_string(context.result), file}));
                context.result |= Bit(Result::SubpackageInComplete);
            }
        } else if (damaged || (!present && inner.InfoDic().contains(path) && !innerAgrees)) {
            context.result |= Bit(Result::FirstpackagePatchFileError);
            break;
        }
    }
}

void Run(CheckContext context, std::int32_t checkType, const OuterPackageFileChecker::ProcessCallback& onProcess,
         const std::shared_ptr<VorexCore>& hub) {
    auto report = [&hub, onFinish = context.onFinish](std::int32_t result) {
        hub->AddMainThreadTask([onFinish, result] { onFinish(result); }); // hand-off: pool thread -> main thread
    };
    const auto outer = LoadOuterOrdered();
    const auto inner = RedundantFileCheckSumInfo::LoadInnerInfosFromFB();
    if (!outer || !inner) {
        Platform::Log::Error(FormatNumbered(OuterPackageFileChecker::kMissingCheckSumInfo,
                                            {outer ? "False" : "True", inner ? "False" : "True"}));
        report(Bit(Result::MissingCheckSumInfo));
        return;
    }
    try {
        Check(context, *outer, *inner, checkType, onProcess);
    } catch (const std::exception& e) {
        Platform::Log::Error(e.what());
        context.result = Bit(Result::Exception);
    }
    if (context.result & Bit(Result::FirstpackagePatchFileError)) {
        context.result = Bit(Result::FirstpackagePatchFileError);
    } else if (context.result & Bit(Result::SubpackageFileError)) {
        try {
            Service::ServiceFactory::ClearSubpackageReadyTagFolder(); // so that the subpackage tags are verified again
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
        }
    }
    report(context.result);
}

} // namespace

void OuterPackageFileChecker::Launch(FinishCallback onFinish, std::int32_t checkType, ProcessCallback onProcess) {
    if (!onFinish) {
        Platform::Log::Error(kOnFinishNull);
        return;
    }
    std::shared_ptr<VorexCore> hub;
    try {
        hub = VorexCore::InstancePtr();
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(kNoHub) + e.what());
        return;
    }
    Platform::ThreadPool::QueueUserWorkItem([context = CheckContext{std::move(onFinish)}, checkType,
                                             onProcess = std::move(onProcess),
                                             hub]() mutable { Run(std::move(context), checkType, onProcess, hub); });
}

void OuterPackageFileChecker::Install() {
    VFileSystem::SetOuterPackageChecker([](FinishCallback onFinish, std::int32_t checkType, ProcessCallback onProcess) {
        Launch(std::move(onFinish), checkType, std::move(onProcess));
    });
}

} // namespace Vorex::Core::FileSystem
