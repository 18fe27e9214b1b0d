#pragma once

namespace mc {

// The desktop window: `play [--scene NAME] [--data-dir DIR] [--size WxH]`.
int runDesktop(int argc, char** argv);

}  // namespace mc
