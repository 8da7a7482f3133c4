// platform/render/Mesh.h
//
// Mesh — geometry as data: vertex positions, optional per-vertex normals, two texture coordinates and colours, an
// index list (three indices per triangle) kept in 16- or 32-bit form, and sub-meshes (the index ranges draws name
// by number; a mesh without any set has one empty sub-mesh). The headless renderer draws nothing, so a mesh is
// what code reads and sets. 16-bit indices reach vertex 65,535 at most: setting indices a 16-bit mesh cannot hold
// throws std::length_error and leaves the mesh as it was.
// Threads: main thread only.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Platform {

// One part of a mesh's index list: `indexCount` indices from `indexStart`, each offset by `baseVertex`.
struct SubMeshDescriptor {
    int indexStart = 0;
    int indexCount = 0;
    int baseVertex = 0;
};

enum class IndexFormat : int { UInt16 = 0, UInt32 = 1 };

// The one mesh type: what a bundle loads is what renderers, filters and the engine layer draw.
class Mesh : public Object {
public:
    explicit Mesh(std::string name = "Mesh") : Object(std::move(name)) {}
    Mesh(const Mesh& other) = default;

    // The positions, open for callers that copy and compare them in place.
    std::vector<Vector3> vertices;

    const std::vector<Vector3>& GetVertices() const { return vertices; }
    void SetVertices(std::vector<Vector3> v) { vertices = std::move(v); }
    const std::vector<Vector3>& GetNormals() const { return m_normals; }
    void SetNormals(std::vector<Vector3> normals) { m_normals = std::move(normals); }
    const std::vector<Vector2>& GetUV() const { return m_uv; }
    void SetUV(std::vector<Vector2> uv) { m_uv = std::move(uv); }
    // The second texture coordinates (lightmap coordinates, or words a shader reads as raw bits).
    const std::vector<Vector2>& GetUV2() const { return m_uv2; }
    void SetUV2(std::vector<Vector2> uv2) { m_uv2 = std::move(uv2); }
    // Vertex colours as floats (shaders may read them as signed codes, so they are not clamped to 0..1).
    const std::vector<Color>& GetColors() const { return m_floatColors; }
    void SetColors(std::vector<Color> colors) { m_floatColors = std::move(colors); }
    const std::vector<Color32>& GetColors32() const { return m_colors; }
    void SetColors32(std::vector<Color32> colors) { m_colors = std::move(colors); }
    int VertexCount() const { return static_cast<int>(vertices.size()); }
    // The box around the vertices in the mesh's own space (zero at the origin for a mesh without any).
    Bounds GetBounds() const {
        if (vertices.empty())
            return {};
        Bounds b{vertices[0], {}};
        for (const auto& v : vertices)
            b.Encapsulate(v);
        return b;
    }

    IndexFormat GetIndexFormat() const { return m_indexFormat; }
    // Switching to 16 bits while an index exceeds 65,535 throws std::length_error (nothing changed).
    void SetIndexFormat(IndexFormat format) {
        if (format == IndexFormat::UInt16)
            CheckFits16(m_triangles);
        m_indexFormat = format;
    }
    // Three indices per triangle.
    const std::vector<int>& GetTriangles() const { return m_triangles; }
    void SetTriangles(std::vector<int> triangles) {
        if (m_indexFormat == IndexFormat::UInt16)
            CheckFits16(triangles);
        m_triangles = std::move(triangles);
    }
    // The triangle indices of one sub-mesh, `baseVertex` added. A mesh without sub-meshes set gives its whole
    // index list; a range outside the index list is cut to what exists. The index throws like GetSubMesh.
    std::vector<int> GetTriangles(int subMesh) const {
        const SubMeshDescriptor d = GetSubMesh(subMesh);
        if (m_subMeshes.empty())
            return m_triangles;
        const auto size = static_cast<long long>(m_triangles.size());
        const long long begin = std::clamp<long long>(d.indexStart, 0, size);
        const long long end = std::clamp<long long>(static_cast<long long>(d.indexStart) + d.indexCount, begin, size);
        std::vector<int> out(m_triangles.begin() + begin, m_triangles.begin() + end);
        for (int& i : out)
            i += d.baseVertex;
        return out;
    }
    // The indices as the index buffer stores them: 2 bytes each in 16-bit form, else 4.
    std::size_t IndexBufferBytes() const {
        return m_triangles.size() * (m_indexFormat == IndexFormat::UInt16 ? 2u : 4u);
    }

    int SubMeshCount() const { return m_subMeshes.empty() ? 1 : static_cast<int>(m_subMeshes.size()); }
    void SetSubMeshes(std::vector<SubMeshDescriptor> subMeshes) { m_subMeshes = std::move(subMeshes); }
    // An index outside [0, SubMeshCount()) throws std::out_of_range.
    SubMeshDescriptor GetSubMesh(int index) const {
        if (index < 0 || index >= SubMeshCount())
            throw std::out_of_range("Mesh: no sub-mesh " + std::to_string(index));
        return m_subMeshes.empty() ? SubMeshDescriptor{} : m_subMeshes[static_cast<std::size_t>(index)];
    }

private:
    static void CheckFits16(const std::vector<int>& indices) {
        for (int i : indices)
            if (i < 0 || i > 0xFFFF)
                throw std::length_error("Mesh: index " + std::to_string(i) + " does not fit 16 bits");
    }

    std::vector<Vector3> m_normals;
    std::vector<Vector2> m_uv;
    std::vector<Vector2> m_uv2;
    std::vector<Color32> m_colors;
    std::vector<Color> m_floatColors;
    std::vector<int> m_triangles;
    IndexFormat m_indexFormat = IndexFormat::UInt16;
    std::vector<SubMeshDescriptor> m_subMeshes;
};

} // namespace Platform
