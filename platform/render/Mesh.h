// platform/render/Mesh.h
//
// Mesh — geometry as data: vertex positions, optional per-vertex normals and texture coordinates, and a
// triangle list of vertex indices. The headless renderer draws nothing, so a mesh is what code reads and sets.
// Threads: main thread only.
#pragma once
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

// The one mesh type: what a bundle loads is what renderers, filters and the engine layer draw.
class Mesh : public Object {
public:
    explicit Mesh(std::string name = "Mesh") : Object(std::move(name)) {}
    Mesh(const Mesh& other) = default;

    // The vertex positions, read and set directly by the layer's callers (GetVertices/SetVertices are the same).
    std::vector<Vector3> vertices;

    const std::vector<Vector3>& GetVertices() const { return vertices; }
    void SetVertices(std::vector<Vector3> value) { vertices = std::move(value); }
    const std::vector<Vector3>& GetNormals() const { return m_normals; }
    void SetNormals(std::vector<Vector3> normals) { m_normals = std::move(normals); }
    const std::vector<Vector2>& GetUV() const { return m_uv; }
    void SetUV(std::vector<Vector2> uv) { m_uv = std::move(uv); }
    // Three indices per triangle.
    const std::vector<int>& GetTriangles() const { return m_triangles; }
    void SetTriangles(std::vector<int> triangles) { m_triangles = std::move(triangles); }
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

    // Sub-meshes: the index ranges draws name by number; a mesh without any set has one empty sub-mesh.
    int SubMeshCount() const { return m_subMeshes.empty() ? 1 : static_cast<int>(m_subMeshes.size()); }
    void SetSubMeshes(std::vector<SubMeshDescriptor> subMeshes) { m_subMeshes = std::move(subMeshes); }
    // An index outside [0, SubMeshCount()) throws std::out_of_range.
    SubMeshDescriptor GetSubMesh(int index) const {
        if (index < 0 || index >= SubMeshCount())
            throw std::out_of_range("Mesh: no sub-mesh " + std::to_string(index));
        return m_subMeshes.empty() ? SubMeshDescriptor{} : m_subMeshes[static_cast<std::size_t>(index)];
    }

private:
    std::vector<Vector3> m_normals;
    std::vector<Vector2> m_uv;
    std::vector<int> m_triangles;
    std::vector<SubMeshDescriptor> m_subMeshes;
};

} // namespace Platform
