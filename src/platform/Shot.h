#pragma once

namespace mc {

// `shot --scene NAME --seconds T --out F.png [...]`: runs a scene headless, as sim does, then draws its
// last frame offscreen (and with --sound writes what its speakers would have played).
int runShotCommand(int argc, char** argv);

}  // namespace mc
