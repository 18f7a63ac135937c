// The font manager's answers kept in a file between processes, so that a short command that
// looks up the same few families as the last one neither opens fontconfig nor reads its
// configuration and caches (a fifth of a one-label print).
//
// The file is valid while every watched path keeps the modification time recorded in it: the
// font folders and each folder beneath them (a font added anywhere changes its folder's time),
// fontconfig's configuration files and folders, and the values of FONTCONFIG_FILE and
// FONTCONFIG_PATH. A file that is missing, stale, unreadable or malformed is dropped and rebuilt
// from fresh answers; a question it lacks is asked (of fontconfig) once and the file rewritten
// with the answer added (atomically, so processes racing on it each leave a whole file).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/string.h"

namespace ht {

class THtFontAnswerCache {
 public:
  // Answers in the file File, valid while the paths Watched (folders are walked to every
  // folder beneath them) keep their times.
  THtFontAnswerCache(String File, std::vector<String> Watched);

  // The answer to Question: the file's when it holds one, else Ask()'s, which is added to it.
  // Ask must not ask this cache again (it runs under the cache's lock).
  // Questions and answers are any text.
  String Answer(const String& Question, const std::function<String()>& Ask);

  // Whether the file held no valid answers when it was read (missing, stale or malformed).
  bool Rebuilt() const { return FRebuilt; }
  // How many questions were asked of Ask.
  int32_t Asked() const { return FAsked; }

  // fontconfig's font folders (system, local and the user's) and configuration paths.
  static std::vector<String> FontconfigPaths();
  // The file in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache) under "quorvine";
  // empty when neither is known.
  static String DefaultFile();

 private:
  void Load();
  void Save();
  // The watched paths and the environment's configuration paths, as lines.
  std::string Roots() const;
  // Roots and then "path\ttime" lines for the watched paths and every folder beneath them, as
  // they are now (the time in nanoseconds, "-" for a path that does not exist).
  std::string Stamp() const;
  // Whether the paths of a recorded stamp all keep their times (no folder is walked).
  bool StampHolds(std::string_view Recorded) const;

  String FFile;
  std::vector<String> FWatched;
  std::string FStamp;  // of the file read, else made on the first save
  std::unordered_map<String, String> FAnswers;
  bool FRebuilt = false;
  int32_t FAsked = 0;
  mutable std::mutex FLock;
};

}  // namespace ht
