// The controls' start-up: run once, by the first control made (or by a program
// before it shows documents). It installs the built-in icon fonts into the
// shared font collection of the Qt canvas and their style sheet into the shared
// user-agent sheet, so that icon classes such as "fa-solid fa-circle-info" draw
// in every document.
#pragma once

namespace ht {

void InstallControlsUnit();

}  // namespace ht
