// PDF files made by TeX at bench time: running text of words drawn from a fixed list by a
// fixed sequence (the same document each run), typeset by pdflatex (Type 1 fonts) or
// XeLaTeX (CID-keyed CFF fonts). TeX keeps its caches under HOME, here the run's folder.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "process_timing.h"

namespace htbench {

// Words of running text, one call a word: an emphasised word now and then, a full stop
// every thirteen words.
class TeXWords {
 public:
  // The W-th word of a paragraph (from 0).
  std::string Next(int W) {
    static const char* const words[] = {
        "warehouse", "parcel", "seller", "order", "delivery", "stock", "price", "label",
        "barcode", "return", "customer", "market", "supply", "invoice", "box", "pallet",
        "quarter", "report", "review", "shipment", "the", "a", "of", "and", "to", "in",
        "with", "for", "each", "every", "from", "office", "affine", "fluffy", "effect"};
    const size_t count = sizeof words / sizeof words[0];
    seed_ = seed_ * 1103515245u + 12345u;
    const char* word = words[(seed_ >> 16) % count];
    if (W % 37 == 36) return std::string("\\emph{") + word + "} ";
    return std::string(word) + (W % 13 == 12 ? ". " : " ");
  }

 private:
  uint32_t seed_ = 12345;
};

// Source (a whole .tex file) typeset by Engine ("pdflatex" or "xelatex") in the run's
// folder as Name.pdf; its path, or empty when the engine is missing or fails.
inline std::string RunTeX(const std::string& Engine, const std::string& Name,
                          const std::string& Source) {
  const std::string dir = RunFolder();
  if (dir.empty() || std::system(("command -v " + Engine + " >/dev/null 2>&1").c_str()) != 0)
    return std::string();
  std::ofstream(dir + "/" + Name + ".tex", std::ios::binary) << Source;
  const std::string command = "cd '" + dir + "' && HOME='" + dir + "' TEXMFVAR='" + dir +
                              "/texmf-var' " + Engine +
                              " -interaction=nonstopmode -halt-on-error '" + Name +
                              ".tex' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::string();
  return dir + "/" + Name + ".pdf";
}

}  // namespace htbench
