// platform/render/ComputeBuffer.h
//
// ComputeBuffer — a buffer on the graphics device as CPU data: `count` elements of `stride` bytes, of one kind
// (the indirect-arguments kind feeds an indirect draw its words), zeroed unless made with its initial bytes (then
// those bytes and zeros after them, the storage written once). SetData copies words in; Release frees the device
// side, after which the buffer holds nothing and IsValid is false.
// Threads: main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace Platform {

enum class ComputeBufferType : int { Default = 0, IndirectArguments = 256 };

class ComputeBuffer {
public:
    // `count` and `stride` below 1 throw std::invalid_argument.
    ComputeBuffer(int count, int stride, ComputeBufferType type);
    // The same, holding `initial` from the start; more bytes than count * stride throw std::invalid_argument.
    ComputeBuffer(int count, int stride, ComputeBufferType type, std::span<const std::byte> initial);
    // The same, replacing `replaced`: it is released (as by Release) once the arguments are checked, and its
    // storage is taken over when large enough, so refilling a buffer of the same size touches no fresh memory.
    ComputeBuffer(int count, int stride, ComputeBufferType type, std::span<const std::byte> initial,
                  ComputeBuffer& replaced);

    int Count() const { return m_count; }
    int Stride() const { return m_stride; }
    ComputeBufferType Type() const { return m_type; }
    bool IsValid() const { return !m_released; }
    // Copies `words` from the start; more bytes than the buffer holds throw std::invalid_argument.
    void SetData(std::span<const std::uint32_t> words);
    // Copies `bytes` from the start (records of any layout); more bytes than the buffer holds throw
    // std::invalid_argument.
    void SetBytes(std::span<const std::byte> bytes);
    std::span<const std::uint32_t> Words() const { return {m_words.get(), m_wordCount}; }
    void Release();

private:
    // The initial bytes, then zeros to the end of the buffer's words.
    void Fill(std::span<const std::byte> initial);

    int m_count;
    int m_stride;
    ComputeBufferType m_type;
    bool m_released = false;
    // Allocated without zeroing: each constructor writes every word once. The first m_wordCount of
    // m_capacity words are the buffer's (more after taking over a larger buffer's storage).
    std::unique_ptr<std::uint32_t[]> m_words;
    std::size_t m_wordCount = 0;
    std::size_t m_capacity = 0;
};

} // namespace Platform
