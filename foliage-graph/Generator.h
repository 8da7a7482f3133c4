// foliage-graph/Generator.h
//
// The node model of the placement graph.
//  - Results: the outputs of the last evaluation. `ready` holds the nodes whose outputs are current, `results` the
//    value on each output connector (every node kind here stores a std::shared_ptr<Matrix>), `apply` the grass
//    node's finished result waiting for the grass component (per-layer count grids and prototypes).
//  - Connectors: a node owns its connectors (created lazily by the node kinds). A link lives on the input side only:
//    `link` the output connector, `linkGen` the node that owns it. linkGen is a plain pointer: the graph that holds
//    both nodes unlinks every input of a node before it lets go of the node (GeneratorsAsset::DeleteGenerator).
//  - GetObject<T> answers null when unlinked or when no value is stored, and throws std::bad_any_cast for a value
//    of another type. SetObject with an empty value removes the stored one.
//  - Generator: the base of every node kind. Generate(resolution, results) computes the node's outputs from its
//    inputs' values; TypeName is the kind's stored name; Save/Load carry the kind's own settings in its record.
// Threads: main thread (authoring only).
#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foliage/grass/FoliagePrototype.h"
#include "foliage/runtime/GlobalDefine.h"
#include "platform/engine/Math.h"

namespace FoliageGraph {

class Generator;
class InputNode;
struct NodeRecord;
struct GraphAssets;

using ApplyResult =
    Foliage::TupleSet<std::vector<std::vector<std::uint8_t>>, std::vector<std::shared_ptr<Foliage::FoliagePrototype>>>;

class OutputNode;

struct Results {
    std::unordered_set<const Generator*> ready;
    std::unordered_map<const OutputNode*, std::any> results;
    std::optional<ApplyResult> apply;

    void Clear() {
        ready.clear();
        results.clear();
        apply.reset();
    }
};

struct GuiInout {
    Platform::Rect m_GuiRect;
};

class OutputNode : public GuiInout {
public:
    Platform::Vector2 GuiConnectionPos() const {
        return {m_GuiRect.x + m_GuiRect.width - 1, m_GuiRect.y + m_GuiRect.height / 2};
    }
    Generator* GetGenerator(const std::vector<std::shared_ptr<Generator>>& gens) const;
    InputNode* GetConnectedInput(const std::vector<std::shared_ptr<Generator>>& gens) const;
    void SetObject(Results& results, std::any obj) const;
    template <class T> std::shared_ptr<T> GetObject(const Results& results) const {
        const auto found = results.results.find(this);
        if (found == results.results.end() || !found->second.has_value())
            return nullptr;
        return std::any_cast<std::shared_ptr<T>>(found->second);
    }
};

class InputNode : public GuiInout {
public:
    Platform::Vector2 GuiConnectionPos() const { return {m_GuiRect.x + 1, m_GuiRect.y + m_GuiRect.height / 2}; }
    Generator* GetGenerator(const std::vector<std::shared_ptr<Generator>>& gens) const;
    void Link(std::shared_ptr<OutputNode> output, Generator* outputGen) {
        link = std::move(output);
        linkGen = outputGen;
    }
    void Unlink() {
        link.reset();
        linkGen = nullptr;
    }
    bool IsLink() const { return link && linkGen; }
    template <class T> std::shared_ptr<T> GetObject(const Results& results) const {
        return link ? link->GetObject<T>(results) : nullptr;
    }

    std::shared_ptr<OutputNode> link;
    Generator* linkGen = nullptr;
};

class Generator {
public:
    virtual ~Generator() = default;

    // The kind's name in stored graphs ("BlendGenerator", ...).
    virtual std::string_view TypeName() const = 0;
    virtual std::vector<OutputNode*> Outputs() { return {}; }
    virtual std::vector<InputNode*> Inputs() { return {}; }
    virtual void SetGuiRect(Platform::Rect rect) { m_GuiRect = rect; }
    virtual void Generate(std::int32_t resolution, Results& results) = 0;
    // The node window's width in the graph editor.
    virtual float WindowWidth() const { return 160; }
    // The kind's own settings into and out of its stored record. Load throws GraphRecordError (naming `file` and
    // the field) on a bad shape and is called on a fresh node only.
    virtual void Save(NodeRecord& record) const;
    virtual void Load(const NodeRecord& record, const std::string& file, const std::string& where,
                      const GraphAssets& assets);

    // Every output connector, then every input connector.
    std::vector<GuiInout*> Inouts();
    // The position of `output` among Outputs(), -1 when it is not one of them.
    std::int32_t OutputIndex(const OutputNode* output);

    std::int32_t m_Resolution = 0;
    Platform::Rect m_GuiRect{0, 0, 160, 0};
};

// The kinds that end the graph (the grass output node).
class OutputGenerator : public Generator {};

} // namespace FoliageGraph
