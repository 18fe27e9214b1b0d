// The browser build's entry: sets up the page's canvas and storage, then the browser drives frames.
#include "platform/Web.h"

int main() { return mc::runWeb(); }
