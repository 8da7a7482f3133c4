// platform/testing/NamedCase.h
//
// NamedCase — the base of one row in a table of parameterised cases. The row's name becomes the test's name
// and is what GoogleTest prints for the parameter, so a failing row names itself instead of its bytes:
//
//     struct FormCase : Vorex::Testing::NamedCase { bool deflate; };
//     const FormCase kForms[] = {{"Stored", false}, {"Deflated", true}};
//     INSTANTIATE_TEST_SUITE_P(Forms, ReaderTest, ::testing::ValuesIn(kForms), Vorex::Testing::CaseName{});
//
// Names hold letters, digits and "_" only, as GoogleTest requires of test names.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace Vorex::Testing {

struct NamedCase {
    const char* name;
};

// Found for every row type derived from NamedCase, so GoogleTest prints the name.
inline std::ostream& operator<<(std::ostream& os, const NamedCase& row) {
    return os << row.name;
}

// The test-name generator of a table of NamedCase rows.
struct CaseName {
    template <class Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

} // namespace Vorex::Testing
