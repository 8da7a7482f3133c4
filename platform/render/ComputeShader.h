// platform/render/ComputeShader.h
//
// ComputeShader and RayTracingShader — shader programs as the values bound to them: buffers, ints, floats,
// vectors and matrices by property id (Shader::PropertyToID). A compute shader binds buffers and textures per kernel
// (kernels are numbered in the order FindKernel first meets their names); a ray-tracing shader binds them once for the
// whole shader. Headless nothing runs: each binding is recorded with the last value (a buffer is held, so its
// bytes stay readable), and a write count per property lets a test see a rebinding.
// Threads: main thread only.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Object.h"
#include "platform/render/ComputeBuffer.h"

namespace Platform {

class ShaderBindings : public Object {
public:
    using Object::Object;

    void SetInt(int id, int value) { Count(id), m_ints[id] = value; }
    void SetFloat(int id, float value) { Count(id), m_floats[id] = value; }
    void SetVector(int id, Vector4 value) { Count(id), m_vectors[id] = value; }
    void SetMatrix(int id, const Matrix4x4& value) { Count(id), m_matrices[id] = value; }

    std::optional<int> GetInt(int id) const { return Find(m_ints, id); }
    std::optional<float> GetFloat(int id) const { return Find(m_floats, id); }
    std::optional<Vector4> GetVector(int id) const { return Find(m_vectors, id); }
    std::optional<Matrix4x4> GetMatrix(int id) const { return Find(m_matrices, id); }
    // Writes of any kind (buffers included) under `id`.
    int WriteCount(int id) const {
        const auto it = m_writes.find(id);
        return it == m_writes.end() ? 0 : it->second;
    }

protected:
    void Count(int id) { ++m_writes[id]; }
    template <class T> static std::optional<T> Find(const std::map<int, T>& values, int id) {
        const auto it = values.find(id);
        return it == values.end() ? std::nullopt : std::optional<T>(it->second);
    }

private:
    std::map<int, int> m_ints;
    std::map<int, float> m_floats;
    std::map<int, Vector4> m_vectors;
    std::map<int, Matrix4x4> m_matrices;
    std::map<int, int> m_writes;
};

class Texture2D;

class ComputeShader : public ShaderBindings {
public:
    explicit ComputeShader(std::string name = "ComputeShader") : ShaderBindings(std::move(name)) {}

    // The kernel's number; a name met for the first time gets the next one.
    int FindKernel(const std::string& kernelName) {
        for (std::size_t i = 0; i < m_kernels.size(); ++i)
            if (m_kernels[i] == kernelName)
                return static_cast<int>(i);
        m_kernels.push_back(kernelName);
        return static_cast<int>(m_kernels.size()) - 1;
    }
    void SetBuffer(int kernel, int id, std::shared_ptr<ComputeBuffer> buffer) {
        Count(id);
        m_buffers[{kernel, id}] = std::move(buffer);
    }
    std::shared_ptr<ComputeBuffer> GetBuffer(int kernel, int id) const {
        const auto it = m_buffers.find({kernel, id});
        return it == m_buffers.end() ? nullptr : it->second;
    }
    void SetTexture(int kernel, int id, std::shared_ptr<Texture2D> texture) {
        Count(id);
        m_textures[{kernel, id}] = std::move(texture);
    }
    std::shared_ptr<Texture2D> GetTexture(int kernel, int id) const {
        const auto it = m_textures.find({kernel, id});
        return it == m_textures.end() ? nullptr : it->second;
    }

private:
    std::vector<std::string> m_kernels;
    std::map<std::pair<int, int>, std::shared_ptr<ComputeBuffer>> m_buffers;
    std::map<std::pair<int, int>, std::shared_ptr<Texture2D>> m_textures;
};

class RayTracingShader : public ShaderBindings {
public:
    explicit RayTracingShader(std::string name = "RayTracingShader") : ShaderBindings(std::move(name)) {}

    void SetBuffer(int id, std::shared_ptr<ComputeBuffer> buffer) {
        Count(id);
        m_buffers[id] = std::move(buffer);
    }
    std::shared_ptr<ComputeBuffer> GetBuffer(int id) const {
        const auto it = m_buffers.find(id);
        return it == m_buffers.end() ? nullptr : it->second;
    }

private:
    std::map<int, std::shared_ptr<ComputeBuffer>> m_buffers;
};

} // namespace Platform
