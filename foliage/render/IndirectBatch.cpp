/*
 * Packs the texels of grass records into one square texture and draws them all with a single
 * indirect call. Registering or removing a record only edits the set and marks the batch dirty;
 * the next Draw lets UpdateBuffers size the texture through ReBuildBuff, copy the records in and
 * write the argument words. Textures and argument buffers come from pools shared by the batches,
 * and Clear gives them back.
 */
#include "foliage/render/IndirectBatch.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "foliage/render/RenderData.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"
#include "platform/render/ComputeBuffer.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"

namespace Foliage {

namespace {
// Queue number of an edge length (log2(s) - 5), -1 for a length no queue holds.
int QueueOf(std::int32_t size) {
    // Edge 32 gives queue 0, 256 gives 3 and 2048 gives 6; 4096 is not in the list and gives -1.
    const auto& sizes = IndirectBatch::m_TextureSize;
    const auto found = std::find(sizes.begin(), sizes.end(), size);
    return found == sizes.end() ? -1 : static_cast<int>(found - sizes.begin());
}

// The queue at place i holds spares whose edge is m_TextureSize[i], so the queue count must match
// the length of that array.
struct TexturePool {
    std::mutex lock;
    std::array<std::deque<std::shared_ptr<Platform::Texture2D>>, 7> queues;
};
TexturePool& Textures() {
    static TexturePool pool;
    return pool;
}
std::deque<std::shared_ptr<Platform::ComputeBuffer>>& Buffers() {
    static std::deque<std::shared_ptr<Platform::ComputeBuffer>> buffers;
    return buffers;
}
} // namespace

// The edges are tried in rising order, so the first that fits is the smallest: 1024 texels fit
// edge 32, 1025 need 64. Zero gives 32.
std::int32_t IndirectBatch::GetMatchingSize(std::int64_t n) {
    for (const std::int32_t s : m_TextureSize)
        if (static_cast<std::int64_t>(s) * s >= n)
            return s;
    Platform::Log::Error(kTooLarge);
    return kOverSize;
}

void IndirectBatch::AddInstanceData(RenderData& data) {
    // The cast is unchecked, so only indirect records may be registered here. Adding a record
    // twice leaves one entry.
    m_RenderDataList.insert(static_cast<RenderDataIndirect*>(&data));
    // This is the record count after the insert, capped to fit 16 bits, not a place in the
    // texture: the set has no order.
    data.m_Index = static_cast<std::int16_t>(std::min<std::size_t>(m_RenderDataList.size(), 0x7FFF));
    m_IsDirty = true;
}

// Returns how many records remain, so 0 tells the caller that the batch is empty. Removing a
// record that is not in the set still resets its index and marks the batch dirty.
int IndirectBatch::RemoveInstanceData(RenderData& data) {
    m_RenderDataList.erase(static_cast<RenderDataIndirect*>(&data));
    data.m_Index = -1;
    m_IsDirty = true;
    return static_cast<int>(m_RenderDataList.size());
}

void IndirectBatch::Clear(bool /*bClearData*/) {
    // The pool picks its queue by edge, so the texture must go back before m_TexSize is zeroed
    // below.
    if (m_DrawTexture)
        IndirectTexture::Recycle(std::move(m_DrawTexture), m_TexSize);
    m_DrawTexture.reset();
    if (m_ArgsBuffer)
        IndirectComputeBufferPool::Recycle(std::move(m_ArgsBuffer));
    m_ArgsBuffer.reset();
    m_TexSize = 0;
    m_InstanceCount = 0;
    // The index words are lost here, but with no texture left the next ReBuildBuff cannot return
    // early and reads them from the mesh again.
    m_Args = {0, 1, 0, 0, 0};
    std::lock_guard lock(m_listLock);
    // The set holds plain pointers: records are detached and cleared here, not deleted.
    for (RenderDataIndirect* record : m_RenderDataList) {
        record->m_RenderBatch = nullptr;
        record->m_Index = -1;
        record->Clear();
    }
    m_RenderDataList.clear();
}

void IndirectBatch::Draw(const std::shared_ptr<Platform::Camera>& /*camera*/) {
    // However many records change between two draws, the texture is packed once.
    if (m_IsDirty) {
        UpdateBuffers();
        m_IsDirty = false;
    }
    if (m_InstanceCount < 1 || !m_ArgsBuffer)
        return;
    // No camera: every camera renders the grass.
    Platform::Graphics::DrawMeshInstancedIndirect(m_Mesh, m_SubMeshIndex, m_Material, m_Bounds(), *m_ArgsBuffer, 0,
                                                  nullptr, m_CastingMode, m_ReceiveShadows, m_InstancedLayer, nullptr,
                                                  Platform::LightProbeUsage::BlendProbes);
}

void IndirectBatch::ReBuildBuff() {
    std::int64_t total = 0;
    for (const RenderDataIndirect* record : m_RenderDataList)
        total += record->ValidNum();
    const std::int64_t wanted = 2 * total;
    // The texture is large enough, so only the count changes; edge, material bindings and index
    // words stay as set when it was taken. Edge 64 holds 4096 texels and so serves up to 2048
    // instances; 2049 want 4098 and move to edge 128.
    if (m_DrawTexture && static_cast<std::int64_t>(m_DrawTexture->Width()) * m_DrawTexture->Height() >= wanted) {
        m_InstanceCount = static_cast<std::int32_t>(total);
        return;
    }
    // Because the wanted size is doubled, the error is logged from 2,097,153 instances on, at each
    // rebuild. With 3,000,000 instances the 2048 texture still holds them all; only above
    // 4,194,304 does the minimum below cut the count.
    std::int32_t s = GetMatchingSize(wanted);
    if (QueueOf(s) < 0)
        s = m_TextureSize.back(); // past every pool queue: the largest texture, drawn as far as it holds
    if (!m_DrawTexture || m_TexSize != s) {
        if (m_DrawTexture)
            IndirectTexture::Recycle(std::move(m_DrawTexture), m_TexSize);
        m_DrawTexture = IndirectTexture::GetTexture(s);
        // Point filtering keeps a sample from blending the values of neighbouring texels, which
        // may belong to different instances.
        m_DrawTexture->SetFilterMode(Platform::FilterMode::Point);
        m_DrawTexture->SetName(kTextureName);
        m_TexSize = s;
    }
    m_InstanceCount = static_cast<std::int32_t>(std::min<std::int64_t>(total, static_cast<std::int64_t>(s) * s));
    if (m_Material) {
        m_Material->SetFloat(GlobalDefine::_TexWidth, static_cast<float>(s));
        m_Material->SetTexture("_InstanceTex", m_DrawTexture);
    }
    if (m_Mesh) {
        const Platform::SubMeshDescriptor sub = m_Mesh->GetSubMesh(m_SubMeshIndex);
        m_Args[0] = static_cast<std::uint32_t>(sub.indexCount);
        m_Args[2] = static_cast<std::uint32_t>(sub.indexStart);
        m_Args[3] = static_cast<std::uint32_t>(sub.baseVertex);
    }
}

void IndirectBatch::UpdateBuffers() {
    // Must run first: it provides the texture and the instance count that bound the copy below.
    ReBuildBuff();
    if (m_DrawTexture) {
        auto texels = m_DrawTexture->GetRawTextureData();
        std::size_t position = 0;
        const std::size_t room = std::min<std::size_t>(texels.size(), static_cast<std::size_t>(m_InstanceCount));
        for (const RenderDataIndirect* record : m_RenderDataList) {
            // The smallest of three limits: valid texels (a negative number counts as 0), texels
            // stored, and room left. As n never exceeds the room left, the unsigned subtraction
            // cannot wrap. Records with 10, 0 and 25 valid texels, visited in that order, fill
            // texels 0 to 9 and 10 to 34.
            const std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(std::max(record->ValidNum(), 0)),
                                                         record->m_InstancedBuffList.size(), room - position});
            std::copy_n(record->m_InstancedBuffList.begin(), n, texels.begin() + static_cast<std::ptrdiff_t>(position));
            position += n;
        }
        m_DrawTexture->Apply();
    }
    m_Args[1] = static_cast<std::uint32_t>(m_InstanceCount);
    if (!m_ArgsBuffer)
        m_ArgsBuffer = IndirectComputeBufferPool::GetComputeBuffer();
    m_ArgsBuffer->SetData(m_Args);
}

std::shared_ptr<Platform::Texture2D> IndirectTexture::GetTexture(std::int32_t size) {
    const int queue = QueueOf(size);
    TexturePool& pool = Textures();
    if (queue >= 0) {
        std::lock_guard lock(pool.lock);
        auto& spares = pool.queues[static_cast<std::size_t>(queue)];
        if (!spares.empty()) {
            // A spare comes back with its old texels, as nothing here wipes them.
            auto texture = std::move(spares.front());
            spares.pop_front();
            return texture;
        }
    }
    return std::make_shared<Platform::Texture2D>(size, size, Platform::TextureFormat::RGBAFloat, false);
}

// The queue follows the given size, not the texture's own width, so callers must pass the edge it
// was made with. A null texture or an edge without a queue is just dropped.
void IndirectTexture::Recycle(std::shared_ptr<Platform::Texture2D> texture, std::int32_t size) {
    const int queue = QueueOf(size);
    if (!texture || queue < 0)
        return;
    TexturePool& pool = Textures();
    std::lock_guard lock(pool.lock);
    pool.queues[static_cast<std::size_t>(queue)].push_back(std::move(texture));
}

// Reaches spares only; a texture held by a batch is in no queue.
void IndirectTexture::Clear() {
    TexturePool& pool = Textures();
    std::lock_guard lock(pool.lock);
    for (auto& queue : pool.queues) {
        for (auto& texture : queue)
            if (Platform::IsMainThread()) // engine objects die on the main thread; elsewhere they are only dropped
                Platform::Object::DestroyImmediate(texture);
        queue.clear();
    }
}

std::size_t IndirectTexture::SpareCount(std::int32_t size) {
    const int queue = QueueOf(size);
    if (queue < 0)
        return 0;
    TexturePool& pool = Textures();
    std::lock_guard lock(pool.lock);
    return pool.queues[static_cast<std::size_t>(queue)].size();
}

std::shared_ptr<Platform::ComputeBuffer> IndirectComputeBufferPool::GetComputeBuffer() {
    auto& buffers = Buffers();
    if (!buffers.empty()) {
        auto buffer = std::move(buffers.front());
        buffers.pop_front();
        return buffer;
    }
    // Five elements of four bytes, matching the five 32-bit words of m_Args.
    return std::make_shared<Platform::ComputeBuffer>(5, 4, Platform::ComputeBufferType::IndirectArguments);
}

void IndirectComputeBufferPool::Recycle(std::shared_ptr<Platform::ComputeBuffer> buffer) {
    if (buffer)
        Buffers().push_back(std::move(buffer));
}

void IndirectComputeBufferPool::Clear() {
    for (auto& buffer : Buffers())
        buffer->Release();
    Buffers().clear();
}

std::size_t IndirectComputeBufferPool::SpareCount() {
    return Buffers().size();
}

} // namespace Foliage
