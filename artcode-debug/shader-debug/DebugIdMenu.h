// artcode-debug/shader-debug/DebugIdMenu.h
//
// DebugIdMenu — the menu tree of the debug outputs: a root folder "调试输出" (empty path), folders made for every
// parent path the outputs name (each folder once, attached up to the root), and one output node per id in the ids'
// order. Under a folder its subfolders and its outputs each keep creation order; an output whose path equals a
// folder's path is a node of its own beside the folder. MarkCurretSelect fills isSelectedOrAncestors with the node
// of an id and its ancestors (nothing for an id not in the tree).
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "artcode-debug/shader-debug/ShaderDebug.h"

namespace ArtCode::TATools {

class DebugIdMenu {
public:
    static constexpr const char* kRootName = "调试输出";

    // Names and paths view the ids' text (the root's name its fixed text); the menu holds the ids it was built from.
    struct Node {
        std::string_view name;
        std::string_view path;
        bool hasId = false;
        std::int32_t id = 0;
        // An output's position in the ids' entries (-1 for a folder).
        std::ptrdiff_t entry = -1;
        Node* parent = nullptr;
        std::vector<Node*> folders;
        std::vector<Node*> items;
    };

    std::optional<std::string> error;
    // The root, or null before a build; the nodes live in the menu's own store.
    Node* tree = nullptr;
    // The output nodes in the ids' entry order (idNode finds one by id).
    std::vector<Node*> idNodes;
    Node* idNode(std::int32_t id) const;
    const std::shared_ptr<const ShaderDebugIds>& Ids() const { return m_ids; }
    std::unordered_set<const Node*> isSelectedOrAncestors;

    void BuildTree(const std::shared_ptr<const ShaderDebugIds>& idPath);
    // Every node of the tree, folders and outputs.
    std::size_t NodeCount() const { return m_outputs.size() + m_folders.size(); }
    // An output node's entry, from where it lies (without reading the node).
    std::ptrdiff_t EntryOf(const Node* output) const { return output - m_outputs.data(); }
    void MarkCurretSelect(std::int32_t id);

private:
    Node* FolderFor(std::string_view path);
    void AddFolder(Node& folder);

    // The outputs lie in entry order in one block, so an output's entry is its place in it.
    std::vector<Node> m_outputs;
    std::deque<Node> m_folders;
    PositionIndex m_folderIndex; // folder positions in m_folders by path
    std::shared_ptr<const ShaderDebugIds> m_ids;
};

} // namespace ArtCode::TATools
