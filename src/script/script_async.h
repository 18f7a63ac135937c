// Asynchronous calls and timers of scripts: Async(Work, Done [, Params]),
// SetTimeout(F, Milliseconds) and ClearInterval(Handle).
//
// Each call starts one thread of its own. Async runs Work with Params on it, then
// Done with Params and Work's result on the main thread (MainThread::Post: the
// host's event loop, or MainThread::Pump); Done is not called when Work gives
// nothing or fails. SetTimeout waits, then runs F on the main thread. A newer call
// with the same completion function, ClearInterval and the end of the program
// cancel a call: a waiting timer wakes at once and nothing more is called.
//
// A program's state is not shared between threads at the same time: background
// functions take the program's run lock, so they run while no other script code
// of that program runs (the main block holds the lock while it runs). Each runs
// under the program's limits, so one that runs too long ends and gives the lock
// back. A program that is destroyed waits for a background function that is
// running.
#pragma once

#include "core/values/reflect.h"
#include "script/script_async_hub.h"

namespace ht {

class THtScriptGlobal;

// Registers Async, SetTimeout and ClearInterval.
void RegisterAsyncFunctions(THtScriptGlobal* global);

}  // namespace ht

HT_REFLECT_CLASS_DECL(ht::THtAsync, void);
