#pragma once

#include <glm/vec4.hpp>
#include <string_view>

namespace telvanor::render {

// The colour a mesh is drawn in when it has no material of its own.
glm::vec4 DefaultColor(std::string_view mesh);

}  // namespace telvanor::render
