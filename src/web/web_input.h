#pragma once

#include "host/view_input.h"

namespace telvanor {

// The page's touches: its touch, mouse and key events put in CSS pixels of the canvas, with the
// device pixels per CSS pixel as the view's pixels per unit (ViewInput).
using WebInput = ViewInput;

}  // namespace telvanor
