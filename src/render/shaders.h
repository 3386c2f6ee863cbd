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
// glass, dirt and shine band here. LOOK: 0 a plain surface, 1 the clean look, 2..8 the seven
// dirt looks, 9 a window being wiped clean (its dirt look's texture as uWindow, the clean
// one as uClean, and in the shine's place how far the wipe has come and the angle it travels
// at), 10 a soft shadow on the facade (blended: the box's colour, its alpha fading out from
// the middle of its face). The light falls on a face the same everywhere, so it is worked
// out per vertex (the sun is render::SUN_TOWARDS); what varies over a face (the glass, the
// dirt, the haze of distance) is cheap per fragment.
inline constexpr const char* MESH_VERTEX = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in mat3 aNormalMatrix;
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec2 aShine;
uniform mat4 uViewProjection;
out vec3 vLocal;
out float vHaze;
flat out vec4 vColor;
flat out vec2 vShine;
flat out float vLit;
flat out float vSeed;
flat out float vUp;
void main() {
    vLocal = aPos;
    vec3 n = normalize(aNormalMatrix * aNormal);
    // A warm sun from the upper left, in front; the shade side keeps some sky light.
    vec3 light = normalize(vec3(-0.45, 0.75, -0.5));
    float sun = max(dot(n, light), 0.0);
    vLit = 0.74 + 0.4 * sun;
    vUp = n.y;
    vColor = aColor;
    vShine = aShine;
    vSeed = fract(aModel[3].x * 0.371 + aModel[3].y * 0.719 + aModel[3].z * 0.137);
    gl_Position = uViewProjection * aModel * vec4(aPos, 1.0);
    // Farther things fade into the warm haze of the horizon.
    vHaze = clamp((gl_Position.w - 40.0) / 260.0, 0.0, 0.55);
}
)";

inline constexpr const char* MESH_FRAGMENT = R"(in vec3 vLocal;
in float vHaze;
flat in vec4 vColor;
flat in vec2 vShine;
flat in float vLit;
flat in float vSeed;
flat in float vUp;
out vec4 fragColor;

const vec3 HAZE = vec3(0.98, 0.86, 0.74);
#if LOOK >= 1 && LOOK <= 9
uniform sampler2D uWindow;
#endif
#if LOOK == 9
uniform sampler2D uClean;
#endif

void main() {
#if LOOK == 0
    // Walls: lit by the sun, a touch lighter up each face, hazier with distance.
    vec3 wall = vColor.rgb * vLit * (0.93 + 0.1 * vLocal.y);
    fragColor = vec4(mix(wall, HAZE, vHaze), vColor.a);
#elif LOOK == 10
    // A shadow: a rounded oblong, soft all round, darkest in the middle of the face, as hazy
    // as what it falls on.
    vec2 p = abs(vLocal.xy) * 2.0;
    float d = mix(length(p), max(p.x, p.y), 0.6);
    float shade = vColor.a * (1.0 - smoothstep(0.3, 1.0, d));
    fragColor = vec4(mix(vColor.rgb, HAZE, vHaze), shade);
#else
    // The window's face as its look was drawn once (WINDOW_FRAGMENT); every other window
    // shows it mirrored, so that neighbours' dirt differs.
    vec2 uv = vLocal.xy + 0.5;
    vec2 texel = vec2(vSeed < 0.5 ? uv.x : 1.0 - uv.x, uv.y);
    vec3 color = texture(uWindow, texel).rgb;
#if LOOK == 9
    // The squeegee's wipe: its edge crosses the face in the direction of travel, clean glass
    // behind it and the dirt still ahead; along the edge the dark rubber of the blade, and
    // just behind it the glass wet and bright.
    vec2 towards = vec2(cos(vShine.y), sin(vShine.y));
    vec2 q = uv - 0.5;
    float reach = 0.5 * (abs(towards.x) + abs(towards.y));  // from the middle to a corner
    float along = (dot(q, towards) + reach) / (2.0 * reach);  // 0 where it starts, 1 at the end
    float edge = vShine.x * 1.12 - 0.06;
    color = mix(color, texture(uClean, texel).rgb, smoothstep(edge + 0.02, edge - 0.02, along));
    float glass = step(max(abs(q.x), abs(q.y)), 0.41);
    float behind = edge - along;
    color = mix(color, vec3(1.0), glass * 0.55 * smoothstep(0.09, 0.0, behind) * step(0.012, behind));
    color = mix(color, vec3(0.13, 0.13, 0.16), glass * step(abs(behind), 0.012));
#endif
#if LOOK == 1
    if (vShine.x >= 0.0) {
        float along = (uv.x + 1.0 - uv.y) * 0.5;
        color = mix(color, vec3(1.0), step(abs(along - vShine.x), vShine.y) * 0.85);
    }
#endif
    // The frame's sides and sill faces.
    if (abs(vUp) > 0.5 || abs(vLocal.z) < 0.49) color = vec3(0.88, 0.86, 0.8);
    fragColor = vec4(mix(color * max(vLit, 0.92), HAZE, vHaze), vColor.a);
#endif
}
)";

// A window's face in each of its looks, drawn once into a texture when the backend starts
// (a quad over the whole texture, LOOK n as in the mesh shader, 1 the clean look): the cream
// frame, the reveal's shade under its top, the glass with the sky's reflection, and on the
// seven dirty looks their dirt, which shape tells apart as well as colour and lightness.
inline constexpr const char* WINDOW_VERTEX = R"(layout(location = 0) in vec2 aPos;
out vec2 vFace;
void main() {
    vFace = aPos * 0.5;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

inline constexpr const char* WINDOW_FRAGMENT = R"(in vec2 vFace;
out vec4 fragColor;
const float SEED = 0.37;

float Hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x),
               mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
// A soft round spot of radius r about c, ragged by noise at its edge.
float Splat(vec2 g, vec2 c, float r, float seed) {
    vec2 d = g - c;
    float a = atan(d.y, d.x);
    float edge = r * (0.75 + 0.35 * Noise(vec2(a * 2.0 + seed * 20.0, seed * 7.0)));
    return smoothstep(edge, edge * 0.7, length(d));
}

// How much of the glass the dirt covers at g (0 to 1 across the glass) and its colour.
vec4 Dirt(vec2 g) {
    float s = SEED * 17.0;
    float cover;
    vec3 tint;
#if LOOK == 2
    // Grime: brown blotches, thicker towards the sill.
    float n = Noise(g * 3.2 + s) * 0.65 + Noise(g * 8.0 - s) * 0.35;
    cover = max(smoothstep(0.3, 0.55, n + (0.5 - g.y) * 0.4) * 0.95, 0.4);
    tint = vec3(0.36, 0.24, 0.13);
#elif LOOK == 3
    // Rain streaks running down from the top.
    float lane = Noise(vec2(g.x * 11.0 + s, 0.5));
    float reach = 1.0 - lane * 1.1;
    cover = smoothstep(0.4, 0.65, lane) * smoothstep(reach, reach + 0.2, g.y) * 0.75 + 0.25;
    tint = vec3(0.30, 0.30, 0.34);
#elif LOOK == 4
    // Milky smudges of a hand, wiped in arcs.
    float arcs = abs(fract(length(g - vec2(0.2 + SEED * 0.6, -0.2)) * 3.0) - 0.5);
    cover = 0.68 + smoothstep(0.3, 0.08, arcs) * (0.22 + 0.1 * Noise(g * 4.0 + s));
    tint = vec3(0.95, 0.92, 0.84);
#elif LOOK == 5
    // Bird droppings: white splats with a dark heart.
    float a = Splat(g, vec2(0.3 + SEED * 0.3, 0.62), 0.26, SEED);
    float b = Splat(g, vec2(0.72 - SEED * 0.2, 0.3), 0.19, SEED + 0.3);
    float heart = max(Splat(g, vec2(0.3 + SEED * 0.3, 0.62), 0.06, SEED + 0.6),
                      Splat(g, vec2(0.72 - SEED * 0.2, 0.3), 0.04, SEED + 0.9));
    cover = max(max(a, b), Splat(g, vec2(0.2, 0.22 + SEED * 0.2), 0.1, SEED + 0.5));
    tint = mix(vec3(0.98, 0.97, 0.92), vec3(0.25, 0.22, 0.18), heart);
#elif LOOK == 6
    // Dust: a fine sandy film, speckled.
    cover = 0.55 + 0.35 * Noise(g * 26.0 + s) - 0.2 * Noise(g * 3.0);
    tint = vec3(0.80, 0.68, 0.48);
#elif LOOK == 7
    // Moss and algae creeping in from the lower corners.
    float corner = min(length(g - vec2(0.0, 0.0)), length(g - vec2(1.0, 0.0)));
    cover = max(smoothstep(0.85, 0.45, corner + (Noise(g * 6.0 + s) - 0.5) * 0.45), 0.15);
    tint = mix(vec3(0.30, 0.50, 0.16), vec3(0.52, 0.62, 0.22), Noise(g * 12.0));
#else
    // Soot: dark from the top, as from a chimney above.
    cover = smoothstep(0.15, 0.85, g.y + (Noise(g * 5.0 + s) - 0.5) * 0.5) * 0.95;
    tint = vec3(0.14, 0.13, 0.14);
#endif
    return vec4(tint, clamp(cover, 0.0, 1.0));
}

void main() {
    vec2 q = vFace;
    float rim = max(abs(q.x), abs(q.y));
    vec2 g = q / 0.82 + 0.5;  // 0 to 1 across the glass
    // The glass: the sky's reflection, deeper below, with a pale diagonal sheen.
    vec3 glass = mix(vec3(0.36, 0.60, 0.86), vec3(0.74, 0.90, 1.0), g.y);
    glass = mix(glass, vec3(1.0), 0.22 * smoothstep(0.1, 0.0, abs(g.x + g.y - 1.1)));
#if LOOK >= 2
    // Dirty glass is dull under its dirt; clean glass shines.
    vec4 dirt = Dirt(g);
    glass = mix(mix(glass, vec3(0.50, 0.54, 0.56), 0.55) * 0.82, dirt.rgb, dirt.a);
#endif
    // The reveal: the wall's depth shades the glass under the top and a little at the sides.
    glass *= 1.0 - smoothstep(0.3, 0.41, q.y) * 0.3 - smoothstep(0.34, 0.41, abs(q.x)) * 0.1;
    // The frame, cream, its outer edge catching the light.
    vec3 frame = vec3(0.98, 0.95, 0.88) * (0.9 + 0.1 * smoothstep(0.41, 0.5, rim));
    fragColor = vec4(mix(glass, frame, smoothstep(0.405, 0.415, rim)), 1.0);
}
)";

// The sky behind everything: a full-screen quad at the far plane, its colour from the
// horizon's at the bottom to the sky's above worked out at its corners.
inline constexpr const char* SKY_VERTEX = R"(layout(location = 0) in vec2 aPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec3 vColor;
void main() {
    vColor = mix(uHorizon, uTop, aPos.y * 0.5 + 0.5);
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

inline constexpr const char* SKY_FRAGMENT = R"(in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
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
