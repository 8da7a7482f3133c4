// artcode-debug/shader-debug/ShaderDebugData.h
//
// ShaderDebugData — the debug window's model over the menu tree: one FieldData row per node (the root expanded;
// under a folder its subfolders, each with its subtree, then its outputs), the visible-row numbering (the root is
// row 0, then depth first every child of an expanded row), the output rows by path and id, the selected row
// (choosing another one shows its id, ShaderDebug::ShowId) and the favourites in their order.
// Favourites file (FavoriteInfo under the data folder, one path and a line feed per favourite): loading keeps the
// lines that name an output row (repeats repeat, other lines are dropped) and writes the file back at once; every
// toggle writes the whole list. A missing file means no favourites; a file that cannot be written (a read-only
// folder) keeps the list in memory and logs kSaveFailed with the reason. From debugFavoriteAsset nothing is written.
// A menu that cannot be built (a missing or broken id file) logs "错误", keeps the message in debugIdMenu.error and
// leaves the tree without rows.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "artcode-debug/shader-debug/DebugIdMenu.h"

namespace ArtCode::TATools {

class FieldData {
public:
    const DebugIdMenu::Node* node = nullptr;
    FieldData* parent = nullptr;
    std::vector<FieldData*> childern;
    bool IsExpanded = false;
    bool IsFavorited = false;
    std::int32_t Index = 0;
    std::int32_t AbsoluteIndex = 0;
    std::int32_t Height = 1;
    std::int32_t Depth = 0;

    bool CanExpand() const { return node && !node->hasId; }
    std::int32_t Id() const { return node ? node->id : 0; }
    std::string_view Name() const { return node ? node->name : std::string_view(); }
    std::string_view Path() const { return node ? node->path : std::string_view(); }
};

class ShaderDebugData {
public:
    static constexpr const char* kBuildFailed = "错误";
    static constexpr const char* kSaveFailed = "ShaderDebug: the favourites file could not be written: ";

    // The root row, or null without a menu; rows live in the model's own store.
    FieldData* tree = nullptr;
    DebugIdMenu debugIdMenu;
    // Row number to row, for the visible rows.
    std::vector<FieldData*> indexFieldData;
    // The output rows in the ids' entry order; GetDataFromID and GetDataFromPath find them through the ids' index.
    std::vector<FieldData*> outputRows;
    std::vector<FieldData*> Favorites;

    void BuildTree();
    void UpdateTree();
    // The row at a visible row number, or the root when there is none.
    FieldData* GetDataAtIndex(std::int32_t index) const;
    FieldData* GetDataFromID(std::int32_t id) const;
    FieldData* GetDataFromPath(std::string_view path) const;
    FieldData* selectedData() const { return m_selectedData; }
    void SetSelectedData(FieldData* data);

    void LoadFavoriteInfo();
    void LoadFavoriteInfoByAsset();
    // Writes the list; false (logged) when the file could not be written.
    bool SaveFavoriteInfo() const;
    // The row's mark on or off: appended, or its first occurrence removed; then the file is written.
    void SetFavorite(FieldData& data, bool on);

    ShaderDebugData() = default;
    ShaderDebugData(const ShaderDebugData&) = delete;
    ShaderDebugData& operator=(const ShaderDebugData&) = delete;

private:
    FieldData* MakeRows(const DebugIdMenu::Node& folder, FieldData* parent, std::int32_t depth);
    FieldData* RowAt(std::ptrdiff_t entry) const;
    std::int32_t ComputeHeight(FieldData& row);
    void Number(FieldData& row, std::int32_t& next);
    void AddFavoriteLines(const std::vector<std::string_view>& lines);

    FieldData* m_selectedData = nullptr;
    std::vector<FieldData> m_rows; // reserved for every node, so the rows never move
};

} // namespace ArtCode::TATools
