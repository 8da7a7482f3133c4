/*
 * Builds a tree of clusters from a flat list and walks it in two passes: the first loads and
 * unloads by distance, the second picks what shows. The passes meet in lodValues, where the
 * visible flag set by the second keeps the first from unloading a level that is shown. A choice
 * whose actors do not exist yet waits in reqVisibleState; load callbacks retry it and then pass
 * the news up to a waiting parent. The metric comes from BigWorldManager, so the camera position
 * has to be stored there before the passes run.
 */
#include "world/streaming/HLODClusterProxy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/assets/AssetProxy.h"
#include "engine/entities/GlobalDefine.h"
#include "platform/log/Log.h"
#include "world/streaming/BigWorldManager.h"
#include "world/visibility/VisibilityManager.h"

namespace Elvora {

namespace {

constexpr float kMinChange = 0.01f;

float Metric(Platform::Vector3 pos) {
    return BigWorldManager::Instance().CalcPerspectiveSqrDistance(pos);
}

} // namespace

HLODClusterProxy::~HLODClusterProxy() {
    Release();
}

// The index must lie within the list, as it is not checked here. A parent fills its own records
// before it builds its children, because a child's proxy range is taken from the parent's origin
// record.
void HLODClusterProxy::SetData(const std::vector<HLODCluster>& clusters, std::int32_t clusterIndex) {
    clusterInfo = clusters[static_cast<std::size_t>(clusterIndex)];
    listIndex = clusterIndex;
    bounds = clusterInfo.bounds;
    // With a squared distance of 10000, a load bias of 10 and an unload bias of 20, r is 100: the
    // switch is at 10000, origin objects stay loaded below 14400 and the proxy loads from 8100.
    // Between 8100 and 14400 both are wanted, so the other one can be ready when the switch comes.
    const float r = std::sqrt(std::max(clusterInfo.sqrProxyDistance, 0.0f));
    const float loadBias = ElvoraEngine::GlobalDefine::LoadDitancesBias();
    const float unloadBias = ElvoraEngine::GlobalDefine::UnloadDitancesBias();
    auto& origin = lodValues[LOD_Level_Origin];
    origin = {false, static_cast<std::uint8_t>(1u << LOD_Level_Origin), r * r, 0, (r + unloadBias) * (r + unloadBias)};
    auto& proxy = lodValues[LOD_Level_Proxy];
    // Clamped before squaring: with r 5 and a bias of 10, the square of -5 would wrongly delay
    // loading until 25.
    const float load = std::max(r - loadBias, 0.0f);
    proxy = {false, static_cast<std::uint8_t>(1u << LOD_Level_Proxy), -1, load * load,
             parent ? parent->lodValues[LOD_Level_Origin].unloadDistance : std::numeric_limits<float>::max()};
    proxyMesh = BigWorldActorProxy::CreateBigWorldActorProxy(clusterInfo.proxyMesh);
    for (const auto& o : clusterInfo.objects)
        originObjects.push_back(BigWorldActorProxy::CreateBigWorldActorProxy(o));
    for (const std::int32_t child : clusterInfo.children) {
        // A child index outside the list, or naming this cluster or one above it (a ring), would read past the
        // end or never end.
        if (child < 0 || static_cast<std::size_t>(child) >= clusters.size() || IsAtOrAbove(child))
            continue;
        auto c = std::make_unique<HLODClusterProxy>(this);
        c->SetData(clusters, child);
        children.push_back(std::move(c));
    }
}

// If cluster 4 lists 2 and 2 lists 4, building 2 walks up from 2 to 4 and refuses the child.
// SetData has to set listIndex before its child loop for this to work.
bool HLODClusterProxy::IsAtOrAbove(std::int32_t index) const {
    for (const HLODClusterProxy* p = this; p; p = p->parent)
        if (p->listIndex == index)
            return true;
    return false;
}

void HLODClusterProxy::Update() {
    if (!IsUseHLODProxy)
        return;
    UpdateAssetDistance();
    UpdateVisible();
}

void HLODClusterProxy::OnAwake() {
    UpdateAssetDistance();
    UpdateVisible();
}

void HLODClusterProxy::LoadLevel(std::int32_t level) {
    // Captures a plain pointer, so the proxies must be unloaded or released before this cluster
    // goes; the destructor sees to that through Release.
    auto cb = [this] { OnAssetFinished(); };
    if (level == LOD_Level_Proxy) {
        if (proxyMesh)
            proxyMesh->Load(cb);
    } else {
        for (auto* o : originObjects)
            o->Load(cb);
    }
}

void HLODClusterProxy::UnloadLevel(std::int32_t level) {
    if (level == LOD_Level_Proxy) {
        if (proxyMesh)
            proxyMesh->Unload();
    } else {
        for (auto* o : originObjects)
            o->Unload();
    }
}

void HLODClusterProxy::UpdateAssetDistance() {
    const float d = Metric(bounds.center);
    for (std::int32_t level : {LOD_Level_Origin, LOD_Level_Proxy}) {
        const auto& rec = lodValues[level];
        // A shown level is kept even outside its range, since its replacement may still be
        // loading.
        if (rec.isVisible)
            continue;
        if (IsUseHLODProxy) {
            // The upper end is exclusive: a metric equal to unloadDistance already unloads.
            if (rec.loadDistance <= d && d < rec.unloadDistance)
                LoadLevel(level);
            else
                UnloadLevel(level);
        } else if (level == LOD_Level_Origin) {
            LoadLevel(level);
        }
    }
    for (auto& c : children)
        c->UpdateAssetDistance();
}

void HLODClusterProxy::UpdateVisible() {
    const float d = Metric(bounds.center);
    const float last = lastSqrDistance;
    if (!IsUseHLODProxy || d < lodValues[LOD_Level_Origin].distance) {
        // Origin is asked for while the metric falls, the proxy while it rises. The starting value
        // -1 marks a first evaluation and lets either choice through, as a metric of 0 or more
        // lies at least 1 above it.
        if (last < 0 || (d < last && last - d >= kMinChange))
            ShowOrigin();
        for (auto& c : children)
            c->UpdateVisible();
    } else if (d > last && d - last >= kMinChange) {
        ShowProxy();
    }
    lastSqrDistance = d;
}

bool HLODClusterProxy::ProxyReady() const {
    return proxyMesh && proxyMesh->IsVisibleReady();
}

// A cluster without objects or children is ready at once. A child counts as ready with either its
// proxy or its origin objects, so the parent need not wait for the finest level.
bool HLODClusterProxy::OriginReady() const {
    for (auto* o : originObjects)
        if (!o->IsVisibleReady())
            return false;
    for (const auto& c : children)
        if (!c->IsVisibleReady())
            return false;
    return true;
}

void HLODClusterProxy::ShowOrigin() {
    if (curVisibleState == VisibleState::Origin)
        return;
    // Until everything is there the present state stays on screen, so the switch leaves no gap.
    if (!OriginReady()) {
        reqVisibleState = VisibleState::Origin;
        return;
    }
    // Hide in reqVisibleState means that no request is waiting.
    reqVisibleState = VisibleState::Hide;
    curVisibleState = VisibleState::Origin;
    SetVisibility(false, true);
}

void HLODClusterProxy::ShowProxy() {
    if (curVisibleState == VisibleState::Proxy)
        return;
    if (!ProxyReady()) {
        reqVisibleState = VisibleState::Proxy;
        return;
    }
    reqVisibleState = VisibleState::Hide;
    curVisibleState = VisibleState::Proxy;
    SetVisibility(true, false);
    for (auto& c : children)
        c->Hide();
}

void HLODClusterProxy::Hide() {
    // Dropped before the early return: a hidden cluster may still be waiting for assets, and its
    // finish callback would otherwise show it beneath the parent's proxy.
    reqVisibleState = VisibleState::Hide;
    if (curVisibleState == VisibleState::Hide)
        return;
    curVisibleState = VisibleState::Hide;
    SetVisibility(false, false);
}

void HLODClusterProxy::SetVisibility(bool proxyShown, bool originShown) {
    lodValues[LOD_Level_Origin].isVisible = originShown;
    lodValues[LOD_Level_Proxy].isVisible = proxyShown;
    auto& vm = VisibilityManager::Instance();
    const auto apply = [&vm](BigWorldActorProxy* p, bool shown) {
        if (!p)
            return;
        if (shown)
            vm.ShowActor(*p, VisibilityManager::HLOD);
        else
            vm.HideActor(*p, VisibilityManager::HLOD);
    };
    apply(proxyMesh, proxyShown);
    for (auto* o : originObjects)
        apply(o, originShown);
}

// Runs for each finished load, and the Show methods test readiness again. With three origin
// objects pending, the first two calls leave the request waiting and the third completes it.
void HLODClusterProxy::OnAssetFinished() {
    if (reqVisibleState == VisibleState::Proxy)
        ShowProxy();
    else if (reqVisibleState == VisibleState::Origin)
        ShowOrigin();
    // A child that became ready may complete its parent's waiting request for the origin objects.
    if (parent && parent->reqVisibleState == VisibleState::Origin)
        parent->OnAssetFinished();
}

void HLODClusterProxy::Reset() {
    UnloadLevel(LOD_Level_Proxy);
    UnloadLevel(LOD_Level_Origin);
    auto& vm = VisibilityManager::Instance();
    // Lifts the HLOD hide reason, so that no proxy carries an old hide into the next mode.
    if (proxyMesh)
        vm.ShowActor(*proxyMesh, VisibilityManager::HLOD);
    for (auto* o : originObjects)
        vm.ShowActor(*o, VisibilityManager::HLOD);
    lodValues[LOD_Level_Origin].isVisible = lodValues[LOD_Level_Proxy].isVisible = false;
    // ShowOrigin and ShowProxy return early when their state is already current, so the state must
    // go back to Hide for the next evaluation to act.
    reqVisibleState = curVisibleState = VisibleState::Hide;
    lastSqrDistance = -1;
    for (auto& c : children)
        c->Reset();
}

// Reads IsUseHLODProxy but does not change it; the caller sets the flag first.
void HLODClusterProxy::SwitchMode() {
    Reset();
    UpdateAssetDistance();
    UpdateVisible();
}

// Released proxies go back to the pool, so the pointers are dropped at once. A second call, as
// from the destructor, then finds nothing to release.
void HLODClusterProxy::Release() {
    for (auto* o : originObjects)
        o->Release();
    originObjects.clear();
    if (proxyMesh)
        proxyMesh->Release();
    proxyMesh = nullptr;
    for (auto& c : children)
        c->Release();
    children.clear();
}

void BigWorldHLODActor::Init(const BigWorldHLODClusterData& d) {
    data = d;
    Load();
}

void BigWorldHLODActor::Load() {
    // The asset proxy also stays set after a failed load, so another attempt or another group
    // needs Release first.
    if (assetProxy)
        return;
    auto proxy =
        std::make_shared<ElvoraEngine::AssetProxy>(data.clusterPath, std::string("HLODClustersData"), std::any{});
    assetProxy = proxy;
    proxy->Load(
        [this](std::shared_ptr<ElvoraEngine::IAssetRef> asset, std::any) {
            auto clusters = asset ? std::dynamic_pointer_cast<HLODClustersData>(asset->AssetObject()) : nullptr;
            if (!clusters || clusters->clusters.empty()) {
                Platform::Log::Error(kDataFailed + data.clusterPath);
                return;
            }
            clusterProxy = std::make_unique<HLODClusterProxy>(nullptr);
            // The root is the last entry of the list: with 7 clusters the tree starts at index 6.
            clusterProxy->SetData(clusters->clusters, static_cast<std::int32_t>(clusters->clusters.size()) - 1);
            // This first evaluation is needed because the cluster's Update does nothing while the
            // HLOD switch is off; without it the origin objects would not load in that mode.
            clusterProxy->UpdateAssetDistance();
            clusterProxy->UpdateVisible();
        },
        [this](std::any) { Platform::Log::Error(kDataFailed + data.clusterPath); });
}

void BigWorldHLODActor::Update() {
    if (clusterProxy)
        clusterProxy->Update();
}

// The argument is ignored; the mode comes from the static flag in HLODClusterProxy.
void BigWorldHLODActor::SwitchMode(bool) {
    if (clusterProxy)
        clusterProxy->SwitchMode();
}

void BigWorldHLODActor::Release() {
    if (assetProxy)
        assetProxy->Release();
    assetProxy.reset();
    if (clusterProxy)
        clusterProxy->Release();
    clusterProxy.reset();
}

} // namespace Elvora
