// The built-in library every program falls back on.
#pragma once

namespace ht {

class THtScriptGlobal;

// Core names: array literals, constants (nil, Null, MaxInt, Pi ...), the classes
// TObject, Exception and ECustomException, and the engine's magic routines.
void RegisterCoreLibrary(THtScriptGlobal* global);
// Text, conversion, date and HTML helpers (script_library_more.cpp).
void RegisterMoreFunctions(THtScriptGlobal* global);
// THtScriptParser as a class scripts create (script_program_class.cpp).
void RegisterProgramClass(THtScriptGlobal* global);

}  // namespace ht
