// The window's dialogs, through one replaceable service: message boxes by
// default, a recorder that answers in tests. The message boxes show their text
// as plain text, never as rich text, and cut it at kDialogTextMax characters:
// an error may carry a server's answer.
#pragma once

#include <cstddef>
#include <memory>

#include "core/base/string.h"

class QWidget;

namespace app {

using ht::String;
using ht::StringView;

class TDialogService {
 public:
  virtual ~TDialogService() = default;
  // A plain message (validation: "Укажите имя").
  virtual void ShowMessage(QWidget* Parent, StringView Text) = 0;
  // An error with the button OK.
  virtual void ShowError(QWidget* Parent, StringView Text) = 0;
  // A question with OK and Cancel; true for OK.
  virtual bool Confirm(QWidget* Parent, StringView Text) = 0;
};

// The most characters a message box shows; DialogText cuts a longer text there
// and ends it with "…".
inline constexpr size_t kDialogTextMax = 1000;
String DialogText(StringView Text);

// The service in use (message boxes until replaced).
TDialogService& Dialogs();
// Replaces the service (null: message boxes again); returns the old one.
std::unique_ptr<TDialogService> SetDialogs(std::unique_ptr<TDialogService> Service);

}  // namespace app
