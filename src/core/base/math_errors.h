// Arithmetic failures with their classic messages.
//
// Floating-point family (EMathError): invalid operation, division by zero,
// overflow. Integer family (EIntError): division by zero, overflow.
#pragma once

#include "core/base/exception.h"

namespace ht {

HT_DECLARE_EXCEPTION(EMathError, Exception);
// "Invalid floating point operation"
HT_DECLARE_EXCEPTION(EInvalidOp, EMathError);
// "Floating point division by zero"
HT_DECLARE_EXCEPTION(EZeroDivide, EMathError);
// "Floating point overflow"
HT_DECLARE_EXCEPTION(EOverflow, EMathError);

HT_DECLARE_EXCEPTION(EIntError, Exception);
// "Division by zero"
HT_DECLARE_EXCEPTION(EDivByZero, EIntError);
// "Integer overflow"
HT_DECLARE_EXCEPTION(EIntOverflow, EIntError);

[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseOverflow();
[[noreturn]] void RaiseDivByZero();
[[noreturn]] void RaiseIntOverflow();

}  // namespace ht
