#pragma once

#include "web/web_input.h"

namespace telvanor {

class WebGame;

// Draws the game in the page's WebGL 2 context, inside a 9:16 view letterboxed in the canvas.
class WebRenderer {
  public:
    // Needs the page's WebGL 2 context current; throws std::runtime_error when it cannot draw.
    WebRenderer();
    WebRenderer(const WebRenderer&) = delete;
    WebRenderer& operator=(const WebRenderer&) = delete;
    ~WebRenderer();

    // The letterboxed 9:16 view inside a canvas of this size (device pixels, y down).
    static WebInput::View ViewIn(int canvasWidth, int canvasHeight);

    void Draw(WebGame& game, int canvasWidth, int canvasHeight);
};

}  // namespace telvanor
