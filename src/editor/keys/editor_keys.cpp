// The key table of the editors (editor_keys.h): a Qt key event read as a virtual key
// code, a key of another script by its letter on the US layout, and the shift state.
#include "editor/keys/editor_keys.h"

#include <QKeyEvent>
#include <QtGlobal>

#include "layout/document/element_events.h"

namespace ht {

namespace {

// X11 key codes (evdev) of the letter keys, by the US layout's letter.
constexpr struct {
  uint8_t Code;
  char Letter;
} kLetterCodes[] = {
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'},
    {31, 'I'}, {32, 'O'}, {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'},
    {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'}, {46, 'L'}, {52, 'Z'}, {53, 'X'},
    {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
};

}  // namespace

int32_t VirtualKey(const QKeyEvent& E) {
  const int k = E.key();
  const bool keypad = E.modifiers().testFlag(Qt::KeypadModifier);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return vkA + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return (keypad ? vkNumpad0 : vk0) + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return vkF1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace:
      return vkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vkReturn;
    case Qt::Key_Shift:
      return vkShift;
    case Qt::Key_Control:
      return vkControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return vkMenu;
    case Qt::Key_Escape:
      return vkEscape;
    case Qt::Key_Space:
      return vkSpace;
    case Qt::Key_PageUp:
      return vkPrior;
    case Qt::Key_PageDown:
      return vkNext;
    case Qt::Key_End:
      return vkEnd;
    case Qt::Key_Home:
      return vkHome;
    case Qt::Key_Left:
      return vkLeft;
    case Qt::Key_Up:
      return vkUp;
    case Qt::Key_Right:
      return vkRight;
    case Qt::Key_Down:
      return vkDown;
    case Qt::Key_Insert:
      return vkInsert;
    case Qt::Key_Delete:
      return vkDelete;
    case Qt::Key_Asterisk:
      return keypad ? vkMultiply : 0;
    case Qt::Key_Plus:
      return keypad ? vkAdd : vkEquals;
    case Qt::Key_Minus:
      return keypad ? vkSubtract : vkMinus;
    case Qt::Key_Underscore:
      return vkMinus;
    case Qt::Key_Equal:
      return vkEquals;
    case Qt::Key_Comma:
    case Qt::Key_Less:
      return vkComma;
    case Qt::Key_Period:
      return keypad ? vkDecimal : vkPeriod;
    case Qt::Key_Greater:
      return vkPeriod;
    case Qt::Key_Slash:
      return keypad ? vkDivide : 0;
    default:
      break;
  }
  // A letter of another script: the letter its key has on the US layout.
  const quint32 sc = E.nativeScanCode();
  for (const auto& l : kLetterCodes)
    if (l.Code == sc) return vkA + (l.Letter - 'A');
  if (sc >= 10 && sc <= 19) return sc == 19 ? vk0 : vk0 + int32_t(sc - 9);
  return 0;
}

uint32_t ShiftStateOf(Qt::KeyboardModifiers M) {
  uint32_t s = 0;
  if (M & Qt::ShiftModifier) s |= ssShift;
  if (M & Qt::AltModifier) s |= ssAlt;
  if (M & Qt::ControlModifier) s |= ssCtrl;
  return s;
}

}  // namespace ht
