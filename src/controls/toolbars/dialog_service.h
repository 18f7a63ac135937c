// THtDialogService: the modal questions the editor and its toolbars ask the
// user (another colour, a line of text, a file to open).
//
// The program's service shows Qt's dialogs (QColorDialog, QInputDialog,
// QFileDialog); tests install one that answers from a script, so that nothing
// in a test waits in a modal loop. One process-wide slot, GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string.h"

class QDialog;

namespace ht {

class THtDialogService {
 public:
  virtual ~THtDialogService() = default;
  // Another colour (ARGB); false when the user cancels.
  virtual bool ChooseColor(uint32_t& Color) = 0;
  // One line of text under a caption and a prompt (Value holds the initial
  // text); false when the user cancels.
  virtual bool InputQuery(StringView Caption, StringView Prompt, String& Value) = 0;
  // A file to open; false when the user cancels.
  virtual bool OpenFile(StringView Caption, StringView Filter, String& FileName) = 0;
  // Runs one of the program's own dialogs modally; answers its result code
  // (QDialog::Accepted or Rejected). The program's service runs Dialog.exec().
  virtual int ExecDialog(QDialog& Dialog);
  // Several lines of text under one caption, one prompt each (Values holds the
  // initial texts, as many as Prompts); false when the user cancels. The base
  // asks line by line through InputQuery; the program's service shows one form.
  virtual bool InputQueryLines(StringView Caption, const std::vector<String>& Prompts,
                               std::vector<String>& Values);
};

// The service in use: the Qt dialogs unless another one was installed.
THtDialogService& DialogService();
// Installs a service (null: the Qt dialogs again); answers the previous one.
std::unique_ptr<THtDialogService> SetDialogService(std::unique_ptr<THtDialogService> Service);

}  // namespace ht
