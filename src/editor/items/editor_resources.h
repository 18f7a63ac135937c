// The editor's program resources: the pictures of the emoji list, "X62976" to
// "X63017" of type PNG (embedded at build time from assets/emoji).
#pragma once

#include <span>

#include "core/io/program_resources.h"

namespace ht {

class THtEngineConfig;

std::span<const TProgramResource> EditorResources();
// Adds the editor's resources to Config's "_resource" image source (once per
// configuration; nothing when that source is not the program's own).
void RegisterEditorResources(THtEngineConfig& Config);

}  // namespace ht
