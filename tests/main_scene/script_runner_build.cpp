// The script runner belongs to the game's executable (src/app), which no library holds; the tests
// that drive sessions with it compile it in here.
#include "app/script_runner.cpp"  // NOLINT(bugprone-suspicious-include)
