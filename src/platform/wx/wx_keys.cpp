#include "platform/wx/wx_keys.h"

#include <wx/defs.h>
#include <wx/kbdstate.h>
#include <wx/mousestate.h>

#include "layout/document/element_events.h"

namespace ht {

int32_t WxKeyToVirtualKey(int KeyCode) {
  if ((KeyCode >= 'A' && KeyCode <= 'Z') || (KeyCode >= '0' && KeyCode <= '9')) return KeyCode;
  if (KeyCode >= 'a' && KeyCode <= 'z') return KeyCode - 'a' + 'A';
  if (KeyCode >= WXK_F1 && KeyCode <= WXK_F24) return 112 + (KeyCode - WXK_F1);
  if (KeyCode >= WXK_NUMPAD0 && KeyCode <= WXK_NUMPAD9) return 96 + (KeyCode - WXK_NUMPAD0);
  switch (KeyCode) {
    case WXK_BACK:
      return 8;
    case WXK_TAB:
    case WXK_NUMPAD_TAB:
      return 9;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      return 13;
    case WXK_SHIFT:
      return 16;
    case WXK_CONTROL:
      return 17;
    case WXK_ALT:
      return 18;
    case WXK_PAUSE:
      return 19;
    case WXK_CAPITAL:
      return 20;
    case WXK_ESCAPE:
      return 27;
    case WXK_SPACE:
    case WXK_NUMPAD_SPACE:
      return 32;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
      return 33;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
      return 34;
    case WXK_END:
    case WXK_NUMPAD_END:
      return 35;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
      return 36;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
      return 37;
    case WXK_UP:
    case WXK_NUMPAD_UP:
      return 38;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
      return 39;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      return 40;
    case WXK_PRINT:
    case WXK_SNAPSHOT:
      return 44;
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT:
      return 45;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
      return 46;
    case WXK_HELP:
      return 47;
    case WXK_WINDOWS_LEFT:
      return 91;
    case WXK_WINDOWS_RIGHT:
      return 92;
    case WXK_WINDOWS_MENU:
      return 93;
    case WXK_NUMPAD_MULTIPLY:
    case WXK_MULTIPLY:
      return 106;
    case WXK_NUMPAD_ADD:
    case WXK_ADD:
      return 107;
    case WXK_NUMPAD_SEPARATOR:
    case WXK_SEPARATOR:
      return 108;
    case WXK_NUMPAD_SUBTRACT:
    case WXK_SUBTRACT:
      return 109;
    case WXK_NUMPAD_DECIMAL:
    case WXK_DECIMAL:
      return 110;
    case WXK_NUMPAD_DIVIDE:
    case WXK_DIVIDE:
      return 111;
    case WXK_NUMLOCK:
      return 144;
    case WXK_SCROLL:
      return 145;
    case ';':
      return 186;
    case '=':
      return 187;
    case ',':
      return 188;
    case '-':
      return 189;
    case '.':
      return 190;
    case '/':
      return 191;
    case '`':
      return 192;
    case '[':
      return 219;
    case '\\':
      return 220;
    case ']':
      return 221;
    case '\'':
      return 222;
    default:
      return 0;
  }
}

uint32_t WxModifierState(const wxKeyboardState& State) {
  uint32_t s = 0;
  if (State.ShiftDown()) s |= ssShift;
  if (State.AltDown()) s |= ssAlt;
  if (State.RawControlDown()) s |= ssCtrl;
  return s;
}

uint32_t WxMouseShiftState(const wxMouseState& State) {
  uint32_t s = WxModifierState(State);
  if (State.LeftIsDown()) s |= ssLeft;
  if (State.RightIsDown()) s |= ssRight;
  if (State.MiddleIsDown()) s |= ssMiddle;
  return s;
}

}  // namespace ht
