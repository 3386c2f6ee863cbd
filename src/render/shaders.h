#pragma once

// The game's shaders, shared by every backend: GLSL without its version line, which the
// backend puts first ("#version 330 core" on the desktop; "#version 300 es" and the default
// precisions, highp, for WebGL 2 and GLES 3). Keep them to what both versions have.
namespace telvanor::render::shaders {

// The first lines a backend puts before every source below. After them, the mesh fragment
// shader needs "#define LOOK n" (n a render::Surface) and the UI fragment shader
// "#define SHAPE n" (n a render::Shape): one program for each, so that a fragment runs only
// its own look's code (a software rasteriser runs every branch of an if under a mask).
inline constexpr const char* DESKTOP_VERSION = "#version 330 core\n";
inline constexpr const char* ES_VERSION =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Lit boxes, drawn many in one call: the cube's corners and normals per vertex, each box's
// placement, normal matrix, colour and shine band per instance. Windows get their frame,
// glass, dirt pattern and shine band here. LOOK: 0 a plain surface, 1 the clean look, 2..8
// the seven dirt looks. The light falls on a face the same everywhere, so it is worked out
// per vertex.
inline constexpr const char* MESH_VERTEX = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in mat3 aNormalMatrix;
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec2 aShine;
uniform mat4 uViewProjection;
out vec3 vLocal;
flat out vec4 vColor;
flat out vec2 vShine;
flat out float vLit;
void main() {
    vLocal = aPos;
    vec3 n = normalize(aNormalMatrix * aNormal);
    vec3 light = normalize(vec3(0.4, 0.7, -0.6));
    vLit = 0.6 + 0.4 * max(dot(n, light), 0.0);
    vColor = aColor;
    vShine = aShine;
    gl_Position = uViewProjection * aModel * vec4(aPos, 1.0);
}
)";

inline constexpr const char* MESH_FRAGMENT = R"(in vec3 vLocal;
flat in vec4 vColor;
flat in vec2 vShine;
flat in float vLit;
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
    if (LOOK == 0) {
        fragColor = vec4(vColor.rgb * vLit, vColor.a);
        return;
    }
    vec3 color = vColor.rgb;
    vec2 uv = vLocal.xy + 0.5;
    float frame = step(0.41, max(abs(vLocal.x), abs(vLocal.y)));
    if (LOOK == 1) {
        color = mix(color, vec3(1.0), 0.35 * uv.y);
        if (vShine.x >= 0.0) {
            float along = (uv.x + 1.0 - uv.y) * 0.5;
            color = mix(color, vec3(1.0), step(abs(along - vShine.x), vShine.y) * 0.85);
        }
    } else {
        color = mix(color * 0.5, color, Dirt(LOOK, uv));
    }
    color = mix(color, vec3(0.96, 0.96, 0.93), frame);
    fragColor = vec4(color * max(vLit, 0.9), vColor.a);
}
)";

// Canvas shapes in canvas units: rounded rectangles, circles, textures (text), and the
// symbols drawn on buttons, all cut from the left by the fill fraction. SHAPE: 0 rounded
// rectangle, 1 texture, 2 circle, 3 play triangle, 4 speaker with waves, 5 speaker struck
// through, 6 phone with vibration marks, 7 phone struck through, 8 arrow back, 9 three stars,
// 10 a pointing hand, 11 one star.
// uScreen: where the drawable area's centre lies from the 9:16 view's (xy) and its half size
// (zw), in canvas units: the canvas reaches the screen's edges.
inline constexpr const char* UI_VERTEX = R"(layout(location = 0) in vec2 aPos;
uniform vec2 uCentre;
uniform vec2 uHalf;
uniform vec4 uScreen;
out vec2 vLocal;
out vec2 vUv;
void main() {
    vLocal = aPos * uHalf;
    vUv = vec2(aPos.x + 1.0, 1.0 - aPos.y) * 0.5;
    vec2 canvas = uCentre + vLocal;
    gl_Position = vec4((canvas - uScreen.xy) / uScreen.zw, 0.0, 1.0);
}
)";

inline constexpr const char* UI_FRAGMENT = R"(in vec2 vLocal;
in vec2 vUv;
uniform vec2 uHalf;
uniform vec4 uColor;
uniform float uRadius;
uniform float uFill;
uniform float uPixel;
uniform sampler2D uTexture;
out vec4 fragColor;

// Signed distances (negative inside) in units of the shorter half side.
float Box(vec2 p, vec2 size) {
    vec2 q = abs(p) - size;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
}
float Segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a;
    vec2 ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}
float Speaker(vec2 p) {
    float body = Box(p - vec2(-0.34, 0.0), vec2(0.1, 0.15)) - 0.03;
    // The cone widens from the body to the right.
    float cone = max(abs(p.x + 0.12) - 0.12, (abs(p.y) - 0.15 - (p.x + 0.24) * 1.1) * 0.67);
    return min(body, cone);
}
float Waves(vec2 p) {
    vec2 q = p - vec2(0.02, 0.0);
    float r = length(q);
    float rings = min(abs(r - 0.25), abs(r - 0.43)) - 0.05;
    float sector = (abs(q.y) - q.x * 0.95) * 0.72;
    return max(rings, sector);
}
float Phone(vec2 p) {
    float shell = Box(p, vec2(0.17, 0.33)) - 0.07;
    float screen = Box(p - vec2(0.0, 0.04), vec2(0.12, 0.22));
    float button = length(p - vec2(0.0, -0.29)) - 0.04;
    return max(shell, -min(screen, button));
}
float Marks(vec2 p) {
    vec2 q = vec2(abs(p.x), p.y);
    float nearer = Box(q - vec2(0.38, 0.0), vec2(0.02, 0.17)) - 0.025;
    float farther = Box(q - vec2(0.5, 0.0), vec2(0.02, 0.09)) - 0.025;
    return min(nearer, farther);
}
// A symbol struck through: a gap around the slash keeps the two apart.
float StruckThrough(float symbol, vec2 p) {
    float line = Segment(p, vec2(-0.48, 0.48), vec2(0.48, -0.48));
    return min(max(symbol, 0.13 - line), line - 0.065);
}
float Arrow(vec2 p) {
    float shaft = Box(p - vec2(0.08, 0.0), vec2(0.3, 0.0)) - 0.075;
    float head = min(Segment(p, vec2(-0.3, 0.0), vec2(0.0, 0.3)),
                     Segment(p, vec2(-0.3, 0.0), vec2(0.0, -0.3))) - 0.075;
    return min(shaft, head);
}
// A five-pointed star of outer radius r: the point folded into the half sector by the top
// tip, measured to the edge from the tip to the inner corner.
float Star(vec2 p, float r) {
    float sector = 6.2831853 / 5.0;
    float a = mod(atan(p.x, p.y) + sector * 0.5, sector) - sector * 0.5;
    vec2 q = length(p) * vec2(abs(sin(a)), cos(a));
    vec2 tip = vec2(0.0, r);
    vec2 inner = 0.46 * r * vec2(sin(sector * 0.5), cos(sector * 0.5));
    vec2 e = inner - tip;
    vec2 w = q - tip;
    float d = length(w - e * clamp(dot(w, e) / dot(e, e), 0.0, 1.0));
    return e.x * w.y - e.y * w.x < 0.0 ? -d : d;
}
float Stars(vec2 p) {
    return min(Star(p - vec2(0.0, 0.18), 0.8),
               min(Star(p - vec2(-1.4, 0.02), 0.62), Star(p - vec2(1.4, 0.02), 0.62)));
}
// A hand pointing up with its index finger, the fingertip near the top of the box: the
// finger, the palm with the three folded fingers along its top, and the thumb.
float Hand(vec2 p) {
    float finger = Segment(p, vec2(-0.12, 0.1), vec2(-0.12, 0.78)) - 0.15;
    float palm = Box(p - vec2(0.06, -0.3), vec2(0.3, 0.32)) - 0.14;
    float folded = min(Segment(p, vec2(0.12, 0.05), vec2(0.12, 0.12)),
                       Segment(p, vec2(0.36, 0.0), vec2(0.36, 0.06))) - 0.13;
    float thumb = Segment(p, vec2(-0.26, -0.3), vec2(-0.56, -0.02)) - 0.13;
    return min(min(finger, palm), min(folded, thumb));
}

void main() {
    if (vLocal.x + uHalf.x > 2.0 * uHalf.x * uFill) discard;
    if (SHAPE == 1) {
        fragColor = vec4(uColor.rgb, uColor.a * texture(uTexture, vUv).a);
        return;
    }
    float unit = min(uHalf.x, uHalf.y);
    vec2 p = vLocal / unit;
    float d;
    if (SHAPE == 2) {
        d = length(p) - 1.0;
    } else if (SHAPE == 3) {
        // A triangle pointing right, inside the rectangle.
        d = max(-p.x - 0.5, abs(p.y) * 1.6 + p.x - 0.7) * 0.5;
    } else if (SHAPE == 4) {
        d = min(Speaker(p), Waves(p));
    } else if (SHAPE == 5) {
        d = StruckThrough(Speaker(p + vec2(-0.12, 0.0)), p);
    } else if (SHAPE == 6) {
        d = min(Phone(p), Marks(p));
    } else if (SHAPE == 7) {
        d = StruckThrough(Phone(p), p);
    } else if (SHAPE == 8) {
        d = Arrow(p);
    } else if (SHAPE == 9) {
        d = Stars(p);
    } else if (SHAPE == 10) {
        d = Hand(p);
    } else if (SHAPE == 11) {
        d = Star(p - vec2(0.0, -0.08), 0.95);
    } else {
        vec2 q = abs(vLocal) - uHalf + vec2(uRadius);
        d = (length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius) / unit;
    }
    float alpha = clamp(0.5 - d * unit / uPixel, 0.0, 1.0);
    fragColor = vec4(uColor.rgb, uColor.a * alpha);
}
)";

}  // namespace telvanor::render::shaders
