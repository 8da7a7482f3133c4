#include "framework/hotfix/version/InstalledCatalogue.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "framework/core/base/TextFormat.h"
#include "framework/core/crypto/MD5Util.h"
#include "framework/hotfix/base/HotfixLogger.h"
#include "framework/hotfix/base/HotfixPaths.h"

namespace Vorex::Framework::Hotfix {

namespace fs = std::filesystem;

std::vector<InstalledCatalogue::Entry> InstalledCatalogue::Load() {
    std::vector<Entry> entries;
    std::ifstream in(HotfixPaths::WritableRealPath(kFile));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Entry entry;
        std::string size;
        if (!std::getline(fields, entry.version, '\t') || !std::getline(fields, size, '\t') ||
            !std::getline(fields, entry.md5, '\t') || !std::getline(fields, entry.virtualPath) || size.empty() ||
            size.find_first_not_of("0123456789") != std::string::npos || entry.virtualPath.empty())
            continue;
        entry.size = std::stoll(size);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void InstalledCatalogue::Record(const std::vector<std::string>& paths, const std::string& version) {
    try {
        std::map<std::string, Entry> byPath;
        for (auto& entry : Load())
            byPath[entry.virtualPath] = std::move(entry);
        for (const auto& path : paths) {
            const fs::path live = HotfixPaths::WritableRealPath(path);
            std::error_code ec;
            if (!fs::is_regular_file(live, ec)) {
                byPath.erase(path);
                continue;
            }
            byPath[path] = Entry{version, static_cast<std::int64_t>(fs::file_size(live)),
                                 MD5Util::GetMD5FromFile(live.string()), path};
        }
        const fs::path file = HotfixPaths::WritableRealPath(kFile);
        const fs::path aside = file.string() + HotfixPaths::TempFileSuffix;
        fs::create_directories(file.parent_path());
        {
            std::ofstream out(aside, std::ios::trunc);
            for (const auto& [path, entry] : byPath)
                out << entry.version << '\t' << entry.size << '\t' << entry.md5 << '\t' << path << '\n';
            if (!out.flush())
                throw std::runtime_error("cannot write " + aside.string());
        }
        fs::rename(aside, file);
    } catch (const std::exception& e) {
        HotfixLogger::LogError({Core::FormatNumbered(kSaveFailed, {e.what()})});
    }
}

} // namespace Vorex::Framework::Hotfix
