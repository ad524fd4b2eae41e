#pragma once

namespace dustora::app {

class App;

// Unattended runs, for checks of a build (a normal start sets none of these):
// with DUSTORA_SCAN naming a folder, that folder is scanned once the window
// is drawn; DUSTORA_STATUS_FILE receives the status line in UTF-8 when the
// scan ends, and DUSTORA_SCREENSHOT the window as a PNG file. When either is
// asked for, the program ends after writing it.
void install_unattended_run(App& window);

}  // namespace dustora::app
