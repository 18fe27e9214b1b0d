#pragma once

namespace mc {

// The desktop window: `play [--scene NAME] [--data-dir DIR] [--size WxH]`.
int runDesktop(int argc, char** argv);
// `shot --scene NAME --seconds T --out F.png [...]`: runs a scene headless, then draws its last frame.
int runShotCommand(int argc, char** argv);

}  // namespace mc
