// foliage-graph/GeneratorsAsset.h
//
// GeneratorsAsset — the placement graph: its nodes in creation order (the search order of every lookup), the
// cached results of the last evaluation and the editor view state. It is the grass component's graph in
// generated mode (Install() makes it the one Foliage::GeneratorsAsset::Factory builds).
// Evaluation (CalculateRoutine, run once by the component's StartGenerate):
//  - a grass node whose resolution differs from the component's drops every cached result;
//  - Calculate first clears downstream: a node stays in `ready` only while every node upstream of it does; then,
//    unless the grass node is ready, generates upstream first (each node once) and runs the grass node's Process.
//    It returns false when the grass node was already current, and CalculateRoutine then pushes the edited node's
//    change downstream with GUpdateLink (that node and those after it only, the cache neither read nor changed);
//  - a finished result goes to the component's SetFoliageData and is dropped from the results.
// The graph stays acyclic: Link refuses a link that would close a cycle (CheckDependence), and a stored graph
// whose links form one is refused at load (GraphRecord.h).
// Threads: main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foliage-graph/Generator.h"
#include "foliage/grass/GeneratorsAsset.h"

namespace Foliage {
class FoliageMagic;
}

namespace FoliageGraph {

class GrassGenerator;

class GeneratorsAsset : public Foliage::GeneratorsAsset {
public:
    static constexpr const char* kCycleRefused = "Link refused: it would close a cycle through ";

    GeneratorsAsset();
    ~GeneratorsAsset() override;

    // Makes Foliage::GeneratorsAsset::Factory build graphs of this kind.
    static void Install();
    // A fresh node of the stored kind `type`; null for a kind the graph does not know.
    static std::shared_ptr<Generator> MakeNode(std::string_view type);

    // The first grass node in list order, made at (400, 350) when there is none.
    GrassGenerator* GetGrassNode();
    template <class T> T* CreateGenerator(Platform::Vector2 guiPos) {
        auto node = std::make_shared<T>();
        T* raw = node.get();
        Place(std::move(node), guiPos);
        return raw;
    }
    Generator* CreateGenerator(std::string_view type, Platform::Vector2 guiPos);
    void DeleteGenerator(Generator* gen);
    void UnlinkGenerator(Generator* gen);
    // True when `gen` reads, directly or through nodes upstream of it, an output of `prior`.
    bool CheckDependence(const Generator* prior, Generator* gen) const;
    // Links `input` (of node `inputGen`) to output `outIndex` of `outputGen`; false (logged, nothing changed) when
    // that would close a cycle or the connectors are not the nodes' own.
    bool Link(Generator* inputGen, InputNode* input, Generator* outputGen, std::int32_t outIndex);

    template <class T> std::vector<T*> GeneratorsOfType() const {
        std::vector<T*> found;
        for (const auto& gen : list)
            if (auto* t = dynamic_cast<T*>(gen.get()))
                found.push_back(t);
        return found;
    }
    template <class T> std::vector<Generator*> GeneratorsOfExceptType() const {
        std::vector<Generator*> found;
        for (const auto& gen : list)
            if (!dynamic_cast<T*>(gen.get()))
                found.push_back(gen.get());
        return found;
    }
    template <class T> std::int32_t GetGeneratorCount() const {
        return static_cast<std::int32_t>(GeneratorsOfType<T>().size());
    }

    bool Calculate(std::int32_t resolution, Results& results);
    void CalculateRoutine(Foliage::FoliageMagic& foliage, Generator* gen);
    void CalculateOtherInEditor(std::int32_t resolution, Results& results);
    void GenerateWithPriors(Generator* gen, std::int32_t resolution, Results& results);
    void CheckClearRecursive(Generator* gen, Results& results);
    void GUpdateLink(Generator* gen, std::int32_t resolution, Results& results);
    void Process(Results& results);

    // The component's view of the graph (foliage/grass/GeneratorsAsset.h).
    Foliage::GrassGenerator* GetGrassGenerator() override;
    void AddGrassGenerator(Platform::Vector2 position) override;
    bool HasLayout() const override { return m_HasLayout; }
    void CreateLayout() override { m_HasLayout = true; }
    void ClearResults(Foliage::GrassGenerator* gen) override;
    void ClearResults() override { m_Results.Clear(); }
    void Calculate(Foliage::FoliageMagic& component, Foliage::GrassGenerator* gen) override;

    std::vector<std::shared_ptr<Generator>> list;
    Results m_Results;
    bool m_HasLayout = false;
    Platform::Vector2 m_GuiScroll{0, 0};
    float m_GuiZoom = 1;

private:
    void Place(std::shared_ptr<Generator> node, Platform::Vector2 guiPos);
};

} // namespace FoliageGraph
