// platform/render/ShaderGlobals.h
//
// ShaderGlobals — the one store of global shader values and global keywords of the process: floats, ints,
// vectors, colours, matrices, textures and arrays (floats, vectors, matrices) by property id (Shader::PropertyToID),
// each with the last value written and how many times it was written, and the set of enabled global keywords. Command
// lists write here when they run; code outside a list (a component publishing values) writes directly. Headless nothing
// reads the values but tests and the CPU passes; the write count lets a test tell "unset this frame" from "set to the
// same value". Threads: main thread only. The process reset empties the store.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"

namespace Platform {

class Texture2D;

class ShaderGlobals {
public:
    static void SetFloat(int id, float value);
    static void SetInt(int id, int value);
    static void SetVector(int id, Vector4 value);
    static void SetColor(int id, Color value);
    static void SetMatrix(int id, const Matrix4x4& value);
    static void SetTexture(int id, std::shared_ptr<Texture2D> texture);
    // Arrays are copied into the stored array in place: rewriting one each frame allocates once.
    static void SetFloatArray(int id, const std::vector<float>& values);
    static void SetMatrixArray(int id, const std::vector<Matrix4x4>& values);
    static void SetVectorArray(int id, const std::vector<Vector4>& values);

    // The last value written, or none.
    static std::optional<float> GetFloat(int id);
    static std::optional<int> GetInt(int id);
    static std::optional<Vector4> GetVector(int id);
    static std::optional<Color> GetColor(int id);
    static std::optional<Matrix4x4> GetMatrix(int id);
    static std::shared_ptr<Texture2D> GetTexture(int id);
    static std::optional<std::vector<float>> GetFloatArray(int id);
    static std::optional<std::vector<Matrix4x4>> GetMatrixArray(int id);
    static std::optional<std::vector<Vector4>> GetVectorArray(int id);
    // Writes of any kind under `id` since the last reset.
    static int WriteCount(int id);

    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);
};

} // namespace Platform
