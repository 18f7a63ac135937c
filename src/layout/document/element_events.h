// What the element layer needs of scripting and events: the document's script
// adapter, the mouse event being handled, queued element events and listeners.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/base/string.h"
#include "core/values/variant.h"

namespace ht {

class TElement;

// A script's handler object, opaque to the element layer (not owned; the script
// adapter knows what it is).
using THtScriptObject = const void*;

struct THtEventListener {
  String Event;
  THtScriptObject Handler = nullptr;
};

class THtDocument;

// The handler a host offers to "form." scripts: it gets the element whose event
// runs (the notify-event shape).
using THtHostHandler = std::function<void(TElement* Sender)>;

// The handlers a host (a panel, a form) offers to the "form." scripts of the
// documents it shows, by name, names matched without case (A-Z). The host owns
// one, fills it and hands it to each document it shows (THtDocument.HostHandlers,
// beside Control); the default script adapter looks names up here and nowhere
// else, so a document can call nothing the host did not register. Used on the
// main thread.
class THtHostHandlers {
 public:
  // Registers Handler under Name, replacing an earlier one of that name (in any
  // case); an empty Handler removes the name.
  void RegisterHandler(StringView Name, THtHostHandler Handler);
  void UnregisterHandler(StringView Name);
  // The handler registered under Name (without case), or nullptr.
  const THtHostHandler* FindHandler(StringView Name) const;
  size_t Count() const noexcept { return FHandlers.size(); }

 private:
  std::unordered_map<String, THtHostHandler> FHandlers;  // by lower-case name
};

// Runs the scripts of a document. This class is the default adapter: it runs no
// script language, only "form." calls of the handlers the document's host
// registered; a script engine supplies a subclass (THtGlobal's
// ScriptAdapterClass makes the adapters documents create).
class THtScriptAdapter {
 public:
  virtual ~THtScriptAdapter() = default;
  // Adds a script of the document: its code (for a "src", the text behind it).
  // Nothing in the default adapter.
  virtual void AddScript(StringView Script, StringView ScriptType);
  // Prepares the scripts added so far; nothing in the default adapter.
  virtual void Compile() {}
  // Forgets the scripts; nothing in the default adapter.
  virtual void Clear() {}
  // The document was laid out completely for the first time; nothing in the
  // default adapter.
  virtual void OnLoad(THtDocument* ADocument);
  // Runs Code as the handler of Event on Element. The default adapter: a Code
  // that starts with "form." (in any case) while Element's document has a host
  // (Control) calls the handler that host registered under the rest of Code
  // (case kept, looked up without case) with Element; anything else, an unknown
  // name or a document without host or handlers, does nothing. The handler may
  // free Element, or replace and so free this adapter: nothing of either is
  // touched after it returns.
  virtual void Run(TElement* Element, StringView Event, StringView Code);
  // Makes a host object known to scripts under Name; nothing in the default
  // adapter.
  virtual void RegisterObject(StringView Name, const Variant& Value);
  // Calls a listener's handler object without arguments; nothing in the default
  // adapter.
  virtual void RunFunction(TElement* Element, THtScriptObject Handler);
  // Calls the script function named Func with Params on behalf of Element; its
  // result. Null from an adapter that calls no named functions.
  virtual Variant RunFunction(TElement* Element, StringView Func, std::vector<Variant> Params);
};

// Shift-state bits of mouse input: bit n is the n-th state of ssShift, ssAlt,
// ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand.
enum THtShiftBit : uint32_t {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
  ssTouch = 1u << 7,
  ssPen = 1u << 8,
  ssCommand = 1u << 9,
};

// The mouse event being handled by the document.
struct THtMouseEvent {
  // 0 none, 1 left, 2 middle, 3 right: set for each dispatched element event.
  int32_t Button = 0;
  // The point in document pixels (rounded by the document's entry points) and
  // in view-port pixels as the host gave it.
  float PageX = 0, PageY = 0;
  int32_t ClientX = 0, ClientY = 0;
  TElement* Target = nullptr;
  bool Stopped = false;
  // The shift state of the element event being dispatched.
  uint32_t Shift = 0;
  // The rest of the dispatch batch is skipped, and immediate events do not run.
  void StopPropagation() noexcept { Stopped = true; }
};

// An event queued for an element: the element, the mouse event's target when it
// was queued, the event name and the shift state.
struct THtElementEvent {
  TElement* Element = nullptr;
  TElement* Target = nullptr;
  String Event;
  uint32_t Shift = 0;
};

}  // namespace ht
