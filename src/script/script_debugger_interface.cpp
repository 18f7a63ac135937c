#include "script/script_debugger_interface.h"

// The interface is declared in its header; this file keeps the unit's place.
