// world/standalone/CompressedAssetRecords.h
//
// The records the build's asset-compression step keeps: which model files, meshes, object templates, materials
// and textures were replaced by compressed copies, with their checksums. The runtime only declares them; the
// data assets are objects holding one list each (empty when made), their entries plain records whose stored
// field names are their member names. Joined name and path fields hold their parts separated by "#"; the
// splitters return the part count and the parts, empty parts kept ("a##b" is three parts).
// Threads: any (plain values).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/json/JsonFields.h"

namespace Elvora {

// Splits `joined` at every '#', keeping empty parts.
std::pair<int, std::vector<std::string>> SplitCompressedNames(const std::string& joined);

struct FbxCompressedData {
    std::string m_FbxName;
    std::string m_MD5;
    std::string m_OriginalMeshNames;
    std::string m_CompressedMeshNames;
    std::vector<std::string> m_ReferencedPrefabs;

    static std::pair<int, std::vector<std::string>> GetOriginalMeshNames(const FbxCompressedData& data) {
        return SplitCompressedNames(data.m_OriginalMeshNames);
    }
    static std::pair<int, std::vector<std::string>> GetCompressedMeshNames(const FbxCompressedData& data) {
        return SplitCompressedNames(data.m_CompressedMeshNames);
    }
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(FbxCompressedData, m_FbxName),
                               PLATFORM_JSON_FIELD(FbxCompressedData, m_MD5),
                               PLATFORM_JSON_FIELD(FbxCompressedData, m_OriginalMeshNames),
                               PLATFORM_JSON_FIELD(FbxCompressedData, m_CompressedMeshNames),
                               PLATFORM_JSON_FIELD(FbxCompressedData, m_ReferencedPrefabs));
    }
};

class FbxCompressedRecord : public Platform::Object {
public:
    using Object::Object;
    std::vector<FbxCompressedData> m_FbxCompressedRecord;
};

struct MeshCompressedData {
    std::string m_FbxPath;
    std::string m_MD5;
    std::string m_CompressedMeshPaths;

    static std::pair<int, std::vector<std::string>> GetCompressedMeshPaths(const MeshCompressedData& data) {
        return SplitCompressedNames(data.m_CompressedMeshPaths);
    }
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(MeshCompressedData, m_FbxPath),
                               PLATFORM_JSON_FIELD(MeshCompressedData, m_MD5),
                               PLATFORM_JSON_FIELD(MeshCompressedData, m_CompressedMeshPaths));
    }
};

struct PrefabCompressedData {
    std::string m_SrcPrefabPath;
    std::string m_MD5;
    std::string m_CompressedPrefabPath;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(PrefabCompressedData, m_SrcPrefabPath),
                               PLATFORM_JSON_FIELD(PrefabCompressedData, m_MD5),
                               PLATFORM_JSON_FIELD(PrefabCompressedData, m_CompressedPrefabPath));
    }
};

class MeshCompressedRecord : public Platform::Object {
public:
    using Object::Object;
    std::vector<MeshCompressedData> m_MeshCompressedRecord;
    std::vector<PrefabCompressedData> m_PrefabCompressedRecord;
};

struct MaterialCompressedData {
    std::string m_Path;
    std::string m_CompressedPath;
    std::string m_MD5;

    static std::pair<int, std::vector<std::string>> GetCompressedMeshPaths(const MeshCompressedData& data) {
        return MeshCompressedData::GetCompressedMeshPaths(data);
    }
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(MaterialCompressedData, m_Path),
                               PLATFORM_JSON_FIELD(MaterialCompressedData, m_CompressedPath),
                               PLATFORM_JSON_FIELD(MaterialCompressedData, m_MD5));
    }
};

class MaterialCompressedRecord : public Platform::Object {
public:
    using Object::Object;
    std::vector<MaterialCompressedData> m_CompressedRecord;
};

struct TextureReferenceData {
    std::string m_TexturePath;
    std::string m_CompressedTexturePath;
    std::string m_MD5;
    std::vector<std::string> m_ReferencingMaterials;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(TextureReferenceData, m_TexturePath),
                               PLATFORM_JSON_FIELD(TextureReferenceData, m_CompressedTexturePath),
                               PLATFORM_JSON_FIELD(TextureReferenceData, m_MD5),
                               PLATFORM_JSON_FIELD(TextureReferenceData, m_ReferencingMaterials));
    }
};

class TextureReferenceRecord : public Platform::Object {
public:
    using Object::Object;
    std::vector<TextureReferenceData> m_ReferenceRecord;
};

} // namespace Elvora
