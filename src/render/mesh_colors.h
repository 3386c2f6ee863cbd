#pragma once

#include <glm/vec4.hpp>
#include <string_view>

#include "render/frame.h"

namespace telvanor {
class Material;
}

namespace telvanor::render {

// Which surface a material's name asks for: the clean glass, one of the seven dirt looks, or
// a plain one.
Surface SurfaceOf(const Material* material);

// The colour a mesh is drawn in when it has no material of its own.
glm::vec4 DefaultColor(std::string_view mesh);

}  // namespace telvanor::render
