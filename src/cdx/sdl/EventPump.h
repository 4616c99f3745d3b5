#pragma once
// The SDL message step's own state: the gamepads it has opened.
namespace cdx {

// Closes every gamepad opened on hot-plug events.
void CloseControllers();

}  // namespace cdx
