#pragma once

namespace pindra {

// Whether a Control key is held down right now, on any keyboard of the
// desktop (not the state of one event). False when the desktop cannot say.
bool isControlKeyDown();

} // namespace pindra
