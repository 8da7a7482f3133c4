// foliage/render/IndirectBatch.h
//
// IndirectBatch — the indirect grass records of one key, drawn with one indirect instanced draw: the first
// ValidNum() texels of every record are packed without gaps into one square four-float texture ("Indirect_Tex",
// point filtered, no mipmaps, bound as "_InstanceTex" with its edge as "_TexWidth"), and the five argument words
// are [index count, instance count, first index, base vertex, 0] of the batch's sub-mesh. A batch whose records
// hold no valid texels draws nothing.
// The texture's edge is the first of 32, 64, ..., 2048 whose square holds twice the instance count, and a texture
// is replaced only when it holds less than that, so it never shrinks. Past 2048 GetMatchingSize logs
// "too large" and answers 4096, which no pool holds: the batch then keeps (or takes) a 2048 texture and draws no
// more instances than it holds.
// IndirectTexture and IndirectComputeBufferPool pool the textures (one queue per edge) and argument buffers.
// Threads: registration under the render system's lock; the texture pool locks its queues; the buffer pool and
// the draw are main-thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "foliage/render/BatchBase.h"

namespace Platform {
class ComputeBuffer;
class Texture2D;
} // namespace Platform

namespace Foliage {

class RenderDataIndirect;

class IndirectBatch : public BatchBase {
public:
    static constexpr const char* kTooLarge = "too large";
    static constexpr const char* kTextureName = "Indirect_Tex";
    static constexpr std::array<std::int32_t, 7> m_TextureSize{32, 64, 128, 256, 512, 1024, 2048};
    static constexpr std::int32_t kOverSize = 4096;
    static constexpr float kBoundsSize = 20000;

    void Init() override {}
    void Clear(bool bClearData) override;
    void AddInstanceData(RenderData& data) override;
    int RemoveInstanceData(RenderData& data) override;
    void UpdateInstanceData(RenderData& /*data*/) override {}
    int GetInstanceCount() const override { return static_cast<int>(m_Args[1]); }
    bool FullUtilization() const override { return false; }
    int GetBatches() const override { return 1; }
    void Draw(const std::shared_ptr<Platform::Camera>& camera) override;

    static std::int32_t GetMatchingSize(std::int64_t n);
    static Platform::Bounds m_Bounds() { return {{0, 0, 0}, {kBoundsSize / 2, kBoundsSize / 2, kBoundsSize / 2}}; }

    const std::shared_ptr<Platform::Texture2D>& DrawTexture() const { return m_DrawTexture; }
    std::int32_t TexSize() const { return m_TexSize; }
    const std::array<std::uint32_t, 5>& Args() const { return m_Args; }
    std::size_t RecordCount() const { return m_RenderDataList.size(); }

    std::int32_t m_InstanceCount = 0;

private:
    void UpdateBuffers();
    void ReBuildBuff();

    std::shared_ptr<Platform::Texture2D> m_DrawTexture;
    std::int32_t m_TexSize = 0;
    std::shared_ptr<Platform::ComputeBuffer> m_ArgsBuffer;
    std::array<std::uint32_t, 5> m_Args{0, 1, 0, 0, 0};
    std::mutex m_listLock; // guards m_RenderDataList in Clear
    std::unordered_set<RenderDataIndirect*> m_RenderDataList;
};

class IndirectTexture {
public:
    static std::shared_ptr<Platform::Texture2D> GetTexture(std::int32_t size);
    static void Recycle(std::shared_ptr<Platform::Texture2D> texture, std::int32_t size);
    static void Clear();
    static std::size_t SpareCount(std::int32_t size);
};

class IndirectComputeBufferPool {
public:
    static std::shared_ptr<Platform::ComputeBuffer> GetComputeBuffer();
    static void Recycle(std::shared_ptr<Platform::ComputeBuffer> buffer);
    static void Clear();
    static std::size_t SpareCount();
};

} // namespace Foliage
