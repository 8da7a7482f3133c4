/*
 * Holds texture pixels in counted stores that equal textures share until one of them is written.
 * Copying a texture or calling CopyPixels only adds a holder; writers go through OwnTexels, which
 * first gives the texture a store of its own. The last holder to let go passes the store to a
 * bounded free list, from which TakeStore serves later textures of the same texel count. RFloat
 * values and the mip levels above 0 lie outside the stores, in vectors each texture owns.
 */
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/process/ProcessReset.h"

namespace Platform {

// Texels one texture or several equal ones hold; counted, as textures may be let go of on any thread.
struct Texture2D::TexelStore {
    // Starts at 1 for the texture that takes the store. A store in the free list has 0 holders
    // until TakeStore sets it back to 1.
    std::atomic<int> holders{1};
    std::vector<Color> texels;
};

namespace {

// Freed texel stores, kept for the next texture or copy-on-write of their size. Bounded in count and bytes, so a
// burst of large textures keeps nothing past it.
struct FreeStores {
    static constexpr std::size_t kMaxStores = 64;
    // 4,194,304 texels over all kept stores together, which a single 2048 by 2048 store uses up.
    static constexpr std::size_t kMaxTexels = std::size_t{4} << 20;
    std::mutex lock;
    std::vector<Texture2D::TexelStore*> stores;
    std::size_t texels = 0;

    // Deletes the kept stores only. Stores that live textures hold are not in the list, so a reset
    // leaves those textures intact.
    void Empty() {
        std::lock_guard guard(lock);
        for (auto* store : stores)
            delete store;
        stores.clear();
        texels = 0;
    }
};

// Never destroyed: textures held by other statics are let go of during exit, after any static made later.
FreeStores& Free() {
    static auto* free = new FreeStores;
    return *free;
}

[[maybe_unused]] const bool kStoresResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Texture2D.texelStores", [] { Free().Empty(); });

} // namespace

// A store of `count` texels with one holder; its texels are whatever a kept store held (callers fill them).
Texture2D::TexelStore* Texture2D::TakeStore(std::size_t count) {
    auto& free = Free();
    {
        std::lock_guard guard(free.lock);
        // Only an exact size matches, so a 2 by 8 texture can reuse the store of a 4 by 4 one, but
        // not a larger store.
        for (auto it = free.stores.begin(); it != free.stores.end(); ++it)
            if ((*it)->texels.size() == count) {
                // The last entry fills the gap, which avoids shifting the rest; the order of the
                // list carries no meaning.
                TexelStore* store = *it;
                *it = free.stores.back();
                free.stores.pop_back();
                free.texels -= count;
                store->holders.store(1, std::memory_order_relaxed);
                return store;
            }
    }
    auto* store = new TexelStore;
    store->texels.resize(count);
    return store;
}

void Texture2D::DropStore(TexelStore* store) {
    // Only the caller that takes the count from 1 to 0 goes on, so a store is kept or deleted
    // once. The acquire-release order makes the other holders' earlier accesses complete before
    // the store is reused.
    if (!store || store->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    auto& free = Free();
    {
        std::lock_guard guard(free.lock);
        if (free.stores.size() < FreeStores::kMaxStores &&
            free.texels + store->texels.size() <= FreeStores::kMaxTexels) {
            free.texels += store->texels.size();
            free.stores.push_back(store);
            return;
        }
    }
    delete store;
}

const std::vector<Color>& Texture2D::Texels() const {
    return m_texels->texels;
}

// Every write to texels must come through here, or it would show in the textures sharing the
// store. The reference belongs to this texture alone only until the texture is next copied, so
// fetch it again for later writes.
std::vector<Color>& Texture2D::OwnTexels() {
    // Acquire pairs with the release in DropStore: once the count reads 1, former holders have
    // finished with the texels.
    if (m_texels->holders.load(std::memory_order_acquire) != 1) {
        TexelStore* own = TakeStore(m_texels->texels.size());
        std::copy(m_texels->texels.begin(), m_texels->texels.end(), own->texels.begin());
        DropStore(std::exchange(m_texels, own));
    }
    return m_texels->texels;
}

// Shares the texel store but duplicates the float data and the mip levels, which have no
// copy-on-write.
Texture2D::Texture2D(const Texture2D& other)
    : Texture(other), m_width(other.m_width), m_height(other.m_height), m_texels(other.m_texels),
      m_floats(other.m_floats), m_applyCount(other.m_applyCount), m_format(other.m_format),
      m_mipCount(other.m_mipCount), m_linear(other.m_linear), m_mips(other.m_mips), m_filterMode(other.m_filterMode),
      m_wrapMode(other.m_wrapMode) {
    // Relaxed order is enough, as `other` keeps the store alive while the holder is added.
    m_texels->holders.fetch_add(1, std::memory_order_relaxed);
}

Texture2D::~Texture2D() {
    DropStore(m_texels);
}

// Counts the halvings of the longer side down to 1: 256 by 64 gives 9, and 5 by 3 gives 3 (5, 2,
// 1). Size 0 still gives 1.
int FullMipCount(int width, int height) {
    int count = 0;
    for (unsigned side = static_cast<unsigned>(std::max(width, height)); side != 0; side >>= 1)
        ++count;
    return std::max(count, 1);
}

Texture2D::Texture2D(int width, int height) : m_width(width), m_height(height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("Texture2D: width and height must be at least 1");
    // The sides are widened before multiplying, so a large product does not overflow int. The fill
    // below is needed because a reused store still holds its former texels.
    m_texels = TakeStore(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::fill(m_texels->texels.begin(), m_texels->texels.end(), Color::Clear());
    m_mipCount = FullMipCount(width, height);
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain) : Texture2D(width, height) {
    m_format = format;
    if (format == TextureFormat::RFloat)
        m_floats.assign(Texels().size(), 0.0f);
    if (!mipChain)
        m_mipCount = 1;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, int mipCount, bool linear)
    : Texture2D(width, height) {
    m_format = format;
    if (format == TextureFormat::RFloat)
        m_floats.assign(Texels().size(), 0.0f);
    m_linear = linear;
    // Zero or a negative count keeps the full chain, and a larger one is cut to it: for 8 by 8,
    // whose full chain is 4, a request for 10 gives 4 and one for 2 gives 2.
    if (mipCount > 0)
        m_mipCount = std::min(mipCount, m_mipCount);
}

int Texture2D::MipWidth(int mip) const {
    // The shift rounds down and the floor of 1 covers the shorter side: 8 by 2 at mip 2 is 2 by 1.
    return std::max(1, m_width >> mip);
}

int Texture2D::MipHeight(int mip) const {
    return std::max(1, m_height >> mip);
}

std::span<const Color> Texture2D::GetMipData(int mip) const {
    if (mip < 0 || mip >= m_mipCount)
        throw std::out_of_range("Texture2D: mip level " + std::to_string(mip) + " does not exist");
    if (mip == 0)
        return Texels();
    // Levels above 0 are made when first asked for, even by a const call, and start clear; nothing
    // here derives them from level 0. Slot 0 stays empty, since that level lives in the texel
    // store.
    if (m_mips.size() < static_cast<std::size_t>(m_mipCount))
        m_mips.resize(static_cast<std::size_t>(m_mipCount));
    auto& level = m_mips[static_cast<std::size_t>(mip)];
    if (level.empty())
        level.assign(static_cast<std::size_t>(MipWidth(mip)) * static_cast<std::size_t>(MipHeight(mip)),
                     Color::Clear());
    return level;
}

std::span<Color> Texture2D::GetMipData(int mip) {
    if (mip == 0)
        return OwnTexels();
    // The const overload checks the range and creates the level. Casting const away is allowed
    // because the level belongs to this non-const texture.
    const auto view = std::as_const(*this).GetMipData(mip);
    return {const_cast<Color*>(view.data()), view.size()};
}

std::size_t Texture2D::Index(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range("Texture2D: pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside the texture");
    // Rows follow one another, so in a texture 4 wide pixel (1, 2) is at 9.
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
}

void Texture2D::SetPixel(int x, int y, Color color) {
    const std::size_t at = Index(x, y);
    // RFloat keeps only red, in its own array, so the shared store is not split. Alpha8 zeroes the
    // colour and passes alpha through Color32, so it reads back at that type's precision.
    if (m_format == TextureFormat::RFloat)
        m_floats[at] = color.r;
    else if (m_format == TextureFormat::Alpha8)
        OwnTexels()[at] = {0, 0, 0, Color32::From(color).a / 255.0f};
    else
        OwnTexels()[at] = color;
}

Color Texture2D::GetPixel(int x, int y) const {
    const std::size_t at = Index(x, y);
    if (m_format == TextureFormat::RFloat)
        return {m_floats[at], 0, 0, 1};
    return Texels()[at];
}

std::span<const float> Texture2D::GetRawFloatData() const {
    if (m_format != TextureFormat::RFloat)
        throw std::logic_error("Texture2D: raw float data needs an RFloat texture");
    return m_floats;
}

std::span<float> Texture2D::GetRawFloatData() {
    const auto view = std::as_const(*this).GetRawFloatData();
    return {const_cast<float*>(view.data()), view.size()};
}

void Texture2D::CopyPixels(const Texture2D& source) {
    if (source.m_width != m_width || source.m_height != m_height)
        throw std::invalid_argument("Texture2D: CopyPixels needs a texture of the same size");
    // No texels are copied: the source's store gains a holder before this texture drops its old
    // one. When both already share a store, as in a copy onto itself, the count must stay as it
    // is.
    if (source.m_texels != m_texels) {
        source.m_texels->holders.fetch_add(1, std::memory_order_relaxed);
        DropStore(std::exchange(m_texels, source.m_texels));
    }
    if (m_format == TextureFormat::RFloat && source.m_format == TextureFormat::RFloat)
        m_floats = source.m_floats;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    const auto& texels = Texels();
    std::vector<Color32> pixels;
    pixels.reserve(texels.size());
    // Float data, where present, takes the place of the texels: each value becomes red with alpha
    // 1, as in GetPixel.
    for (std::size_t i = 0; i < texels.size(); ++i)
        pixels.push_back(Color32::From(m_floats.empty() ? texels[i] : Color{m_floats[i], 0, 0, 1}));
    return pixels;
}

void Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    if (pixels.size() != Texels().size())
        throw std::invalid_argument("Texture2D: SetPixels32 needs one colour per pixel");
    // Taken after the size check, so a rejected call leaves a shared store shared.
    auto& texels = OwnTexels();
    for (std::size_t i = 0; i < pixels.size(); ++i)
        texels[i] = {pixels[i].r / 255.0f, pixels[i].g / 255.0f, pixels[i].b / 255.0f, pixels[i].a / 255.0f};
}

namespace {
std::shared_ptr<Texture2D>& White() {
    static std::shared_ptr<Texture2D> white;
    return white;
}
std::shared_ptr<Texture2D>& Black() {
    static std::shared_ptr<Texture2D> black;
    return black;
}
// Only the slot lets go; a texture held elsewhere lives on, and the next call makes a new one. A
// reference to the slot kept across the reset reads null until then.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Texture2D.whiteTexture", [] { White().reset(); });
[[maybe_unused]] const bool kBlackResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "Texture2D.blackTexture", [] { Black().reset(); });

// Fills the slot on first use and afterwards returns the same 4 by 4 texture, so a caller that
// writes to it changes it for every other user.
const std::shared_ptr<Texture2D>& BuiltIn(std::shared_ptr<Texture2D>& slot, const char* name, Color colour) {
    if (!slot) {
        slot = std::make_shared<Texture2D>(4, 4);
        slot->SetName(name);
        for (auto& texel : slot->GetRawTextureData())
            texel = colour;
    }
    return slot;
}
} // namespace

const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
    return BuiltIn(White(), "White", Color::White());
}

const std::shared_ptr<Texture2D>& Texture2D::blackTexture() {
    return BuiltIn(Black(), "Black", Color::Black());
}

} // namespace Platform
