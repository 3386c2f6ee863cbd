/*
 * Supplies two shader pairs, one for boxes in the 3D scene and one for flat canvas shapes. Each
 * vertex stage passes a position on as vLocal, and the fragment stage computes patterns, frames
 * and edges from it; a texture is read only for shape 1. The mesh patterns expect box corners at
 * -0.5 to 0.5, while the canvas quad expects corners at -1 to 1 around its centre, so the two
 * kinds of vertex data are not interchangeable.
 */
#pragma once

// The GLSL sources of the desktop renderer.
namespace telvanor::shaders {

// Lit boxes; windows get their frame, glass, dirt pattern and shine band here. uLook: 0 a
// plain surface, 1 the clean look, 2..8 the seven dirt looks.
inline constexpr const char* MESH_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormal;
out vec3 vNormal;
out vec3 vLocal;
void main() {
    vLocal = aPos;
    vNormal = uNormal * aNormal;
    gl_Position = uViewProjection * uModel * vec4(aPos, 1.0);
}
)";

// Light stays between 0.6 and 1.0, and a look above 0 raises the floor to 0.9. Dirt gives 0 or 1,
// where 0 halves the glass colour: look 2 at uv.y 0.25 has fract(1.25) = 0.25, below 0.5, so a
// dark stripe. The shine position runs from 0 at the top left to 1 at the bottom right, and a
// negative uShine turns the band off. The frame is mixed in last so that it covers both.
inline constexpr const char* MESH_FRAGMENT = R"(#version 330 core
in vec3 vNormal;
in vec3 vLocal;
uniform vec4 uColor;
uniform int uLook;
uniform float uShine;
uniform float uShineWidth;
out vec4 fragColor;

float Dirt(int look, vec2 uv) {
    if (look == 2) return step(0.5, fract(uv.y * 5.0));
    if (look == 3) return step(0.5, fract(uv.x * 5.0));
    if (look == 4) return step(0.22, length(fract(uv * 4.0) - 0.5));
    if (look == 5) return mod(floor(uv.x * 4.0) + floor(uv.y * 4.0), 2.0);
    if (look == 6) return step(0.5, fract((uv.x + uv.y) * 4.0));
    if (look == 7) return step(0.5, fract(length(uv - 0.5) * 7.0));
    return step(0.3, min(fract(uv.x * 5.0), fract(uv.y * 5.0)));
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 light = normalize(vec3(0.4, 0.7, -0.6));
    float lit = 0.6 + 0.4 * max(dot(n, light), 0.0);
    vec3 color = uColor.rgb;
    if (uLook > 0) {
        vec2 uv = vLocal.xy + 0.5;
        float frame = step(0.41, max(abs(vLocal.x), abs(vLocal.y)));
        if (uLook == 1) {
            color = mix(color, vec3(1.0), 0.35 * uv.y);
            if (uShine >= 0.0) {
                float along = (uv.x + 1.0 - uv.y) * 0.5;
                color = mix(color, vec3(1.0), step(abs(along - uShine), uShineWidth) * 0.85);
            }
        } else {
            color = mix(color * 0.5, color, Dirt(uLook, uv));
        }
        color = mix(color, vec3(0.96, 0.96, 0.93), frame);
        lit = max(lit, 0.9);
    }
    fragColor = vec4(color * lit, uColor.a);
}
)";

// Canvas shapes in canvas units: rounded rectangles, circles, a play triangle, and textures
// (text), cut from the left by the fill fraction.
inline constexpr const char* UI_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 aPos;
uniform vec2 uCentre;
uniform vec2 uHalf;
out vec2 vLocal;
out vec2 vUv;
void main() {
    vLocal = aPos * uHalf;
    vUv = vec2(aPos.x + 1.0, 1.0 - aPos.y) * 0.5;
    vec2 canvas = uCentre + vLocal;
    gl_Position = vec4(canvas / vec2(540.0, 960.0), 0.0, 1.0);
}
)";

// The fill test measures from the left edge: with uHalf.x 100 and uFill 0.25, whatever lies past
// 50 units is discarded. For the computed shapes d is negative inside and positive outside, and
// alpha falls from 1 to 0 across one uPixel centred on the edge, so uPixel must be above zero.
inline constexpr const char* UI_FRAGMENT = R"(#version 330 core
in vec2 vLocal;
in vec2 vUv;
uniform vec2 uHalf;
uniform vec4 uColor;
uniform float uRadius;
uniform float uFill;
uniform float uPixel;
uniform int uShape;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    if (vLocal.x + uHalf.x > 2.0 * uHalf.x * uFill) discard;
    if (uShape == 1) {
        fragColor = vec4(uColor.rgb, uColor.a * texture(uTexture, vUv).a);
        return;
    }
    float d;
    if (uShape == 2) {
        d = length(vLocal) - min(uHalf.x, uHalf.y);
    } else if (uShape == 3) {
        // A triangle pointing right, inside the rectangle.
        vec2 p = vLocal / min(uHalf.x, uHalf.y);
        d = max(-p.x - 0.5, abs(p.y) * 1.6 + p.x - 0.7) * min(uHalf.x, uHalf.y) * 0.5;
    } else {
        vec2 q = abs(vLocal) - uHalf + vec2(uRadius);
        d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
    }
    float alpha = clamp(0.5 - d / uPixel, 0.0, 1.0);
    fragColor = vec4(uColor.rgb, uColor.a * alpha);
}
)";

}  // namespace telvanor::shaders
