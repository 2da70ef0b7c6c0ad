// SDL's video subsystem, shared by the window layer and the Direct3D device.
#pragma once

namespace platform {

// Initialises SDL's video subsystem once for the process. Without DISPLAY and WAYLAND_DISPLAY
// it picks SDL's offscreen driver, so everything runs headless. False when SDL cannot start.
bool InitSdlVideo();

// True when the process has no display and runs on the offscreen driver.
bool IsHeadless();

}  // namespace platform
