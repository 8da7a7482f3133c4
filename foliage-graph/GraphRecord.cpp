/*
 * Turns a graph into JSON text and back. Saving numbers the nodes by their place in the list and
 * writes links as those numbers, while each node adds its own settings through Save. Loading works
 * in a separate vector: it builds and fills the nodes, links them, looks for cycles and only then
 * moves them into the target graph. That order matters, because links can point forward in the
 * list and a node's inputs may depend on its loaded settings. The Fail and Require helpers are
 * shared with the nodes' own Load methods, so their refusals name the file and field in the same
 * form.
 */
#include "foliage-graph/GraphRecord.h"

#include <cmath>
#include <unordered_map>

#include "foliage-graph/GeneratorsAsset.h"
#include "platform/json/JsonException.h"
#include "platform/json/JsonRecord.h"

namespace FoliageGraph {

// Callers rely on this never returning: LoadGraph uses `node` straight after its null check, with
// no else branch.
void FailRecord(const std::string& file, const std::string& field, const std::string& why) {
    throw GraphRecordError(file + ": field " + field + " " + why);
}

void RequireFinite(const std::string& file, const std::string& field, float value) {
    if (!std::isfinite(value))
        FailRecord(file, field, "is not a finite number");
}

void RequireRange(const std::string& file, const std::string& field, std::int64_t value, std::int64_t lo,
                  std::int64_t hi) {
    // Both ends are allowed. An empty range refuses everything: for a node without outputs the
    // bounds are 0 and -1, and no output index fits.
    if (value < lo || value > hi)
        FailRecord(file, field, "is outside " + std::to_string(lo) + ".." + std::to_string(hi));
}

std::string SaveGraph(const GeneratorsAsset& graph) {
    std::unordered_map<const Generator*, std::int32_t> index;
    // All nodes are numbered before any link is written, since a node may read one that comes
    // later in the list.
    for (std::size_t i = 0; i < graph.list.size(); ++i)
        index[graph.list[i].get()] = static_cast<std::int32_t>(i);
    GraphRecord record;
    record.m_GuiScroll = {graph.m_GuiScroll.x, graph.m_GuiScroll.y};
    record.m_GuiZoom = graph.m_GuiZoom;
    for (const auto& gen : graph.list) {
        NodeRecord node;
        node.type = std::string(gen->TypeName());
        node.m_GuiRect = {gen->m_GuiRect.x, gen->m_GuiRect.y, gen->m_GuiRect.width, gen->m_GuiRect.height};
        node.m_Resolution = gen->m_Resolution;
        for (InputNode* input : gen->Inputs()) {
            // Starts as -1 and -1 and is stored for unlinked inputs too, so that entry k always
            // belongs to input k. A link to a node outside the list is also stored as unlinked.
            LinkRecord link;
            if (input->IsLink())
                if (const auto at = index.find(input->linkGen); at != index.end()) {
                    link.node = at->second;
                    link.output = input->linkGen->OutputIndex(input->link.get());
                }
            node.inputs.push_back(link);
        }
        gen->Save(node);
        record.list.push_back(std::move(node));
    }
    return Platform::JsonRecord::ToJson(record);
}

namespace {

// The nodes on a cycle of links, as "list[2] (BlendGenerator), list[3] (CurveGenerator)"; empty when none.
std::string FindCycle(const std::vector<std::shared_ptr<Generator>>& nodes) {
    std::unordered_map<const Generator*, std::int32_t> index;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        index[nodes[i].get()] = static_cast<std::int32_t>(i);
    // White nodes have not been visited, Grey ones are on the path being walked and Black ones are
    // finished with no cycle upstream of them.
    enum : std::uint8_t { White, Grey, Black };
    std::vector<std::uint8_t> colour(nodes.size(), White);
    std::vector<std::int32_t> stack;
    std::vector<std::int32_t> cycle;
    // Iterative depth-first walk along the links (upstream), so a long chain cannot exhaust the stack.
    for (std::size_t root = 0; root < nodes.size() && cycle.empty(); ++root) {
        if (colour[root] != White)
            continue;
        // One step of the path: a node, its inputs and the position of the next input to follow.
        struct Frame {
            std::int32_t node;
            std::vector<InputNode*> inputs;
            std::size_t next;
        };
        std::vector<Frame> frames;
        frames.push_back({static_cast<std::int32_t>(root), nodes[root]->Inputs(), 0});
        colour[root] = Grey;
        while (!frames.empty() && cycle.empty()) {
            Frame& f = frames.back();
            if (f.next == f.inputs.size()) {
                // Every input has been followed, so later walks that meet this node can pass over
                // it.
                colour[static_cast<std::size_t>(f.node)] = Black;
                frames.pop_back();
                continue;
            }
            // Advanced before anything is pushed: push_back below may move the frames, after which
            // `f` must not be used.
            InputNode* input = f.inputs[f.next++];
            if (!input->linkGen)
                continue;
            // LinkAll links only to nodes of this same vector, so the lookup finds an entry.
            const std::int32_t up = index.at(input->linkGen);
            // A link back to a node on the current path closes a cycle, made of the frames from
            // that node to the top. With 0, 1 and 2 on the path and 2 linked to 1, the cycle is 1,
            // 2 and node 0 is left out. A node linked to itself is reported alone.
            if (colour[static_cast<std::size_t>(up)] == Grey) {
                bool on = false;
                for (const Frame& g : frames) {
                    on = on || g.node == up;
                    if (on)
                        cycle.push_back(g.node);
                }
            } else if (colour[static_cast<std::size_t>(up)] == White) {
                colour[static_cast<std::size_t>(up)] = Grey;
                frames.push_back({up, nodes[static_cast<std::size_t>(up)]->Inputs(), 0});
            }
        }
    }
    std::string text;
    for (const std::int32_t i : cycle) {
        if (!text.empty())
            text += ", ";
        text += "list[" + std::to_string(i) + "] (" + std::string(nodes[static_cast<std::size_t>(i)]->TypeName()) + ")";
    }
    return text;
}

} // namespace

static void LinkAll(const GraphRecord& record, const std::vector<std::shared_ptr<Generator>>& nodes,
                    const std::string& file);

void LoadGraph(std::string_view text, const std::string& file, GeneratorsAsset& into, const GraphAssets& assets) {
    GraphRecord record;
    try {
        record = Platform::JsonRecord::FromJson<GraphRecord>(text);
    } catch (const Platform::JsonException& e) {
        // Parser errors are turned into GraphRecordError so that callers have one type to catch
        // for a bad record.
        throw GraphRecordError(file + ": " + e.what());
    }
    RequireRange(file, "version", record.version, 1, 1);
    // Evaluation walks upstream by recursion: a graph far beyond what an artist links could exhaust the stack.
    if (record.list.size() > kMaxNodes)
        FailRecord(file, "list",
                   "holds " + std::to_string(record.list.size()) + " nodes, more than " + std::to_string(kMaxNodes));
    RequireFinite(file, "m_GuiZoom", record.m_GuiZoom);
    RequireFinite(file, "m_GuiScroll", record.m_GuiScroll[0]);
    RequireFinite(file, "m_GuiScroll", record.m_GuiScroll[1]);
    std::vector<std::shared_ptr<Generator>> nodes;
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        const NodeRecord& stored = record.list[i];
        const std::string where = "list[" + std::to_string(i) + "]";
        auto node = GeneratorsAsset::MakeNode(stored.type);
        if (!node)
            FailRecord(file, where + ".type", "names an unknown node type \"" + stored.type + "\"");
        for (const float f : stored.m_GuiRect)
            RequireFinite(file, where + ".m_GuiRect", f);
        RequireRange(file, where + ".m_Resolution", stored.m_Resolution, 0, 8192);
        // Load must come before linking: a grass node has inputs only once its layers exist.
        node->Load(stored, file, where, assets);
        // Written after Load, so the stored window and resolution stand whatever Load did to them.
        node->m_GuiRect = {stored.m_GuiRect[0], stored.m_GuiRect[1], stored.m_GuiRect[2], stored.m_GuiRect[3]};
        node->m_Resolution = stored.m_Resolution;
        nodes.push_back(std::move(node));
    }
    // Refused nodes may hold one another through their links: cut every link so they are freed.
    const auto cut = [&nodes] {
        for (const auto& node : nodes)
            for (InputNode* input : node->Inputs())
                input->Unlink();
    };
    try {
        LinkAll(record, nodes, file);
    } catch (...) {
        cut();
        throw;
    }
    // The text naming the cycle is complete before the links are cut, and the cut comes before the
    // throw that drops the vector.
    if (const std::string cycle = FindCycle(nodes); !cycle.empty()) {
        cut();
        FailRecord(file, "list", "links form a cycle through " + cycle);
    }
    // All checks are behind this point. Replacing the list lets go of the old nodes, so the
    // results keyed by their addresses are cleared right after.
    into.list = std::move(nodes);
    into.m_Results.Clear();
    into.m_GuiScroll = {record.m_GuiScroll[0], record.m_GuiScroll[1]};
    into.m_GuiZoom = record.m_GuiZoom;
}

static void LinkAll(const GraphRecord& record, const std::vector<std::shared_ptr<Generator>>& nodes,
                    const std::string& file) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& links = record.list[i].inputs;
        const auto inputs = nodes[i]->Inputs();
        const std::string where = "list[" + std::to_string(i) + "].inputs";
        // Fewer links than inputs are accepted and leave the remaining inputs unlinked. A grass
        // node with two layers has six inputs, so a seventh link is refused.
        if (links.size() > inputs.size())
            FailRecord(file, where,
                       "holds " + std::to_string(links.size()) + " links for " + std::to_string(inputs.size()) +
                           " inputs");
        for (std::size_t k = 0; k < links.size(); ++k) {
            const LinkRecord& link = links[k];
            const std::string field = where + "[" + std::to_string(k) + "]";
            // Both numbers must be negative to mean unlinked. A half-set pair such as node 3 with
            // output -1 goes on to the range checks and is refused.
            if (link.node < 0 && link.output < 0)
                continue;
            RequireRange(file, field + ".node", link.node, 0, static_cast<std::int64_t>(nodes.size()) - 1);
            Generator* up = nodes[static_cast<std::size_t>(link.node)].get();
            const auto outputs = up->Outputs();
            RequireRange(file, field + ".output", link.output, 0, static_cast<std::int64_t>(outputs.size()) - 1);
            // The pointer addresses the output but shares ownership of the whole node, so nodes in
            // a cycle would keep each other alive until their links are cut.
            inputs[k]->Link(std::shared_ptr<OutputNode>(nodes[static_cast<std::size_t>(link.node)],
                                                        outputs[static_cast<std::size_t>(link.output)]),
                            up);
        }
    }
}

} // namespace FoliageGraph
