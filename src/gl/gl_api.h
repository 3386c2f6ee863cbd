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

// Whether the current context is desktop OpenGL (not OpenGL ES or WebGL).
inline bool DesktopGl() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

// The version line (and default precisions) the shaders are compiled with in the current
// context: GLSL ES 3.00 in the browser and in an OpenGL ES context on the desktop (a phone's
// driver), GLSL 3.30 core in a desktop OpenGL context.
inline const char* GlslVersion() {
    return DesktopGl() ? render::shaders::DESKTOP_VERSION : render::shaders::ES_VERSION;
}

}  // namespace telvanor
