#include "artcode-debug/shader-debug/DebugIdMenu.h"

namespace ArtCode::TATools {
namespace {

std::string_view ParentOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view NameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

void DebugIdMenu::BuildTree(const std::shared_ptr<const ShaderDebugIds>& ids) {
    const ShaderDebugIds& idPath = *ids;
    m_ids = ids;
    error.reset();
    idNodes.clear();
    isSelectedOrAncestors.clear();
    m_nodes.clear();
    tree = &m_nodes.emplace_back();
    tree->name = kRootName;
    idNodes.reserve(idPath.entries.size());
    std::unordered_map<std::string_view, Node*> folders{{std::string_view(), tree}};
    for (const auto& [id, path] : idPath.entries) {
        Node& node = m_nodes.emplace_back();
        node.path = path;
        node.id = id;
        node.hasId = true;
        node.entry = static_cast<std::ptrdiff_t>(idNodes.size());
        node.name = NameOf(node.path);
        Node* parent = FolderFor(ParentOf(node.path), folders);
        node.parent = parent;
        idNodes.push_back(&node);
        parent->items.push_back(&node);
    }
}

DebugIdMenu::Node* DebugIdMenu::FolderFor(std::string_view path, std::unordered_map<std::string_view, Node*>& folders) {
    if (const auto it = folders.find(path); it != folders.end())
        return it->second;
    Node& folder = m_nodes.emplace_back();
    folder.path = path;
    folder.name = NameOf(folder.path);
    folders[folder.path] = &folder;
    Node* parent = FolderFor(ParentOf(folder.path), folders);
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
