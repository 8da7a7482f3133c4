/*
 * Turns the loaded debug ids into rows and keeps the numbering, selection and favourites that
 * refer to them. The lists of visible rows, outputs and favourites hold raw pointers into one row
 * store, so a rebuild empties them together. BuildTree comes first and loads the favourites last,
 * because they are looked up by path among the new rows. After a change to a row's IsExpanded,
 * UpdateTree must run again.
 */
#include "artcode-debug/shader-debug/ShaderDebugData.h"

#include <algorithm>
#include <exception>

#include "platform/bundles/AssetBundle.h"
#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"

namespace ArtCode::TATools {
// Favorites is emptied along with the rows because AddFavoriteLines writes through its old
// entries, which would otherwise point at destroyed rows.
void ShaderDebugData::BuildTree() {
    tree = nullptr;
    m_rows.clear();
    indexFieldData.clear();
    outputRows.clear();
    Favorites.clear();
    m_selectedData = nullptr;
    try {
        const auto& ids = ShaderDebug::GetIds();
        if (!ids)
            throw ShaderDebugError(ShaderDebug::NotLoaded());
        debugIdMenu.BuildTree(ids);
    } catch (const std::exception& e) {
        Platform::Log::Error(kBuildFailed);
        debugIdMenu.tree = nullptr;
        debugIdMenu.error = e.what();
        return;
    }
    outputRows.assign(debugIdMenu.idNodes.size(), nullptr);
    // MakeRows holds row pointers while it appends more, so the room for the whole tree, root
    // included, must be there first; a growing vector would move the rows.
    m_rows.reserve(debugIdMenu.NodeCount());
    tree = MakeRows(*debugIdMenu.tree, nullptr, 0);
    tree->IsExpanded = true;
    UpdateTree();
    if (ShaderDebug::debugFavoriteAsset)
        LoadFavoriteInfoByAsset();
    else
        LoadFavoriteInfo();
}

FieldData* ShaderDebugData::MakeRows(const DebugIdMenu::Node& folder, FieldData* parent, std::int32_t depth) {
    FieldData* row = &m_rows.emplace_back();
    row->node = &folder;
    row->parent = parent;
    row->Depth = depth;
    row->childern.reserve(folder.folders.size() + folder.items.size());
    for (const auto* sub : folder.folders)
        row->childern.push_back(MakeRows(*sub, row, depth + 1));
    // The outputs' rows are made without reading their nodes: their entries come from where the nodes lie.
    for (const auto* item : folder.items) {
        FieldData* output = &m_rows.emplace_back();
        output->node = item;
        output->parent = row;
        output->Depth = depth + 1;
        const auto entry = debugIdMenu.EntryOf(item);
        // Filing the row under its id entry lets RowAt reach it without a search of the tree.
        if (entry >= 0 && entry < static_cast<std::ptrdiff_t>(outputRows.size()))
            outputRows[static_cast<std::size_t>(entry)] = output;
        row->childern.push_back(output);
    }
    return row;
}

// Works from the leaves up: a collapsed row counts 1, an expanded one 1 plus its children's
// heights, and a child's Index is the number of rows above it under its parent. With an expanded
// first child of two plain outputs, followed by two more outputs, the children get heights 3, 1, 1
// and Index 0, 3, 4, and the parent's Height is 6.
std::int32_t ShaderDebugData::ComputeHeight(FieldData& row) {
    row.Height = 1;
    for (auto* child : row.childern) {
        const std::int32_t childHeight = ComputeHeight(*child);
        if (row.IsExpanded) {
            child->Index = row.Height - 1;
            row.Height += childHeight;
        }
    }
    return row.Height;
}

void ShaderDebugData::Number(FieldData& row, std::int32_t& next) {
    if (!row.IsExpanded)
        return;
    for (auto* child : row.childern) {
        indexFieldData.push_back(child);
        ++next;
        Number(*child, next);
    }
}

void ShaderDebugData::UpdateTree() {
    indexFieldData.clear();
    if (!tree)
        return;
    ComputeHeight(*tree);
    indexFieldData.push_back(tree);
    std::int32_t next = 1;
    Number(*tree, next);
}

FieldData* ShaderDebugData::GetDataAtIndex(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(indexFieldData.size()))
        return tree;
    return indexFieldData[static_cast<std::size_t>(index)];
}

// Takes the -1 of a failed IndexOf as it comes and answers null.
FieldData* ShaderDebugData::RowAt(std::ptrdiff_t entry) const {
    return entry < 0 || entry >= static_cast<std::ptrdiff_t>(outputRows.size())
               ? nullptr
               : outputRows[static_cast<std::size_t>(entry)];
}

FieldData* ShaderDebugData::GetDataFromID(std::int32_t id) const {
    const auto& ids = debugIdMenu.Ids();
    return ids && tree ? RowAt(ids->IndexOf(id)) : nullptr;
}

FieldData* ShaderDebugData::GetDataFromPath(std::string_view path) const {
    const auto& ids = debugIdMenu.Ids();
    return ids && tree ? RowAt(ids->IndexOf(path)) : nullptr;
}

// Null clears the selection but leaves the id being shown as it is.
void ShaderDebugData::SetSelectedData(FieldData* data) {
    if (data == m_selectedData)
        return;
    m_selectedData = data;
    if (data)
        ShaderDebug::ShowId(data->Id());
}

void ShaderDebugData::AddFavoriteLines(const std::vector<std::string_view>& lines) {
    for (auto& row : Favorites)
        row->IsFavorited = false;
    // A path listed twice is pushed twice, both entries being the same row with one shared mark.
    Favorites.clear();
    for (const auto line : lines) {
        FieldData* row = GetDataFromPath(line);
        if (!row)
            continue;
        row->IsFavorited = true;
        Favorites.push_back(row);
    }
}

void ShaderDebugData::LoadFavoriteInfo() {
    const auto file = ShaderDebugEnv::UnderDataRoot(ShaderDebugEnv::FavoriteInfo);
    if (!Platform::FileSystem::Exists(file))
        return;
    const auto lines = ShaderDebug::ReadLines(file);
    // The views point into `lines`, which must stay alive through the call; Favorites itself keeps
    // only row pointers.
    AddFavoriteLines(std::vector<std::string_view>(lines.begin(), lines.end()));
    SaveFavoriteInfo(); // drops the lines that name no output
}

void ShaderDebugData::LoadFavoriteInfoByAsset() {
    if (!ShaderDebug::debugFavoriteAsset)
        return;
    const std::string text = ShaderDebug::debugFavoriteAsset->text();
    AddFavoriteLines(ShaderDebug::SplitAtLineFeeds(text));
}

bool ShaderDebugData::SaveFavoriteInfo() const {
    std::string text;
    for (const auto* row : Favorites)
        text.append(row->Path()).push_back('\n');
    const auto file = ShaderDebugEnv::UnderDataRoot(ShaderDebugEnv::FavoriteInfo);
    try {
        // GetParentMenu cuts at the last "/", which serves for a file location as well as for a
        // menu path.
        const auto folder = ShaderDebug::GetParentMenu(file);
        if (!folder.empty() && !Platform::FileSystem::DirectoryExists(folder))
            Platform::FileSystem::CreateDirectory(folder);
        Platform::FileSystem::ReplaceAtomically(
            file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        return true;
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(kSaveFailed) + file + ": " + e.what());
        return false;
    }
}

// Switching on appends without looking for the row first, so a second call lists it twice.
void ShaderDebugData::SetFavorite(FieldData& data, bool on) {
    if (on) {
        Favorites.push_back(&data);
    } else if (const auto it = std::find(Favorites.begin(), Favorites.end(), &data); it != Favorites.end()) {
        Favorites.erase(it);
    }
    data.IsFavorited = on;
    SaveFavoriteInfo();
}

} // namespace ArtCode::TATools
