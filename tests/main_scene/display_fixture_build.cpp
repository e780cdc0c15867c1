// The window tests of the main scene use the desktop backend's display fixture (a private Xvfb
// and PNG read-back); it lives with the backend's tests and is compiled in here as well.
#ifdef TS_HAVE_SDL
#include "sdl/display_fixture.cpp"  // NOLINT(bugprone-suspicious-include)
#endif
