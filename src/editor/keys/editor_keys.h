// The key table of the editors: a Qt key event read as a virtual key code
// (Backspace 8, Tab 9, Enter 13, the arrows 37 to 40, Delete 46, the letters
// 65 to 90, minus 189, period 190, ...) and its modifiers as the shift-state
// bits. Shortcuts match the key's Latin letter (the scan code's letter on the
// US layout when the layout gives another script).
#pragma once

#include <Qt>
#include <cstdint>

class QKeyEvent;

namespace ht {

// Virtual key codes the key table gives.
enum : int32_t {
  vkBack = 8,
  vkTab = 9,
  vkReturn = 13,
  vkShift = 16,
  vkControl = 17,
  vkMenu = 18,
  vkEscape = 27,
  vkSpace = 32,
  vkPrior = 33,
  vkNext = 34,
  vkEnd = 35,
  vkHome = 36,
  vkLeft = 37,
  vkUp = 38,
  vkRight = 39,
  vkDown = 40,
  vkInsert = 45,
  vkDelete = 46,
  vk0 = 48,
  vkA = 65,
  vkNumpad0 = 96,
  vkMultiply = 106,
  vkAdd = 107,
  vkSubtract = 109,
  vkDecimal = 110,
  vkDivide = 111,
  vkF1 = 112,
  vkEquals = 187,
  vkComma = 188,
  vkMinus = 189,
  vkPeriod = 190,
};

// The virtual key code of the event's key; 0 for a key the table does not know.
int32_t VirtualKey(const QKeyEvent& E);
// The modifiers as ssShift, ssAlt and ssCtrl bits.
uint32_t ShiftStateOf(Qt::KeyboardModifiers M);

}  // namespace ht
