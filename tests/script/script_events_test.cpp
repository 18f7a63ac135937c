// Script functions as handlers of host events: assignment by event type, the
// arguments each adapter passes, by-reference arguments coming back, clearing, and
// handlers that outlive their program.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/values/events.h"
#include "script/script_parser.h"
#include "script_test_util.h"

namespace evt {
// Checks that script functions can serve as handlers of a C++ object's events. A Fixture builds a
// parser from the shared handler texts plus some assignments, publishes this host object to the
// script as "host" and runs the program, which installs the handlers. The tests then fire the
// events from C++ and look at the script's log variable, the host's Touched counter and the
// by-reference arguments. Further tests cover refused event types, errors raised in a handler, and
// handlers fired after their parser is gone.
class TEventHost {
 public:
  ht::TNotifyEvent OnClick;
  ht::TCloseQueryEvent OnCloseQuery;
  ht::TMouseEvent OnMouseDown;
  ht::TMouseMoveEvent OnMouseMove;
  ht::TMouseWheelEvent OnMouseWheel;
  std::function<void(int32_t)> OnOther;
  int32_t Touched = 0;
  void Touch() { ++Touched; }
};
}  // namespace evt

// Scripts reach the fields and Touch by the names given here. OnOther is published as well, so
// that assigning to it gets as far as the check of its event type.
HT_REFLECT_CLASS(evt::TEventHost, void) {
  c.Field(u"OnClick", &evt::TEventHost::OnClick);
  c.Field(u"OnCloseQuery", &evt::TEventHost::OnCloseQuery);
  c.Field(u"OnMouseDown", &evt::TEventHost::OnMouseDown);
  c.Field(u"OnMouseMove", &evt::TEventHost::OnMouseMove);
  c.Field(u"OnMouseWheel", &evt::TEventHost::OnMouseWheel);
  c.Field(u"OnOther", &evt::TEventHost::OnOther);
  c.Field(u"Touched", &evt::TEventHost::Touched);
  c.Method(u"Touch", &evt::TEventHost::Touch);
}

namespace ht {
namespace {

// CloseVar and CloseVal differ only in the word var, which decides whether the host sees the new
// value. Move takes no parameters, and Down logs the variant types of its arguments next to their
// values.
const char16_t* const kHandlers =
    u"var log: string;\n"
    u"procedure Click(Sender); begin Sender.Touch; log := log + 'click;'; end;\n"
    u"procedure CloseVar(Sender; var CanClose: Boolean); begin CanClose := false; end;\n"
    u"procedure CloseVal(Sender; CanClose: Boolean); begin CanClose := false; end;\n"
    u"procedure Down(Sender; Button, Shift, X, Y);\n"
    u"begin log := log + 'down ' + VarToStr(Button) + ' ' + VarToStr(Shift) + ' ' +\n"
    u"  VarToStr(X) + ',' + VarToStr(Y) + ' ' + VarToStr(VarType(Button)) + ' ' +\n"
    u"  VarToStr(VarType(Shift)) + ';'; end;\n"
    u"procedure Move; begin log := log + 'move;'; end;\n"
    u"procedure Wheel(Sender; Shift, Delta, X, Y; var Handled: Boolean);\n"
    u"begin log := log + 'wheel ' + VarToStr(Delta + X + Y) + ';'; Handled := Delta > 0; end;\n";

// The host is declared before the parser, so it is destroyed after it and the pointer given to
// SetObj stays valid for the parser's whole life.
struct Fixture {
  evt::TEventHost host;
  std::unique_ptr<THtScriptParser> p;
  // Runs the program at once, so an assignment that the script engine refuses leaves as an
  // exception from this constructor.
  explicit Fixture(const String& assignments) {
    p = std::make_unique<THtScriptParser>(String(kHandlers) + assignments);
    // The handlers call VarToStr and VarType, so both are registered before Run. The codes 258 and
    // 3 are String and Integer, matching what the callbacks store in r; each reads its one
    // argument at s[top].
    p->RegisterMagic(u"VarToStr", 1, 258,
                     [](THtScriptParser*, TScriptStack& s, int32_t top, int32_t, Variant& r) {
                       r = Variant(VarToStr(s[size_t(top)]->Value()));
                     });
    p->RegisterMagic(u"VarType", 1, 3,
                     [](THtScriptParser*, TScriptStack& s, int32_t top, int32_t, Variant& r) {
                       r = Variant(int32_t(s[size_t(top)]->Value().VarType()));
                     });
    p->SetObj(u"host", &host);
    p->Run();
  }
  // The sender in the form that the events take, so that Sender.Touch in the script reaches this
  // host.
  ReflectObject Self() { return Reflect::ObjectOf(&host); }
  std::string Log() { return StringToUtf8(VarToStr(p->GetVar(u"log"))); }
};

TEST(ScriptEvents, AdaptersPassTheEventsArguments) {
  struct Case {
    const char* name;
    const char16_t* assign;
    // Fires the event and returns a text for comparison, because each case watches something else:
    // the log, the counter or a flag.
    std::function<std::string(Fixture&)> fire;
    const char* expected;
  };
  const Case cases[] = {
      {"click handler gets the object and calls its methods", u"host.OnClick := @Click;",
       [](Fixture& f) {
         f.host.OnClick(f.Self());
         f.host.OnClick(f.Self());
         // Two clicks give two log entries and Touched = 2, so the handler stays installed after
         // its first call.
         return f.Log() + " touched " + std::to_string(f.host.Touched);
       },
       "click;click; touched 2"},
      {"var CanClose set false stays false", u"host.OnCloseQuery := @CloseVar;",
       [](Fixture& f) {
         // Starts as true, so false afterwards can only come from the handler writing through its
         // var parameter.
         bool canClose = true;
         f.host.OnCloseQuery(f.Self(), canClose);
         return std::string(canClose ? "open" : "kept open");
       },
       "kept open"},
      {"CanClose without var comes back unchanged", u"host.OnCloseQuery := @CloseVal;",
       [](Fixture& f) {
         // CloseVal also assigns false, but to its own copy.
         bool canClose = true;
         f.host.OnCloseQuery(f.Self(), canClose);
         return std::string(canClose ? "closes" : "kept open");
       },
       "closes"},
      {"right button passes 1 as a Byte, the shift bits as a Word", u"host.OnMouseDown := @Down;",
       [](Fixture& f) {
         // The set becomes a bit mask by position: ssShift is 1, ssCtrl is 4 and ssHorizontal is
         // 1024, together 1029.
         TShiftState shift{TShiftStateItem::ssShift, TShiftStateItem::ssCtrl,
                           TShiftStateItem::ssHorizontal};
         f.host.OnMouseDown(f.Self(), TMouseButton::mbRight, shift, 12, -3);
         // An empty set must arrive as a Word with the value 0 and not as an empty variant, so the
         // types logged are again 17 and 18.
         f.host.OnMouseDown(f.Self(), TMouseButton::mbMiddle, {}, 0, 0);
         return f.Log();
       },
       "down 1 1029 12,-3 17 18;down 2 0 0,0 17 18;"},
      {"a handler without parameters serves mouse-move", u"host.OnMouseMove := @Move;",
       [](Fixture& f) {
         f.host.OnMouseMove(f.Self(), TShiftState{TShiftStateItem::ssLeft}, 5, 6);
         return f.Log();
       },
       "move;"},
      {"nil clears",
       u"host.OnClick := @Click; host.OnClick := nil; host.OnMouseMove := @Move;"
       u"host.OnMouseMove := 0; host.OnCloseQuery := @CloseVar;"
       u"host.OnCloseQuery := Null;",
       [](Fixture& f) {
         // Three events, each first given a handler and then cleared with another value: nil, 0
         // and Null.
         return std::string(
             f.host.OnClick || f.host.OnMouseMove || f.host.OnCloseQuery ? "installed" : "cleared");
       },
       "cleared"},
      {"a value that is no function changes nothing",
       u"host.OnClick := @Click; host.OnClick := 'x';",
       [](Fixture& f) {
         // The string is ignored without an error and the earlier handler stays, hence one
         // "click;".
         f.host.OnClick(f.Self());
         return f.Log();
       },
       "click;"},
  };
  for (const Case& c : cases) {
    // A new host and parser for each case, so logs and counters start empty.
    Fixture f(c.assign);
    EXPECT_EQ(c.fire(f), c.expected) << c.name;
  }
}

TEST(ScriptEvents, TheWheelHandlerIsBoundDirectlyAndHandledComesBack) {
  Fixture f(u"");
  // Bound from C++, since a script assignment to this event type is refused.
  f.host.OnMouseWheel = f.p->FindFunction(u"Wheel")->AsMouseWheel();
  bool handled = false;
  // The log adds up the arguments to show that all three arrive: 120 + 3 + 4 = 127.
  f.host.OnMouseWheel(f.Self(), {}, 120, TPoint{3, 4}, handled);
  EXPECT_TRUE(handled);
  // handled is still true from the first call, so false shows that the handler's result is written
  // back each time.
  f.host.OnMouseWheel(f.Self(), {}, -120, TPoint{0, 0}, handled);
  EXPECT_FALSE(handled);
  EXPECT_EQ(f.Log(), "wheel 127;wheel -120;");
}

TEST(ScriptEvents, AFunctionOnAnotherEventTypeIsRefused) {
  for (const char16_t* target : {u"host.OnOther := @Click;", u"host.OnMouseWheel := @Wheel;"}) {
    try {
      Fixture f(target);
      // Reached only if the constructor didn't throw.
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      const std::string m = StringToUtf8(e.Message());
      EXPECT_EQ(m.rfind("Event type ", 0), 0u) << m;
      EXPECT_NE(m.find(" is not supported"), std::string::npos) << m;
    }
  }
  try {
    Fixture f(u"host.OnMouseWheel := @Wheel;");
  } catch (const Exception& e) {
    // The first 44 characters are exactly the expected sentence; anything that follows it is left
    // open. The loop above already requires this assignment to throw.
    EXPECT_EQ(StringToUtf8(e.Message()).substr(0, 44),
              "Event type TMouseWheelEvent is not supported");
  }
}

TEST(ScriptEvents, HandlerErrorsReachTheHost) {
  evt::TEventHost host;
  THtScriptParser p(
      u"procedure Bad(Sender); begin raise Exception.Create('boom'); end;\n"
      u"host.OnClick := @Bad;");
  p.SetObj(u"host", &host);
  // Installing Bad raises nothing; the exception comes out of the C++ call that fires the event.
  p.Run();
  EXPECT_THROW(host.OnClick(Reflect::ObjectOf(&host)), Exception);
}

TEST(ScriptEvents, FiringAfterTheProgramIsFreedDoesNothing) {
  evt::TEventHost host;
  {
    Fixture f(
        u"host.OnClick := @Click; host.OnCloseQuery := @CloseVar;"
        u"host.OnMouseMove := @Move;");
    f.host.OnMouseWheel = f.p->FindFunction(u"Wheel")->AsMouseWheel();
    // Copies of the handlers go to the outer host and outlive f, which takes its parser with it at
    // the closing brace.
    host.OnClick = f.host.OnClick;
    host.OnCloseQuery = f.host.OnCloseQuery;
    host.OnMouseMove = f.host.OnMouseMove;
    host.OnMouseWheel = f.host.OnMouseWheel;
  }
  host.OnClick(Reflect::ObjectOf(&host));
  // Each flag starts at the opposite of what a live handler would leave: CloseVar would set
  // canClose to false, and a delta of 5 would set handled to true.
  bool canClose = true, handled = false;
  host.OnCloseQuery(Reflect::ObjectOf(&host), canClose);
  host.OnMouseMove(Reflect::ObjectOf(&host), {}, 1, 1);
  host.OnMouseWheel(Reflect::ObjectOf(&host), {}, 5, TPoint{}, handled);
  EXPECT_EQ(host.Touched, 0);
  EXPECT_TRUE(canClose);
  EXPECT_FALSE(handled);
}

TEST(ScriptEvents, EventTypesKeepTheirNames) {
  // The refusal message quotes such a type name, as the wheel test above shows.
  EXPECT_EQ(Reflect::TypeOf<TNotifyEvent>()->Name, u"TNotifyEvent");
  EXPECT_EQ(Reflect::TypeOf<TCloseQueryEvent>()->Name, u"TCloseQueryEvent");
  EXPECT_EQ(Reflect::TypeOf<TMouseEvent>()->Name, u"TMouseEvent");
  EXPECT_EQ(Reflect::TypeOf<TMouseMoveEvent>()->Name, u"TMouseMoveEvent");
  EXPECT_EQ(Reflect::TypeOf<TMouseWheelEvent>()->Name, u"TMouseWheelEvent");
  EXPECT_EQ(Reflect::TypeOf<TShiftState>()->Name, u"TShiftState");
  // A function type without a name of its own is described by its signature.
  EXPECT_EQ(Reflect::TypeOf<std::function<void(int32_t)>>()->Name, u"procedure(Integer) of object");
}

}  // namespace
}  // namespace ht
