#include "artcode-debug/shader-debug/DebugIdMenu.h"

namespace ArtCode::TATools {

void DebugIdMenu::BuildTree(const ShaderDebugIds& idPath) {
    error.reset();
    idNodes.clear();
    isSelectedOrAncestors.clear();
    tree = std::make_unique<Node>();
    tree->name = kRootName;
    std::unordered_map<std::string, Node*> folders{{"", tree.get()}};
    for (const auto& [id, path] : idPath.entries) {
        auto node = std::make_unique<Node>();
        node->path = path;
        node->id = id;
        node->hasId = true;
        node->name = ShaderDebug::GetMenuName(path);
        Node* parent = FolderFor(ShaderDebug::GetParentMenu(path), folders);
        node->parent = parent;
        idNodes[id] = node.get();
        parent->items.push_back(std::move(node));
    }
}

DebugIdMenu::Node* DebugIdMenu::FolderFor(const std::string& path, std::unordered_map<std::string, Node*>& folders) {
    if (const auto it = folders.find(path); it != folders.end())
        return it->second;
    auto folder = std::make_unique<Node>();
    folder->path = path;
    folder->name = ShaderDebug::GetMenuName(path);
    Node* made = folder.get();
    folders[path] = made;
    Node* parent = FolderFor(ShaderDebug::GetParentMenu(path), folders);
    folder->parent = parent;
    parent->folders.push_back(std::move(folder));
    return made;
}

void DebugIdMenu::MarkCurretSelect(std::int32_t id) {
    isSelectedOrAncestors.clear();
    const auto it = idNodes.find(id);
    if (it == idNodes.end())
        return;
    for (const Node* n = it->second; n; n = n->parent)
        isSelectedOrAncestors.insert(n);
}

} // namespace ArtCode::TATools
