/*
 * Finds owners and partners of connectors by searching the node list, comparing addresses, and
 * stores output values under the connector's own address. Connectors hold no pointer to their
 * owner, so each lookup walks the nodes through their virtual Inputs and Outputs.
 */
#include "foliage-graph/Generator.h"

#include <algorithm>

#include "foliage-graph/GraphRecord.h"

namespace FoliageGraph {

Generator* OutputNode::GetGenerator(const std::vector<std::shared_ptr<Generator>>& gens) const {
    for (const auto& gen : gens)
        for (OutputNode* o : gen->Outputs())
            if (o == this)
                return gen.get();
    return nullptr;
}

// An output may feed several inputs; only the first in node order is returned.
InputNode* OutputNode::GetConnectedInput(const std::vector<std::shared_ptr<Generator>>& gens) const {
    for (const auto& gen : gens)
        for (InputNode* i : gen->Inputs())
            if (i->link.get() == this)
                return i;
    return nullptr;
}

// Removing the entry instead of storing an empty value keeps the map to connectors that hold
// something.
void OutputNode::SetObject(Results& results, std::any obj) const {
    if (!obj.has_value())
        results.results.erase(this);
    else
        results.results[this] = std::move(obj);
}

Generator* InputNode::GetGenerator(const std::vector<std::shared_ptr<Generator>>& gens) const {
    for (const auto& gen : gens)
        for (InputNode* i : gen->Inputs())
            if (i == this)
                return gen.get();
    return nullptr;
}

std::vector<GuiInout*> Generator::Inouts() {
    std::vector<GuiInout*> all;
    for (OutputNode* o : Outputs())
        all.push_back(o);
    for (InputNode* i : Inputs())
        all.push_back(i);
    return all;
}

// The index follows the order in which the node kind lists its outputs.
std::int32_t Generator::OutputIndex(const OutputNode* output) {
    const auto outs = Outputs();
    const auto at = std::find(outs.begin(), outs.end(), output);
    return at == outs.end() ? -1 : static_cast<std::int32_t>(at - outs.begin());
}

// Kinds without settings of their own inherit these empty defaults.
void Generator::Save(NodeRecord&) const {}

void Generator::Load(const NodeRecord&, const std::string&, const std::string&, const GraphAssets&) {}

} // namespace FoliageGraph
