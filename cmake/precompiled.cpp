// Compiles nothing of its own: its target makes the precompiled header
// that the targets of a set share (cmake/Pindra.cmake).
