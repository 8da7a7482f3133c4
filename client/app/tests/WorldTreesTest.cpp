// The trees' placement record as the bundle makes it: a sound record becomes its asset; one with more placements
// than the bound or a value past a float's range is refused, naming the field.
#include "client/app/WorldTrees.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/bundles/DataAsset.h"

namespace {

using Platform::DataAssetTypes;

std::string Placements(const std::string& trees) {
    return R"({"prefab": "tree.prefab", "trees": [)" + trees + "]}";
}

std::string Refusal(const std::string& json) {
    try {
        DataAssetTypes::Make({Vorex::Client::WorldTrees::kRecordType, json}, "trees.asset", {});
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

TEST(WorldTreesRecord, ASoundRecordIsMadeAndABadOneIsRefusedNamingTheField) {
    Vorex::Client::WorldTrees::RegisterRecord();
    const std::string tree = R"({"position": [1, 0, 2], "eulerAngles": [0, 90, 0], "scale": [1, 2, 1]})";
    EXPECT_TRUE(DataAssetTypes::Make({Vorex::Client::WorldTrees::kRecordType, Placements(tree + "," + tree)},
                                     "trees.asset", {}));
    std::string many = tree;
    for (int i = 0; i < 100000; ++i)
        many += "," + tree;
    EXPECT_NE(Refusal(Placements(many)).find("trees: more than 100000 placements"), std::string::npos);
    const std::string huge = R"({"position": [1, 0, 1e39]})";
    EXPECT_NE(Refusal(Placements(tree + "," + huge)).find("trees[1].position"), std::string::npos)
        << Refusal(Placements(tree + "," + huge));
}

} // namespace
