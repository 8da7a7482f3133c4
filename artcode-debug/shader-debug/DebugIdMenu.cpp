/*
 * Turns the flat list of debug ids into a folder tree and marks the way from a chosen output up to
 * the root. BuildTree makes one output node per entry and gets its folder from FolderFor, which
 * creates missing folders up to the root and finds existing ones through the path index that
 * AddFolder fills. idNode and MarkCurretSelect then work on that result, and give null or an empty
 * set before the first build.
 */
#include "artcode-debug/shader-debug/DebugIdMenu.h"

namespace ArtCode::TATools {
void DebugIdMenu::BuildTree(const std::shared_ptr<const ShaderDebugIds>& ids) {
    const ShaderDebugIds& idPath = *ids;
    m_ids = ids;
    error.reset();
    idNodes.clear();
    isSelectedOrAncestors.clear();
    m_folders.clear();
    m_outputs.clear();
    // The root must be indexed under its empty path before any lookup, because FolderFor climbs
    // until it finds a known folder.
    tree = &m_folders.emplace_back();
    tree->name = kRootName;
    m_outputs.reserve(idPath.entries.size()); // exactly, so the nodes never move
    idNodes.reserve(idPath.entries.size());
    m_folderIndex = PositionIndex();
    AddFolder(*tree);
    // Consecutive lines often share a folder.
    std::string_view lastParentPath;
    // The empty last path matches the root, so an output without a folder lands there with no
    // lookup.
    Node* lastParent = tree;
    for (std::size_t i = 0; i < idPath.entries.size(); ++i) {
        const auto& [id, path] = idPath.entries[i];
        Node& node = m_outputs.emplace_back();
        node.path = path;
        node.id = id;
        node.hasId = true;
        node.entry = static_cast<std::ptrdiff_t>(i);
        const auto [parentPath, name] = ShaderDebugIds::ParentAndName(node.path);
        node.name = name;
        if (parentPath != lastParentPath) {
            lastParent = FolderFor(parentPath);
            lastParentPath = parentPath;
        }
        node.parent = lastParent;
        idNodes.push_back(&node);
        lastParent->items.push_back(&node);
    }
}

void DebugIdMenu::AddFolder(Node& folder) {
    const std::size_t position = m_folders.size() - 1; // the folder is the last one made
    m_folderIndex.Add(
        folder.path, ShaderDebugIds::HashOf(folder.path), position, [this](std::size_t p) { return m_folders[p].path; },
        [this](std::size_t p) { return ShaderDebugIds::HashOf(m_folders[p].path); });
}

DebugIdMenu::Node* DebugIdMenu::FolderFor(std::string_view path) {
    const auto found =
        m_folderIndex.Find(path, ShaderDebugIds::HashOf(path), [this](std::size_t p) { return m_folders[p].path; });
    if (found >= 0)
        return &m_folders[static_cast<std::size_t>(found)];
    // The deque keeps references to earlier folders valid while the recursion below adds parents.
    Node& folder = m_folders.emplace_back();
    folder.path = path;
    const auto [parentPath, name] = ShaderDebugIds::ParentAndName(folder.path);
    folder.name = name;
    // Must run before the parent is looked up: AddFolder takes the last folder made as this one,
    // and the recursion may append more.
    AddFolder(folder);
    Node* parent = FolderFor(parentPath);
    folder.parent = parent;
    parent->folders.push_back(&folder);
    return &folder;
}

DebugIdMenu::Node* DebugIdMenu::idNode(std::int32_t id) const {
    const auto index = m_ids ? m_ids->IndexOf(id) : -1;
    return index < 0 ? nullptr : idNodes[static_cast<std::size_t>(index)];
}

void DebugIdMenu::MarkCurretSelect(std::int32_t id) {
    isSelectedOrAncestors.clear();
    for (const Node* n = idNode(id); n; n = n->parent)
        isSelectedOrAncestors.insert(n);
}

} // namespace ArtCode::TATools
