#include "framework/core/report/VorexReportConf.h"

#include "framework/core/crypto/EncryptUtil.h"

namespace Vorex::Core::ReportSystem {

bool IsValidReportCipher(const std::string& key, const std::string& vector) {
    if (key.size() != static_cast<std::size_t>(EncryptUtil::KeyLength) ||
        vector.size() != static_cast<std::size_t>(EncryptUtil::VectorLength))
        return false;
    for (const char c : key)
        if (c < 0x20 || c > 0x7e)
            return false;
    for (const char c : vector) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum)
            return false;
    }
    return true;
}

} // namespace Vorex::Core::ReportSystem
