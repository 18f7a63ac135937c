// Exceptions of the library: a UTF-16 message, UTF-8 what().
//
// Each subsystem declares its own exception classes with their given names
// (HT_DECLARE_EXCEPTION) next to the code that raises them.
#pragma once

#include <exception>
#include <string>

#include "core/base/string.h"

namespace ht {

class Exception : public std::exception {
 public:
  explicit Exception(String message) : message_(std::move(message)), what_(StringToUtf8(message_)) {}
  explicit Exception(std::string_view utf8) : Exception(Utf8ToString(utf8)) {}
  explicit Exception(const char* utf8) : Exception(std::string_view(utf8)) {}

  const String& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  String message_;
  std::string what_;
};

#define HT_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {             \
   public:                               \
    using Base::Base;                    \
  }

// Conversion failures (bad numbers, dates, enumeration names).
HT_DECLARE_EXCEPTION(EConvertError, Exception);
// List and index failures.
HT_DECLARE_EXCEPTION(EListError, Exception);
// Arithmetic and range failures.
HT_DECLARE_EXCEPTION(ERangeError, Exception);
// File and stream failures.
HT_DECLARE_EXCEPTION(EInOutError, Exception);
HT_DECLARE_EXCEPTION(EStreamError, Exception);
HT_DECLARE_EXCEPTION(EFOpenError, EStreamError);
// Character-set conversion failures.
HT_DECLARE_EXCEPTION(EEncodingError, Exception);
// An operation the object cannot do in its present state.
HT_DECLARE_EXCEPTION(EInvalidOperation, Exception);
HT_DECLARE_EXCEPTION(EArgumentException, Exception);

}  // namespace ht
