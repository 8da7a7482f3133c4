// foliage-graph/GraphRecord.h
//
// The stored placement graph: one JSON object with the graph's nodes in list order, each with its kind ("type"),
// window, last resolution, its kind's own settings and, for each of its input connectors in Inputs() order, the
// link as the index of the linked node and the index of that node's output (-1 and -1: unlinked). Links are
// stored on the input side only, as the graph holds them. Pictures and grass kinds are stored by name and bound
// by the caller through GraphAssets (a name it cannot bind leaves the reference empty).
// LoadGraph checks the whole record before it touches the graph: malformed or truncated text, a member of the
// wrong type, more than kMaxNodes nodes, an unknown node kind, a value out of range, a link to a missing node or
// output, or links that form a cycle raise GraphRecordError naming the file and the field (a cycle: the nodes on it),
// and the graph in memory stays as it was. Cached results are not stored; a loaded graph evaluates from scratch.
// Threads: stateless; main thread for the graph.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/json/JsonFields.h"

namespace Platform {
class Texture2D;
}
namespace Foliage {
struct FoliageLayer;
}

namespace FoliageGraph {

class GeneratorsAsset;

// The most nodes a stored graph may hold.
inline constexpr std::size_t kMaxNodes = 4096;

class GraphRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GraphAssets {
    std::function<std::shared_ptr<Platform::Texture2D>(const std::string&)> texture;
    std::function<std::shared_ptr<Foliage::FoliageLayer>(const std::string&)> layer;
};

struct LinkRecord {
    std::int32_t node = -1;
    std::int32_t output = -1;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(LinkRecord, node), PLATFORM_JSON_FIELD(LinkRecord, output));
    }
};

struct GrassLayerRecord {
    std::string m_FoliageLayer;
    std::int32_t m_TierIndex = 0;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(GrassLayerRecord, m_FoliageLayer),
                               PLATFORM_JSON_FIELD(GrassLayerRecord, m_TierIndex));
    }
};

struct BlendLayerRecord {
    std::int32_t m_Algorithm = 1;
    float m_Opacity = 1;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(BlendLayerRecord, m_Algorithm),
                               PLATFORM_JSON_FIELD(BlendLayerRecord, m_Opacity));
    }
};

struct KeyRecord {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(KeyRecord, time), PLATFORM_JSON_FIELD(KeyRecord, value),
                               PLATFORM_JSON_FIELD(KeyRecord, inTangent), PLATFORM_JSON_FIELD(KeyRecord, outTangent));
    }
};

struct GrassRecord {
    std::vector<GrassLayerRecord> m_BaseLayers;
    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(GrassRecord, m_BaseLayers)); }
};

struct BlendRecord {
    std::vector<BlendLayerRecord> m_Layers;
    static constexpr auto Fields() { return std::make_tuple(PLATFORM_JSON_FIELD(BlendRecord, m_Layers)); }
};

struct CurveRecord {
    std::vector<KeyRecord> curve;
    std::array<float, 2> min{0, 0};
    std::array<float, 2> max{1, 1};
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(CurveRecord, curve), PLATFORM_JSON_FIELD(CurveRecord, min),
                               PLATFORM_JSON_FIELD(CurveRecord, max));
    }
};

struct NoiseRecord {
    std::int32_t m_Seed = 12345;
    float m_High = 1;
    float m_Low = 0;
    float m_Size = 200;
    float m_Detail = 0.5f;
    float m_Durbulence = 0;
    std::array<float, 2> m_Offset{0, 0};
    std::int32_t m_Type = 0;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(NoiseRecord, m_Seed), PLATFORM_JSON_FIELD(NoiseRecord, m_High),
                               PLATFORM_JSON_FIELD(NoiseRecord, m_Low), PLATFORM_JSON_FIELD(NoiseRecord, m_Size),
                               PLATFORM_JSON_FIELD(NoiseRecord, m_Detail),
                               PLATFORM_JSON_FIELD(NoiseRecord, m_Durbulence),
                               PLATFORM_JSON_FIELD(NoiseRecord, m_Offset), PLATFORM_JSON_FIELD(NoiseRecord, m_Type));
    }
};

// The picture nodes: the texture input (m_Texture), the tier mask (m_MaskTexture, m_TierIndex) and the texture
// mask (the rest; its grid travels with the node as m_Values of side m_Size).
struct PictureRecord {
    std::string m_Texture;
    std::string m_MaskTexture;
    std::int32_t m_TierIndex = 0;
    std::int32_t m_CType = 0;
    std::int32_t m_UseChannel = 3;
    std::int32_t m_ViewMask = 0;
    std::string m_LocalTexture;
    std::int32_t m_MapSize = 0;
    std::array<float, 2> m_Offset{0, 0};
    std::int32_t m_Size = 0;
    std::vector<float> m_Values;
    static constexpr auto Fields() {
        return std::make_tuple(
            PLATFORM_JSON_FIELD(PictureRecord, m_Texture), PLATFORM_JSON_FIELD(PictureRecord, m_MaskTexture),
            PLATFORM_JSON_FIELD(PictureRecord, m_TierIndex), PLATFORM_JSON_FIELD(PictureRecord, m_CType),
            PLATFORM_JSON_FIELD(PictureRecord, m_UseChannel), PLATFORM_JSON_FIELD(PictureRecord, m_ViewMask),
            PLATFORM_JSON_FIELD(PictureRecord, m_LocalTexture), PLATFORM_JSON_FIELD(PictureRecord, m_MapSize),
            PLATFORM_JSON_FIELD(PictureRecord, m_Offset), PLATFORM_JSON_FIELD(PictureRecord, m_Size),
            PLATFORM_JSON_FIELD(PictureRecord, m_Values));
    }
};

struct NodeRecord {
    std::string type;
    std::array<float, 4> m_GuiRect{0, 0, 160, 0};
    std::int32_t m_Resolution = 0;
    std::vector<LinkRecord> inputs;
    std::shared_ptr<GrassRecord> grass;
    std::shared_ptr<BlendRecord> blend;
    std::shared_ptr<CurveRecord> curve;
    std::shared_ptr<NoiseRecord> noise;
    std::shared_ptr<PictureRecord> picture;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(NodeRecord, type), PLATFORM_JSON_FIELD(NodeRecord, m_GuiRect),
                               PLATFORM_JSON_FIELD(NodeRecord, m_Resolution), PLATFORM_JSON_FIELD(NodeRecord, inputs),
                               PLATFORM_JSON_FIELD(NodeRecord, grass), PLATFORM_JSON_FIELD(NodeRecord, blend),
                               PLATFORM_JSON_FIELD(NodeRecord, curve), PLATFORM_JSON_FIELD(NodeRecord, noise),
                               PLATFORM_JSON_FIELD(NodeRecord, picture));
    }
};

struct GraphRecord {
    std::int32_t version = 1;
    std::vector<NodeRecord> list;
    std::array<float, 2> m_GuiScroll{0, 0};
    float m_GuiZoom = 1;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(GraphRecord, version), PLATFORM_JSON_FIELD(GraphRecord, list),
                               PLATFORM_JSON_FIELD(GraphRecord, m_GuiScroll),
                               PLATFORM_JSON_FIELD(GraphRecord, m_GuiZoom));
    }
};

std::string SaveGraph(const GeneratorsAsset& graph);
void LoadGraph(std::string_view text, const std::string& file, GeneratorsAsset& into, const GraphAssets& assets = {});

// Raises GraphRecordError(file + ": field " + field + " " + why).
[[noreturn]] void FailRecord(const std::string& file, const std::string& field, const std::string& why);
// A finite value, else FailRecord.
void RequireFinite(const std::string& file, const std::string& field, float value);
// lo <= value <= hi, else FailRecord.
void RequireRange(const std::string& file, const std::string& field, std::int64_t value, std::int64_t lo,
                  std::int64_t hi);

} // namespace FoliageGraph
