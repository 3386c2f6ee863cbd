/*
 * Fits a centred 9:16 view into the canvas, then paints it over black by clearing twice, the
 * second time through a scissor.
 */
#include "web/web_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include "web/web_game.h"

namespace telvanor {

WebRenderer::WebRenderer() = default;
WebRenderer::~WebRenderer() = default;

// Full width is tried first: 1920x1080 would need a height of 3413, so the height decides and the
// view is 607x1080 at x 656.
WebInput::View WebRenderer::ViewIn(int canvasWidth, int canvasHeight) {
    int width = canvasWidth;
    int height = canvasWidth * 16 / 9;
    if (height > canvasHeight) {
        height = canvasHeight;
        width = canvasHeight * 9 / 16;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {(canvasWidth - width) / 2, (canvasHeight - height) / 2, width, height};
}

void WebRenderer::Draw(WebGame& /*game*/, int canvasWidth, int canvasHeight) {
    glViewport(0, 0, canvasWidth, canvasHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const WebInput::View view = ViewIn(canvasWidth, canvasHeight);
    glEnable(GL_SCISSOR_TEST);
    // glScissor measures y from the bottom edge, view.y from the top.
    glScissor(view.x, canvasHeight - view.y - view.height, view.width, view.height);
    glClearColor(0.53f, 0.75f, 0.95f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace telvanor
