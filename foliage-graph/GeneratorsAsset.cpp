/*
 * Owns the nodes of a placement graph, edits the links between them and runs them to produce
 * foliage data. The list shares ownership of its nodes, while most calls pass raw pointers that do
 * not keep a node alive. An evaluation enters at CalculateRoutine, generates upstream nodes before
 * those that read them, lets the grass node pack its layers into m_Results.apply and hands that to
 * the component. m_Results lives on between evaluations, so removing a node or changing the
 * resolution must also drop what it holds. The recursive walks have no visited set and end because
 * the links form no cycle.
 */
#include "foliage-graph/GeneratorsAsset.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "foliage-graph/BlendGenerator.h"
#include "foliage-graph/CurveGenerator.h"
#include "foliage-graph/GrassGenerator.h"
#include "foliage-graph/NoiseGenerator.h"
#include "foliage-graph/TextureNodes.h"
#include "foliage/grass/FoliageMagic.h"
#include "platform/log/Log.h"

namespace FoliageGraph {

GeneratorsAsset::GeneratorsAsset() = default;

GeneratorsAsset::~GeneratorsAsset() = default;

void GeneratorsAsset::Install() {
    Foliage::GeneratorsAsset::Factory = [] { return std::make_shared<GeneratorsAsset>(); };
}

std::shared_ptr<Generator> GeneratorsAsset::MakeNode(std::string_view type) {
    using Make = std::shared_ptr<Generator> (*)();
    // SaveGraph writes a node's TypeName() and LoadGraph looks that string up here by exact match.
    // A new kind needs a row whose name equals its TypeName(), or its saved graphs are refused at
    // load.
    static const std::pair<std::string_view, Make> kinds[] = {
        {"GrassGenerator", []() -> std::shared_ptr<Generator> { return std::make_shared<GrassGenerator>(); }},
        {"BlendGenerator", []() -> std::shared_ptr<Generator> { return std::make_shared<BlendGenerator>(); }},
        {"CurveGenerator", []() -> std::shared_ptr<Generator> { return std::make_shared<CurveGenerator>(); }},
        {"NoiseGenerator", []() -> std::shared_ptr<Generator> { return std::make_shared<NoiseGenerator>(); }},
        {"TextureInput", []() -> std::shared_ptr<Generator> { return std::make_shared<TextureInput>(); }},
        {"TextureMask", []() -> std::shared_ptr<Generator> { return std::make_shared<TextureMask>(); }},
        {"TierMask", []() -> std::shared_ptr<Generator> { return std::make_shared<TierMask>(); }},
    };
    for (const auto& [name, make] : kinds)
        if (name == type)
            return make();
    return nullptr;
}

// Centres the window on guiPos.x and puts its top 10 above guiPos.y: a window 160 wide placed at
// (400, 350) gets x 320 and y 340. The rectangle goes through SetGuiRect because a node may move
// more than its own window, as the grass node does with its tier windows.
void GeneratorsAsset::Place(std::shared_ptr<Generator> node, Platform::Vector2 guiPos) {
    Platform::Rect rect = node->m_GuiRect;
    rect.width = node->WindowWidth();
    rect.x = guiPos.x - rect.width / 2;
    rect.y = guiPos.y - 10;
    node->SetGuiRect(rect);
    list.push_back(std::move(node));
}

Generator* GeneratorsAsset::CreateGenerator(std::string_view type, Platform::Vector2 guiPos) {
    auto node = MakeNode(type);
    if (!node)
        return nullptr;
    // Taken before the move, which leaves `node` empty.
    Generator* raw = node.get();
    Place(std::move(node), guiPos);
    return raw;
}

GrassGenerator* GeneratorsAsset::GetGrassNode() {
    const auto found = GeneratorsOfType<GrassGenerator>();
    if (!found.empty())
        return found.front();
    return CreateGenerator<GrassGenerator>({400, 350});
}

void GeneratorsAsset::UnlinkGenerator(Generator* gen) {
    if (!gen)
        return;
    // Both directions must be cut: the links this node reads, and below, the links other nodes
    // hold to it. A link shares ownership of the node it reads, so one left behind would keep a
    // deleted node alive.
    for (InputNode* input : gen->Inputs())
        input->Unlink();
    for (const auto& other : list)
        for (InputNode* input : other->Inputs())
            if (input->linkGen == gen)
                input->Unlink();
}

void GeneratorsAsset::DeleteGenerator(Generator* gen) {
    UnlinkGenerator(gen);
    // The cache is keyed by node and output addresses, so the entries go while the node still
    // exists to list its outputs. A stale entry could otherwise match a later node created at the
    // same address.
    m_Results.ready.erase(gen);
    for (OutputNode* output : gen ? gen->Outputs() : std::vector<OutputNode*>{})
        m_Results.results.erase(output);
    std::erase_if(list, [gen](const std::shared_ptr<Generator>& g) { return g.get() == gen; });
}

// Walks upstream depth first and stops at the first match. `gen` being `prior` itself does not
// count, which is why Link tests that case separately.
bool GeneratorsAsset::CheckDependence(const Generator* prior, Generator* gen) const {
    if (!gen)
        return false;
    for (InputNode* input : gen->Inputs()) {
        if (!input->linkGen)
            continue;
        if (input->linkGen == prior || CheckDependence(prior, input->linkGen))
            return true;
    }
    return false;
}

bool GeneratorsAsset::Link(Generator* inputGen, InputNode* input, Generator* outputGen, std::int32_t outIndex) {
    if (!inputGen || !input || !outputGen)
        return false;
    const auto inputs = inputGen->Inputs();
    const auto outputs = outputGen->Outputs();
    if (std::find(inputs.begin(), inputs.end(), input) == inputs.end() || outIndex < 0 ||
        static_cast<std::size_t>(outIndex) >= outputs.size())
        return false;
    // The new link makes inputGen read outputGen, so it closes a cycle when outputGen already
    // reads inputGen. With A feeding B and B feeding C, linking C into A asks whether C depends on
    // A, finds it through B and refuses.
    if (outputGen == inputGen || CheckDependence(inputGen, outputGen)) {
        Platform::Log::Error(std::string(kCycleRefused) + std::string(outputGen->TypeName()) + " and " +
                             std::string(inputGen->TypeName()));
        return false;
    }
    // The output connector is owned by its node; the link shares it so a stored value stays addressable.
    for (const auto& node : list)
        if (node.get() == outputGen) {
            input->Link(std::shared_ptr<OutputNode>(node, outputs[static_cast<std::size_t>(outIndex)]), outputGen);
            return true;
        }
    // Reached when outputGen is not in the list, since there is then no shared owner for the link
    // to hold.
    return false;
}

void GeneratorsAsset::CheckClearRecursive(Generator* gen, Results& results) {
    for (InputNode* input : gen->Inputs()) {
        if (!input->link || !input->linkGen)
            continue;
        // Upstream is settled before this node is judged, so one missing mark travels all the way
        // down. If noise feeds a curve and the curve feeds grass, an unready noise node clears the
        // curve first and then the grass.
        CheckClearRecursive(input->linkGen, results);
        if (!results.ready.contains(input->linkGen) && results.ready.contains(gen))
            results.ready.erase(gen);
    }
}

void GeneratorsAsset::GenerateWithPriors(Generator* gen, std::int32_t resolution, Results& results) {
    for (InputNode* input : gen->Inputs())
        if (input->linkGen)
            GenerateWithPriors(input->linkGen, resolution, results);
    // The mark says nothing about size: a ready node is kept even when `resolution` differs from
    // the one it was made with. Callers that change the resolution must clear the results first.
    if (!results.ready.contains(gen)) {
        gen->Generate(resolution, results);
        results.ready.insert(gen);
    }
}

void GeneratorsAsset::GUpdateLink(Generator* gen, std::int32_t resolution, Results& results) {
    if (!gen)
        return;
    // Generated without asking `ready`, so a node reached along two paths runs once for each of
    // them.
    gen->Generate(resolution, results);
    for (OutputNode* output : gen->Outputs())
        for (const auto& node : list) {
            if (node.get() == gen)
                continue;
            for (InputNode* input : node->Inputs())
                if (input->link.get() == output) {
                    GUpdateLink(node.get(), resolution, results);
                    // A node that reads this output through several inputs is regenerated once for
                    // it, not once per input.
                    break;
                }
        }
}

void GeneratorsAsset::Process(Results& results) {
    GetGrassNode()->Process(results, *this);
}

bool GeneratorsAsset::Calculate(std::int32_t resolution, Results& results) {
    GrassGenerator* grass = GetGrassNode();
    CheckClearRecursive(grass, results);
    if (results.ready.contains(grass))
        return false;
    GenerateWithPriors(grass, resolution, results);
    Process(results);
    return true;
}

void GeneratorsAsset::CalculateOtherInEditor(std::int32_t resolution, Results& results) {
    // A copy: generation may not change the list, but the lookups below must not see it move either.
    const auto nodes = list;
    // Reaches the nodes that the grass node does not read and that Calculate therefore leaves
    // alone.
    for (const auto& node : nodes)
        if (!dynamic_cast<OutputGenerator*>(node.get()) && !results.ready.contains(node.get()))
            GenerateWithPriors(node.get(), resolution, results);
}

void GeneratorsAsset::CalculateRoutine(Foliage::FoliageMagic& foliage, Generator* gen) {
    const std::int32_t resolution = foliage.m_Resolution;
    GrassGenerator* grass = GetGrassNode();
    if (grass->m_Resolution != resolution)
        m_Results.Clear();
    if (!Calculate(resolution, m_Results))
        GUpdateLink(gen, resolution, m_Results);
    if (m_Results.apply) {
        auto apply = std::move(*m_Results.apply);
        // Moved to a local and reset before the call, so a result is handed over once and is
        // already gone from m_Results when the component runs its own code.
        m_Results.apply.reset();
        foliage.SetFoliageData(apply.item1, std::move(apply.item2));
    }
}

// Unlike GetGrassNode, this creates nothing and returns null for a graph without a grass node.
Foliage::GrassGenerator* GeneratorsAsset::GetGrassGenerator() {
    const auto found = GeneratorsOfType<GrassGenerator>();
    return found.empty() ? nullptr : found.front();
}

void GeneratorsAsset::AddGrassGenerator(Platform::Vector2 position) {
    CreateGenerator<GrassGenerator>(position);
}

void GeneratorsAsset::ClearResults(Foliage::GrassGenerator* gen) {
    // The cast goes sideways from the component's interface to the graph's node type; null matches
    // no entry. Stored output values stay, but without the mark the next Calculate generates this
    // node again.
    m_Results.ready.erase(dynamic_cast<Generator*>(gen));
}

void GeneratorsAsset::Calculate(Foliage::FoliageMagic& component, Foliage::GrassGenerator* gen) {
    CalculateRoutine(component, dynamic_cast<Generator*>(gen));
}

} // namespace FoliageGraph
