/*
 * Serialises a group into its upload body from the field list in Fields().
 */
#include "framework/core/report/ReportGroup.h"

#include "platform/json/JsonRecord.h"

namespace Vorex::Core::ReportSystem {

std::string ReportGroup::ToJson() const {
    return Platform::JsonRecord::ToJson(*this);
}

} // namespace Vorex::Core::ReportSystem
