// platform/render/Sprite.h
//
// Sprite — a named image region as UI images show it: its size in pixels (texture data is not needed by the
// UI layer headless).
// Threads: main thread only.
#pragma once
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Platform {

class Sprite : public Object {
public:
    explicit Sprite(std::string name, Vector2 size = {}) : Object(std::move(name)), m_size(size) {}
    Vector2 Size() const { return m_size; }

private:
    Vector2 m_size;
};

} // namespace Platform
