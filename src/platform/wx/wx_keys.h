// Keys and modifiers of wxWidgets in the engine's terms: the one table from wx
// key codes to the engine's virtual-key numbers (hosted widgets and the document
// view share it), and the shift state of a mouse or key event.
#pragma once

#include <cstdint>

class wxKeyboardState;
class wxMouseState;

namespace ht {

// The virtual-key number of a wx key code (WXK_ESCAPE 27, WXK_LEFT 37, 'A' 65,
// WXK_F1 112, ...); 0 for a key without one.
int32_t WxKeyToVirtualKey(int KeyCode);
// The engine's shift state (ssShift, ssAlt, ssCtrl) of the modifiers held.
uint32_t WxModifierState(const wxKeyboardState& State);
// The modifiers and the buttons held (ssLeft, ssRight, ssMiddle).
uint32_t WxMouseShiftState(const wxMouseState& State);

}  // namespace ht
