// rendering/effects/GraphicsUtility.h
//
// GraphicsUtility — full-screen draws of the effect passes: each binds its targets, sets "_BaseMap" where it
// takes a source, and draws the pipeline's full-screen mesh with the identity matrix, sub-mesh 0, the material
// and the pass. BlitMRT binds several colour targets with one depth target (the multi-target draw); the overload
// taking a source texture does not read it. ShaderIDs holds the id of "_BaseMap".
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "platform/render/CommandBuffer.h"
#include "platform/render/Material.h"

namespace Elvota::GTAO {

struct ShaderIDs {
    static int _BaseMap();
};

class GraphicsUtility {
public:
    using Id = Platform::RenderTargetIdentifier;
    static void BlitSRT(Platform::CommandBuffer& cmd, const Id& destination, const Platform::Material& mat, int pass);
    static void BlitSRT(Platform::CommandBuffer& cmd, const std::shared_ptr<Platform::Texture2D>& source,
                        const Id& destination, const Platform::Material& mat, int pass);
    static void BlitSRT(Platform::CommandBuffer& cmd, const Id& source, const Id& destination,
                        const Platform::Material& mat, int pass);
    static void BlitMRT(Platform::CommandBuffer& cmd, const std::vector<Id>& colors, const Id& depth,
                        const Platform::Material& mat, int pass);
    static void BlitMRT(Platform::CommandBuffer& cmd, const std::shared_ptr<Platform::Texture2D>& source,
                        const std::vector<Id>& colors, const Id& depth, const Platform::Material& mat, int pass);
    static void BlitStencil(Platform::CommandBuffer& cmd, const Id& colorSrc, const Id& colorBuffer,
                            const Id& depthStencilBuffer, const Platform::Material& mat, int pass);
    static void BlitStencil(Platform::CommandBuffer& cmd, const Id& colorBuffer, const Id& depthStencilBuffer,
                            const Platform::Material& mat, int pass);
};

} // namespace Elvota::GTAO
