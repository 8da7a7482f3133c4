/*
 * Supplies the grids that the rest of the graph works on, from pictures, stored masks or a camera
 * capture. Each Generate stores the resolution, makes sure its output ports exist and puts its
 * grids into Results under those ports. TextureInput and TextureMask publish grids they keep as
 * members, while TierMask builds a new one per run. A captured mask cannot be derived again from a
 * picture, so TextureMask saves its grid cell by cell; the other two save a texture name and look
 * it up through GraphAssets on loading.
 */
#include "foliage-graph/TextureNodes.h"

#include "foliage-graph/Extensions.h"
#include "foliage-graph/GraphRecord.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {

namespace {

// An existing port is never replaced, because Outputs hands out raw pointers to it.
void Ensure(std::shared_ptr<OutputNode>& output) {
    if (!output)
        output = std::make_shared<OutputNode>();
}

std::string NameOf(const std::shared_ptr<Platform::Texture2D>& t) {
    return t ? t->GetName() : std::string();
}

// The counterpart of NameOf: an empty name stands for no texture and comes back as null, as does
// any name when no lookup function is set.
std::shared_ptr<Platform::Texture2D> Bind(const GraphAssets& assets, const std::string& name) {
    return name.empty() || !assets.texture ? nullptr : assets.texture(name);
}

// Widened before multiplying, since 46341 squared already exceeds a signed 32-bit integer. A
// resolution of 0 or less counts as no cells.
std::size_t Cells(std::int32_t r) {
    return r > 0 ? static_cast<std::size_t>(r) * static_cast<std::size_t>(r) : 0;
}

} // namespace

// ---- texture input ----

std::vector<OutputNode*> TextureInput::Outputs() {
    std::vector<OutputNode*> outputs;
    // Keeps the array's order, so output index 0 is red and 3 is alpha; links pick an output by
    // that index.
    for (auto& channel : m_Channels) {
        Ensure(channel.m_Output);
        outputs.push_back(channel.m_Output.get());
    }
    return outputs;
}

void TextureInput::Init() {
    for (auto& channel : m_Channels) {
        // Compared by cell count, so a grid of the right size survives from run to run and keeps
        // its values when no texture is set.
        if (!channel.m_Matrix || static_cast<std::size_t>(channel.m_Matrix->count) != Cells(m_Resolution)) {
            channel.m_Matrix = std::make_shared<Matrix>(m_Resolution);
            m_IsDirty = true;
        }
        Ensure(channel.m_Output);
    }
}

void TextureInput::CheckLoadTexture() {
    if (!m_Texture)
        return;
    // Cleared before Init, which sets it again if it has to replace a grid.
    m_IsDirty = false;
    Init();
    // The index serves both as position in m_Channels and as the channel to read, so the two
    // orders must agree.
    for (std::int32_t c = 0; c < 4; ++c)
        m_Channels[static_cast<std::size_t>(c)].m_Matrix->FromTextureChannel(m_Texture.get(), m_Resolution, c);
}

void TextureInput::Generate(std::int32_t resolution, Results& results) {
    m_Resolution = resolution;
    Init();
    CheckLoadTexture();
    for (auto& channel : m_Channels)
        channel.m_Output->SetObject(results, channel.m_Matrix);
    m_IsDirty = true;
}

void TextureInput::Save(NodeRecord& record) const {
    record.picture = std::make_shared<PictureRecord>();
    record.picture->m_Texture = NameOf(m_Texture);
}

void TextureInput::Load(const NodeRecord& record, const std::string&, const std::string&, const GraphAssets& assets) {
    // A record without a picture part leaves the texture alone; one with an empty name clears it.
    if (record.picture)
        m_Texture = Bind(assets, record.picture->m_Texture);
}

// ---- texture mask ----

std::vector<OutputNode*> TextureMask::Outputs() {
    Ensure(m_Output);
    return {m_Output.get()};
}

void TextureMask::Init() {
    if (m_Resolution > 0 && (!m_Texture || m_Texture->Width() != m_Resolution || m_Texture->Height() != m_Resolution)) {
        m_Texture =
            std::make_shared<Platform::Texture2D>(m_Resolution, m_Resolution, Platform::TextureFormat::Alpha8, false);
        // A new preview starts blank. Generate does not copy the grid into it; only
        // SyncDataToTexture does.
        Extensions::WriteZeroToTexture(*m_Texture);
    }
    // The grid is replaced, not resampled: a mask loaded at 512 and then generated at 256 becomes
    // zeros here.
    if (!m_Matrix || static_cast<std::size_t>(m_Matrix->count) != Cells(m_Resolution))
        m_Matrix = std::make_shared<Matrix>(m_Resolution);
    Ensure(m_Output);
}

void TextureMask::SyncDataToTexture() {
    Init();
    if (m_Texture)
        Extensions::WriteToTexture01(*m_Texture, *m_Matrix);
}

void TextureMask::Generate(std::int32_t resolution, Results& results) {
    m_Resolution = resolution;
    Init();
    m_IsDirty = true;
    m_Output->SetObject(results, m_Matrix);
}

void TextureMask::Photograph(std::int32_t nSize, Platform::Vector2 vOffset) {
    if (nSize < 1)
        return;
    // Makes sure m_Matrix exists before the capture is written into it at the end.
    Init();
    auto holder = Platform::SceneObject::Create("FoliageMaskCapture");
    // Centres the camera over the area: nSize 80 and offset (10, 20) give (50, 600, 60). With a
    // half height of 40 and aspect 1 the view covers x 10 to 90 and z 20 to 100, and the far plane
    // reaches down to y = -400.
    holder->GetTransform()->SetPosition(
        {static_cast<float>(nSize) / 2 + vOffset.x, 600, static_cast<float>(nSize) / 2 + vOffset.y});
    // Straight down: the camera's forward (+z) turned onto -y.
    holder->GetTransform()->SetLocalEulerAngles({90, 0, 0});
    auto camera = holder->AddComponent<Platform::Camera>();
    camera->SetEnabled(false);
    camera->SetNearClipPlane(0.3f);
    camera->SetFarClipPlane(1000);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(static_cast<float>(nSize) / 2);
    camera->SetAspect(1);
    // Cleared to transparent: alpha 0 where nothing is drawn, so only geometry masks grass.
    camera->SetBackgroundColor(Platform::Color::Clear());
    // One pixel per metre of the area; the format needs an alpha channel because the mask is read
    // from alpha.
    auto target = std::make_shared<Platform::RenderTexture>(nSize, nSize, 16, Platform::RenderTextureFormat::ARGB32);
    camera->SetTargetTexture(target);
    camera->Render();
    // Read back into a plain picture, as the device read of the active target gives it.
    Platform::Texture2D picture(nSize, nSize, Platform::TextureFormat::RGBA32, false);
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x)
            picture.SetPixel(x, y, target->GetPixel(x, y));
    m_Matrix->FromTextureChannel(&picture, 3);
    // The camera lets go of the target before its holder is destroyed and the local pointer to the
    // target ends.
    camera->SetTargetTexture(nullptr);
    Platform::Object::DestroyImmediate(holder);
    m_IsDirty = true;
}

void TextureMask::LoadFromPicture() {
    if (!m_LocalTexture)
        return;
    Init();
    // The enum's numbers are the channel indices 0 to 3, so they are passed on directly and also
    // stored in records.
    m_Matrix->FromTextureChannel(m_LocalTexture.get(), m_Resolution, static_cast<std::int32_t>(m_UseChannel));
    m_IsDirty = true;
}

void TextureMask::Save(NodeRecord& record) const {
    auto p = std::make_shared<PictureRecord>();
    p->m_CType = static_cast<std::int32_t>(m_CType);
    p->m_UseChannel = static_cast<std::int32_t>(m_UseChannel);
    p->m_ViewMask = m_ViewMask;
    p->m_LocalTexture = NameOf(m_LocalTexture);
    p->m_MapSize = m_MapSize;
    p->m_Offset = {m_Offset.x, m_Offset.y};
    if (m_Matrix) {
        p->m_Size = m_Matrix->size;
        // Copies the values, so a later capture into the grid does not alter a record already
        // saved.
        p->m_Values = *m_Matrix->array;
    }
    record.picture = std::move(p);
}

void TextureMask::Load(const NodeRecord& record, const std::string& file, const std::string& where,
                       const GraphAssets& assets) {
    if (!record.picture)
        return;
    const PictureRecord& p = *record.picture;
    const std::string field = where + ".picture.";
    RequireRange(file, field + "m_CType", p.m_CType, 0, 1);
    RequireRange(file, field + "m_UseChannel", p.m_UseChannel, 0, 3);
    RequireRange(file, field + "m_Size", p.m_Size, 0, 8192);
    // The size was limited to 0 to 8192 just above, so the square stays small enough to compute.
    // Size 64 needs exactly 4096 values, size 0 none.
    if (p.m_Values.size() != Cells(p.m_Size))
        FailRecord(file, field + "m_Values", "does not hold m_Size squared values");
    for (std::size_t i = 0; i < p.m_Values.size(); ++i)
        RequireFinite(file, field + "m_Values[" + std::to_string(i) + "]", p.m_Values[i]);
    m_CType = static_cast<TexCreateType>(p.m_CType);
    m_UseChannel = static_cast<TexChannel>(p.m_UseChannel);
    m_ViewMask = p.m_ViewMask;
    m_LocalTexture = Bind(assets, p.m_LocalTexture);
    m_MapSize = p.m_MapSize;
    m_Offset = {p.m_Offset[0], p.m_Offset[1]};
    // Builds a new grid on its own copy of the values, so neither the record nor a grid published
    // earlier is shared with it.
    m_Matrix = std::make_shared<Matrix>(p.m_Size, std::make_shared<std::vector<float>>(p.m_Values));
}

// ---- tier mask ----

std::vector<OutputNode*> TierMask::Outputs() {
    Ensure(m_Output);
    return {m_Output.get()};
}

void TierMask::Generate(std::int32_t resolution, Results& results) {
    m_Resolution = resolution;
    Ensure(m_Output);
    // A fresh grid each time, so grids published by earlier runs are not overwritten.
    auto grid = std::make_shared<Matrix>(resolution);
    if (m_MaskTexture) {
        grid->FromTextureChannel(m_MaskTexture.get(), 3);
        m_Output->SetObject(results, grid);
    }
}

void TierMask::Save(NodeRecord& record) const {
    record.picture = std::make_shared<PictureRecord>();
    record.picture->m_MaskTexture = NameOf(m_MaskTexture);
    record.picture->m_TierIndex = m_TierIndex;
}

void TierMask::Load(const NodeRecord& record, const std::string& file, const std::string& where,
                    const GraphAssets& assets) {
    if (!record.picture)
        return;
    // Checked before either member is assigned.
    RequireRange(file, where + ".picture.m_TierIndex", record.picture->m_TierIndex, 0, 63);
    m_MaskTexture = Bind(assets, record.picture->m_MaskTexture);
    m_TierIndex = record.picture->m_TierIndex;
}

} // namespace FoliageGraph
