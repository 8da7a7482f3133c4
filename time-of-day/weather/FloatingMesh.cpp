/*
 * Gathers a particle mesh in plain vertex lists and hands them to the mesh in one go, then
 * animates such a mesh from a second behaviour. Random draws fix each particle's point, corner
 * turn and seed at build time, so the per-frame work is limited to material values and moving the
 * object to the camera. The two behaviours share no state in code: the mesh and material are set
 * on each of them. In the frame update a material is required, and without one the timers stand
 * still too.
 */
#include "time-of-day/weather/FloatingMesh.h"

#include <cmath>
#include <vector>

#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "time-of-day/environment/EnvironmentManager.h"

namespace Elvora {

using Platform::Color;
using Platform::Vector2;
using Platform::Vector3;

namespace {
template <class T> std::shared_ptr<T> GetOrAdd(Platform::SceneObject& object) {
    auto found = object.GetComponent<T>();
    return found ? found : object.AddComponent<T>();
}

// Parallel lists: entry i of vertices, uv, uv2 and colors describes the same vertex, so whatever
// adds a vertex must add to all four.
struct MeshLists {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    std::vector<Vector2> uv, uv2;
    std::vector<Color> colors;
};

// Two triangles share the edge between corners 1 and 2. For the first particle, after the four
// vertices of the void quad, s is 4 and the triangles are (4, 6, 5) and (6, 7, 5).
void AddQuadCorners(MeshLists& m, Vector3 p) {
    const int s = static_cast<int>(m.vertices.size());
    for (int i = 0; i < 4; ++i)
        m.vertices.push_back(p);
    m.triangles.insert(m.triangles.end(), {s, s + 2, s + 1, s + 2, s + 3, s + 1});
}

void AddParticle(MeshLists& m, Vector3 p, bool forRain) {
    AddQuadCorners(m, p);
    // n = normalised p x up.
    Vector3 n{-p.z, 0, p.x};
    const float length = n.Magnitude();
    n = length > 0.00001f ? n * (1 / length) : Vector3{};
    // n.y is 0, so the second UV component is too. For p.x = 1 and p.z = 3, n is (-3, 0, 1) over
    // its length and the UV is (-3 / -2, 0) = (1.5, 0).
    const float sum = n.x + n.y + n.z;
    // A point whose code sums to zero (p.x = p.z) gets the origin instead of a division by zero.
    const Vector2 uv = sum != 0 ? Vector2{n.x / sum, n.y / sum} : Vector2{0, 0};
    for (int i = 0; i < 4; ++i)
        m.uv.push_back(uv);
    if (forRain) {
        m.colors.insert(m.colors.end(), {{0, 0, 0, 1}, {0, 1, 0.28f, 1}, {1, 0, 0.58f, 1}, {1, 1, 0.83f, 1}});
    } else {
        const float a = Platform::Random::Range(-3.14159265f, 3.14159265f);
        const float c = std::cos(a), s = std::sin(a);
        // Red and green are (0, 0), (1, 0), (0, 1) and (1, 1) turned by a. They can be negative or
        // reach about 1.41, so the colours must stay unclamped floats.
        m.colors.insert(m.colors.end(), {{0, 0, 0, 1}, {c, s, 0.28f, 1}, {-s, c, 0.58f, 1}, {c - s, c + s, 0.83f, 1}});
    }
    // Three numbers are drawn and two used. The third still advances the random sequence, so
    // dropping it would change the particles that follow for a given seed.
    const float u = Platform::Random::Value();
    const float v = Platform::Random::Value();
    (void)Platform::Random::Value();
    for (int i = 0; i < 4; ++i)
        m.uv2.push_back({u, v});
}
} // namespace

// range is a half extent: 10 around the origin gives -10 to 10 on each axis.
Vector3 CreateFloatingMesh::GetRandomPos(Vector3 center, float range) {
    const float x = Platform::Random::Range(center.x - range, center.x + range);
    const float y = Platform::Random::Range(center.y - range, center.y + range);
    const float z = Platform::Random::Range(center.z - range, center.z + range);
    return {x, y, z};
}

std::shared_ptr<Platform::Mesh> CreateFloatingMesh::CreateMesh() const {
    auto mesh = std::make_shared<Platform::Mesh>("FloatingMesh");
    // Sixteen-bit indices reach 65536 vertices, which at four per quad would end at 16383
    // particles plus the void quad.
    mesh->SetIndexFormat(Platform::IndexFormat::UInt32);
    MeshLists m;
    const Vector3 p = GetRandomPos({}, _cubeRange);
    m.vertices.insert(m.vertices.end(), {p, p + Vector3{kVoidStretch, 0, 0}, p, p + Vector3{kVoidStretch, 0, 0}});
    m.triangles.insert(m.triangles.end(), {0, 2, 1, 2, 3, 1});
    for (int i = 0; i < 4; ++i) {
        m.uv.push_back({0, 0});
        m.uv2.push_back({0, 0});
        m.colors.push_back({0, 0, 0, 1});
    }
    // A fractional number rounds up (2.5 gives three particles), and zero or less leaves just the
    // void quad.
    for (int count = 0; static_cast<float>(count) < _cubeNumber; ++count)
        AddParticle(m, GetRandomPos({}, _cubeRange), _createForRain);
    mesh->SetVertices(std::move(m.vertices));
    mesh->SetUV(std::move(m.uv));
    mesh->SetTriangles(std::move(m.triangles));
    mesh->SetUV2(std::move(m.uv2));
    mesh->SetColors(std::move(m.colors));
    return mesh;
}

void CreateFloatingMesh::RenMesh() {
    auto object = GetSceneObject();
    if (!object)
        return;
    auto renderer = GetOrAdd<Platform::MeshRenderer>(*object);
    auto filter = GetOrAdd<Platform::MeshFilter>(*object);
    // A missing material is logged but does not stop the build: the mesh is still made and shown
    // on the filter.
    if (!_renMat)
        Platform::Log::Error(kNoMaterial);
    _meshCreated = CreateMesh();
    filter->SetSharedMesh(_meshCreated);
    renderer->SetSharedMaterial(_renMat);
}

void RenderFloatingMesh::Start() {
    auto object = GetSceneObject();
    if (!object)
        return;
    auto renderer = GetOrAdd<Platform::MeshRenderer>(*object);
    auto filter = GetOrAdd<Platform::MeshFilter>(*object);
    if (_meshCreated)
        filter->SetSharedMesh(_meshCreated);
    if (_renMat)
        renderer->SetSharedMaterial(_renMat);
}

void RenderFloatingMesh::Update() {
    if (!_renMat)
        return;
    auto& m = *_renMat;
    m.SetFloat("_TotalCountX", _TotalCountX);
    m.SetFloat("_TotalCountY", _TotalCountY);
    // A zero count has no inverse: the shader keeps the last one rather than an infinity.
    if (_TotalCountX != 0)
        m.SetFloat("_InverseTotalCountX", 1 / _TotalCountX);
    if (_TotalCountY != 0)
        m.SetFloat("_InverseTotalCountY", 1 / _TotalCountY);
    // Keeps _DelayTime from going negative in a single play: with a period of 2, a total of 1 is
    // raised to 2 and the delay is 0, while a total of 5 gives 1.5.
    if (playOnce && totalPlayTime < _AnimatePeriod)
        totalPlayTime = _AnimatePeriod;
    if (_AnimatePeriod != 0) {
        _DelayTime = (totalPlayTime - _AnimatePeriod) / _AnimatePeriod;
        m.SetFloat("_DelayTime", _DelayTime);
    }
    m.SetFloat("_BlockRange", _cubeRange);
    if (playOnce && _AnimatePeriod != 0)
        m.SetFloat("_AnimateTimer", _AnimateTimer / _AnimatePeriod);
    // Has to come before the finished check below, which would otherwise return first and leave a
    // finished play unable to restart.
    if (replay) {
        replay = false;
        _AnimateTimer = 0;
    }
    // The limit works out to totalPlayTime, as in 2 * (1.5 + 1) = 5. Once past it the object also
    // stops following the camera.
    if (playOnce && _AnimateTimer >= _AnimatePeriod * (_DelayTime + 1))
        return;
    const float dt = Platform::Time::DeltaTime();
    _selfTimer += dt;
    m.SetFloat("_OutTimer", _selfTimer);
    _AnimateTimer += dt;
    if (_AnimatePeriod != 0)
        m.SetFloat("_AnimateTimer", _AnimateTimer / _AnimatePeriod);
    if (auto camera = EnvironmentManager::MainCamera()) {
        const Vector3 c = camera->GetTransform()->GetPosition();
        if (auto object = GetSceneObject())
            object->GetTransform()->SetPosition(c);
        m.SetVector("_TargetPos", {c.x, c.y, c.z, 0});
    }
    if (_selfTimer >= waveChangePeriod) {
        _selfTimer = 0;
        m.SetFloat("_OutTimer", 0);
    }
}

void RenderFloatingMesh::ResetMat() {
    if (!_renMat)
        return;
    _renMat->SetVector("_WaveDir", {0, 0, 0, 0});
    _renMat->SetVector("_RecorePos", {0, 0, 0, 0});
    // Larger than any ordinary wave period, so the next full Update wraps it to 0. The same value
    // in _AnimateTimer marks a single play as finished until replay is set.
    _selfTimer = 999;
    if (playOnce) {
        _AnimateTimer = 999;
        if (_AnimatePeriod != 0)
            _renMat->SetFloat("_AnimateTimer", 999 / _AnimatePeriod);
    }
}

} // namespace Elvora
