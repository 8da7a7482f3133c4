// foliage/grass/tests/GrassFixtures.h
//
// Small fixtures the grass tests share: a one-triangle model with its own material (uv always, normals on
// request) and a prototype over it, and the run of the independent data-file writer beside the tests.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foliage/grass/FoliageLayer.h"
#include "foliage/grass/FoliagePrototype.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/testing/SourceTree.h"

namespace Foliage {

inline std::shared_ptr<Platform::SceneObject> TriangleModel(const std::string& name, bool normals = false) {
    auto model = Platform::SceneObject::Create(name);
    auto renderer = model->AddComponent<Platform::MeshRenderer>();
    renderer->SetSharedMaterial(std::make_shared<Platform::Material>("Grass", name + "-mat"));
    renderer->SetBounds({{0, 0, 0}, {0.5f, 1, 0.5f}});
    auto mesh = std::make_shared<Platform::Mesh>(name + "-mesh");
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetTriangles({0, 1, 2});
    mesh->SetUV({{0, 0}, {1, 0}, {0, 1}});
    if (normals)
        mesh->SetNormals({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    model->AddComponent<Platform::MeshFilter>()->SetSharedMesh(mesh);
    return model;
}

// A prototype of `perUnit` objects a cell at full scale over `model`.
inline std::shared_ptr<FoliagePrototype> PrototypeOf(std::shared_ptr<Platform::SceneObject> model,
                                                     std::int32_t perUnit) {
    auto layer = std::make_shared<FoliageLayer>();
    layer->m_Asset = std::move(model);
    layer->m_PerUnitNum = perUnit;
    layer->m_MinScale = layer->m_MaxScale = 1;
    return std::make_shared<FoliagePrototype>(layer);
}

// Writes the writer's files into `folder` ("world": only the component-sized file); true on success.
inline bool WriteDataFiles(const std::string& folder, const std::string& which = "") {
    const std::string script = Vorex::Testing::SourceFile("foliage/grass/tests/data/write_foliage_data.py").string();
    return std::system(("python3 '" + script + "' '" + folder + "' " + which).c_str()) == 0;
}

} // namespace Foliage
