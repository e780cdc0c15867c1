// A file beside its header reached by a relative path that climbs into the app: the scan must
// resolve the path and name it.
#include "../app/script_runner.h"
#include "main_controller.h"
