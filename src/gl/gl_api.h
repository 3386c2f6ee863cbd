#pragma once

// The OpenGL functions the backend calls, which OpenGL 3.3 core and OpenGL ES 3 (WebGL 2)
// have alike: on the desktop through libepoxy, in the browser from emscripten's GL library.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include "render/shaders.h"

namespace telvanor {

// The version line (and default precisions) the shaders are compiled with on this build.
#ifdef __EMSCRIPTEN__
inline constexpr const char* GLSL_VERSION = render::shaders::ES_VERSION;
#else
inline constexpr const char* GLSL_VERSION = render::shaders::DESKTOP_VERSION;
#endif

}  // namespace telvanor
