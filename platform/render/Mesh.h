// platform/render/Mesh.h
//
// Mesh — geometry as data: vertex positions, optional per-vertex normals and texture coordinates, and a
// triangle list of vertex indices. The headless renderer draws nothing, so a mesh is what code reads and sets.
// Threads: main thread only.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Platform {

class Mesh : public Object {
public:
    explicit Mesh(std::string name = "Mesh") : Object(std::move(name)) {}
    Mesh(const Mesh& other) = default;

    const std::vector<Vector3>& GetVertices() const { return m_vertices; }
    void SetVertices(std::vector<Vector3> vertices) { m_vertices = std::move(vertices); }
    const std::vector<Vector3>& GetNormals() const { return m_normals; }
    void SetNormals(std::vector<Vector3> normals) { m_normals = std::move(normals); }
    const std::vector<Vector2>& GetUV() const { return m_uv; }
    void SetUV(std::vector<Vector2> uv) { m_uv = std::move(uv); }
    // Three indices per triangle.
    const std::vector<int>& GetTriangles() const { return m_triangles; }
    void SetTriangles(std::vector<int> triangles) { m_triangles = std::move(triangles); }
    int VertexCount() const { return static_cast<int>(m_vertices.size()); }

private:
    std::vector<Vector3> m_vertices;
    std::vector<Vector3> m_normals;
    std::vector<Vector2> m_uv;
    std::vector<int> m_triangles;
};

} // namespace Platform
