// The page of the hit-test and mouse benchmarks: 2,000 sections of 5 elements
// each (a float, a paragraph with inline runs, an absolute box), under the
// style sheet the benchmark gives.
#pragma once

#include <string>

inline std::string SectionsPage(const std::string& Css) {
  std::string s = "<!DOCTYPE html><html><head><style>" + Css + "</style></head><body>";
  for (int i = 0; i < 2000; ++i) {
    s += "<div class=s><div class=f></div><p>Товар " + std::to_string(i) +
         " <b>артикул</b> и <i>описание</i> в строке</p><div class=a></div></div>";
  }
  s += "</body></html>";
  return s;
}
