// Pages past their budget of operators or output keep what they drew: the PDF
// commands collect those errors while the rest of the file converts, write what they
// have, then name each such page and its limit on stderr and exit with
// kIncompleteOutput.
#pragma once

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "pdf/content/pdf_output.h"
#include "pdf/syntax/pdf_document.h"

namespace htcli {

// The exit status of a command whose output lacks the part of a page past its budget.
constexpr int kIncompleteOutput = 3;

class TPDFPageFaults {
 public:
  // Watches Doc's pages: a page past its budget is kept as drawn and noted here; any
  // other object error goes on as before.
  void Watch(ht::TPDFDocument& Doc) {
    Doc.OnObjectError = [this](ht::TPDFDocument*, const std::exception& E) {
      if (!dynamic_cast<const ht::EPDFPageBudget*>(&E)) return false;
      Messages.push_back(E.what());
      return true;
    };
  }
  // After the output: the pages past their budget on stderr, and the exit status.
  int Report(const char* Command) const {
    for (const std::string& m : Messages)
      std::fprintf(stderr, "htcli %s: %s; the page keeps what it drew before\n", Command,
                   m.c_str());
    return Messages.empty() ? 0 : kIncompleteOutput;
  }

  std::vector<std::string> Messages;
};

}  // namespace htcli
