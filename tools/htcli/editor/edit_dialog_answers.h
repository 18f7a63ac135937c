// The dialogs of "htcli edit" answered from the command line: the --answer
// texts are taken in order by the questions the operations ask.
#pragma once

#include "core/base/string.h"

class QDialog;

namespace htcli {

// Fills a dialog of the program from an answer: "NAME=VALUE" pairs separated
// by ";", NAME a control's objectName. A line edit takes VALUE as its text, a
// check box or radio button is checked by "1" and unchecked by "0", a spin box
// takes the number and a combo box the entry of that index. An unknown name or
// an unreadable value raises.
void AnswerDialog(QDialog& Dialog, ht::StringView Answer);

}  // namespace htcli
