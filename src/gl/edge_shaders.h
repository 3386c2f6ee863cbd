#pragma once

// The soft edges a software rasteriser draws instead of multisampling (GlRenderer's edge
// pass): each box's visible edges once more as thin quads a pixel wide, in the colour of the
// face they border, fading out over what lies beside it. They reuse the mesh shaders
// (render/shaders.h) whole: those are compiled with their main renamed, and the mains below
// call them, so a face's edge always has the face's own look.
namespace telvanor::edge_shaders {

// Before the mesh vertex shader, and after it.
inline constexpr const char* VERTEX_BEFORE = "#define main ShadeVertex\n";
// Per vertex: aPos is this end of the edge, aNormal the face the quad belongs to, aOther the
// face on the other side of the edge, aFar the edge's other end, aAcross 0 on the edge and 1
// on the quad's outer side. The quad is drawn while its face is turned to the eye; it reaches
// a pixel out where the other face is turned away (the box's outline against what lies
// behind) and half a pixel where both show (a crease, where the other face's quad meets it),
// and half a pixel past each end.
inline constexpr const char* VERTEX_AFTER = R"(#undef main
layout(location = 11) in vec3 aOther;
layout(location = 12) in vec3 aFar;
layout(location = 13) in float aAcross;
uniform vec4 uEye;         // the eye, homogeneous (w 1, or 0 for a camera at infinity)
uniform vec2 uHalfPixels;  // half the drawable area in pixels
out float vAcross;         // pixels out from the edge
flat out float vReach;     // how far the quad reaches
void main() {
    vec3 world = (aModel * vec4(aPos, 1.0)).xyz;
    vec3 toEye = uEye.xyz - world * uEye.w;
    vReach = 0.0;
    vAcross = 0.0;
    // Outside the view (no quad) while its face is turned away: first, since that is half the
    // quads.
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    if (dot(aNormalMatrix * aNormal, toEye) <= 0.0) return;
    mat4 toClip = uViewProjection * aModel;
    vec4 there = toClip * vec4(aFar, 1.0);
    vec4 inside = toClip * vec4(aPos - aOther * 0.25, 1.0);
    ShadeVertex();
    vec4 here = gl_Position;
    vec2 a = here.xy / here.w * uHalfPixels;
    vec2 b = there.xy / there.w * uHalfPixels;
    // An edge within a pixel of the screen's rows or columns has no staircase to soften.
    vec2 span = abs(b - a);
    if (here.w <= 0.0 || there.w <= 0.0 || min(span.x, span.y) < 1.0) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    vec2 along = normalize(b - a);
    vec2 away = vec2(-along.y, along.x);
    // Outward is away from the quad's own face, which lies from the edge against aOther.
    if (inside.w > 0.0 && dot(inside.xy / inside.w * uHalfPixels - a, away) > 0.0) {
        away = -away;
    }
    vReach = dot(aNormalMatrix * aOther, toEye) > 0.0 ? 0.5 : 1.0;
    vAcross = aAcross * vReach;
    vec2 shift = away * vAcross - along * 0.5;
    gl_Position.xy += shift / uHalfPixels * here.w;
}
)";

// Before the mesh fragment shader (after its LOOK), and after it.
inline constexpr const char* FRAGMENT_BEFORE = "#define main ShadeFace\n";
inline constexpr const char* FRAGMENT_AFTER = R"(#undef main
in float vAcross;
flat in float vReach;
void main() {
    ShadeFace();
    fragColor.a *= clamp(vReach - vAcross, 0.0, 1.0);
}
)";

}  // namespace telvanor::edge_shaders
