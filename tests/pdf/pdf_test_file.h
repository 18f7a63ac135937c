// Small PDF files for the tests: numbered objects, a classic cross-reference
// table with entries ending Eol, and a trailer holding Extra.
#pragma once

#include <cstdio>
#include <map>
#include <string>

namespace pdftest {

struct Built {
  std::string Bytes;
  std::map<int, size_t> Offsets;  // where each object starts
  size_t XRef = 0;
};

inline Built Build(const std::map<int, std::string>& Objects, const std::string& Extra = "/Root 1 0 R",
                   const std::string& Eol = " \n", const std::string& Head = "%PDF-1.4\n") {
  Built b;
  b.Bytes = Head;
  for (auto& [n, body] : Objects) {
    b.Offsets[n] = b.Bytes.size();
    b.Bytes += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  }
  b.XRef = b.Bytes.size();
  const size_t start = Head.find("%PDF-");
  const int size = Objects.empty() ? 1 : Objects.rbegin()->first + 1;
  b.Bytes += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f" + Eol;
  for (int n = 1; n < size; ++n) {
    char line[32];
    auto it = b.Offsets.find(n);
    if (it == b.Offsets.end()) {
      std::snprintf(line, sizeof line, "%010d 00000 f", 0);
    } else {
      std::snprintf(line, sizeof line, "%010zu 00000 n", it->second - start);
    }
    b.Bytes += line + Eol;
  }
  b.Bytes += "trailer\n<</Size " + std::to_string(size) + " " + Extra + ">>\nstartxref\n" + std::to_string(b.XRef - start) +
             "\n%%EOF\n";
  return b;
}

// A stream object's text: the dictionary entries, Length and the data.
inline std::string Stream(const std::string& Entries, const std::string& Data) {
  return "<<" + Entries + " /Length " + std::to_string(Data.size()) + ">>\nstream\n" + Data + "\nendstream";
}

}  // namespace pdftest
