#pragma once

namespace mc {

// The browser front-end: WebGL2 canvas, touch joystick, IndexedDB-backed data folder. Never returns
// control to a loop of its own: the browser drives frames.
int runWeb();

}  // namespace mc
