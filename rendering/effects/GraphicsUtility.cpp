/*
 * Records full-screen draws for the effect passes into a command buffer. Each overload binds its
 * targets and ends in the same draw helper; those that take a source and use it first publish it
 * as the global _BaseMap. Nothing is restored afterwards, so targets and _BaseMap stay set for the
 * commands that follow.
 */
#include "rendering/effects/GraphicsUtility.h"

#include "platform/render/Shader.h"

namespace Elvota::GTAO {

using namespace Platform;

int ShaderIDs::_BaseMap() {
    static const int id = Shader::PropertyToID("_BaseMap");
    return id;
}

namespace {
void Draw(CommandBuffer& cmd, const Material& mat, int pass) {
    cmd.DrawFullScreenMesh(Matrix4x4::Identity(), mat, pass);
}
} // namespace

// The destination serves as both colour and depth target. _BaseMap is left alone, so the caller
// sets it first if the shader pass samples it.
void GraphicsUtility::BlitSRT(CommandBuffer& cmd, const Id& destination, const Material& mat, int pass) {
    cmd.SetRenderTarget(destination, destination);
    Draw(cmd, mat, pass);
}

void GraphicsUtility::BlitSRT(CommandBuffer& cmd, const std::shared_ptr<Texture2D>& source, const Id& destination,
                              const Material& mat, int pass) {
    BlitSRT(cmd, Id(source), destination, mat, pass);
}

void GraphicsUtility::BlitSRT(CommandBuffer& cmd, const Id& source, const Id& destination, const Material& mat,
                              int pass) {
    cmd.SetGlobalTexture(ShaderIDs::_BaseMap(), source);
    BlitSRT(cmd, destination, mat, pass);
}

// The order of the colours is the order of the shader's outputs: GTAOPass puts occlusion at 0 and
// bent normals at 1.
void GraphicsUtility::BlitMRT(CommandBuffer& cmd, const std::vector<Id>& colors, const Id& depth, const Material& mat,
                              int pass) {
    cmd.SetRenderTarget(colors, depth);
    Draw(cmd, mat, pass);
}

void GraphicsUtility::BlitMRT(CommandBuffer& cmd, const std::shared_ptr<Texture2D>&, const std::vector<Id>& colors,
                              const Id& depth, const Material& mat, int pass) {
    BlitMRT(cmd, colors, depth, mat, pass);
}

void GraphicsUtility::BlitStencil(CommandBuffer& cmd, const Id& colorSrc, const Id& colorBuffer,
                                  const Id& depthStencilBuffer, const Material& mat, int pass) {
    cmd.SetGlobalTexture(ShaderIDs::_BaseMap(), colorSrc);
    BlitStencil(cmd, colorBuffer, depthStencilBuffer, mat, pass);
}

// Unlike BlitSRT, this takes a separate depth-stencil target, so a draw can test against a buffer
// other than its colour target.
void GraphicsUtility::BlitStencil(CommandBuffer& cmd, const Id& colorBuffer, const Id& depthStencilBuffer,
                                  const Material& mat, int pass) {
    cmd.SetRenderTarget(colorBuffer, depthStencilBuffer);
    Draw(cmd, mat, pass);
}

} // namespace Elvota::GTAO
