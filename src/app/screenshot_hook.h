#pragma once

namespace dustora::app {

class App;

// Unattended runs (no display, checks of a build): when DUSTORA_SCREENSHOT
// names a PNG file, the window is saved there once it is drawn and the
// program ends. With DUSTORA_SCAN set to a folder, that folder is scanned
// first and the picture shows the finished scan.
void install_screenshot_hook(App& window);

}  // namespace dustora::app
