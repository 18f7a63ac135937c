#include "core/system/font_answer_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/io/files.h"

namespace ht {

namespace {

constexpr std::string_view kHeader = "quorvine font answers 1\n";
// A file larger than this is not one we wrote.
constexpr size_t kMaxFileBytes = size_t(4) << 20;
// Folders beneath a watched one: deeper or more are not followed (fontconfig's trees are a
// few levels and a few dozen folders).
constexpr int kMaxDepth = 8;
constexpr size_t kMaxFolders = 4096;

std::string Escape(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  for (const char c : S) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// False for a lone backslash at the end or an unknown escape.
bool Unescape(std::string_view S, std::string& Out) {
  Out.clear();
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] != '\\') {
      Out += S[i];
      continue;
    }
    if (++i == S.size()) return false;
    switch (S[i]) {
      case '\\':
        Out += '\\';
        break;
      case 't':
        Out += '\t';
        break;
      case 'n':
        Out += '\n';
        break;
      case 'r':
        Out += '\r';
        break;
      default:
        return false;
    }
  }
  return true;
}

// The modification time of a path in nanoseconds, "-" for a path that does not exist.
std::string TimeOf(const char* Path, struct stat& St) {
  if (::stat(Path, &St) != 0) return "-";
  return std::to_string(int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec);
}

// "path\ttime\n" for Path and, when it is a folder, every folder beneath it, in name order.
void StampPath(const std::filesystem::path& Path, int Depth, size_t& Count, std::string& Out) {
  if (++Count > kMaxFolders) return;
  struct stat st {};
  const std::string time = TimeOf(Path.c_str(), st);
  Out += Escape(Path.string());
  Out += '\t';
  Out += time;
  Out += '\n';
  if (time == "-" || !S_ISDIR(st.st_mode) || Depth >= kMaxDepth) return;
  std::vector<std::filesystem::path> folders;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(Path, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) folders.push_back(it->path());
  std::sort(folders.begin(), folders.end());
  for (const auto& f : folders) StampPath(f, Depth + 1, Count, Out);
}

String EnvPath(const char* Name) {
  const char* v = std::getenv(Name);
  return v && *v ? Utf8ToString(v) : String();
}

}  // namespace

THtFontAnswerCache::THtFontAnswerCache(String File, std::vector<String> Watched)
    : FFile(std::move(File)), FWatched(std::move(Watched)) {
  Load();
}

std::string THtFontAnswerCache::Roots() const {
  std::string out = "roots";
  for (const String& w : FWatched) out += "\t" + Escape(StringToUtf8(w));
  out += '\n';
  // The configuration fontconfig is pointed at belongs to its answers too.
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    if (const char* v = std::getenv(name))
      out += std::string("env ") + name + "=" + Escape(v) + "\n";
  return out;
}

std::string THtFontAnswerCache::Stamp() const {
  std::string out = Roots();
  size_t count = 0;
  for (const String& w : FWatched) StampPath(FileNameToPath(w), 0, count, out);
  return out;
}

bool THtFontAnswerCache::StampHolds(std::string_view Recorded) const {
  // The same roots, then every recorded path with the time it had. A folder added beneath a
  // watched one, or removed, changes its parent's time: the recorded paths are all there are.
  const std::string roots = Roots();
  if (!Recorded.starts_with(roots)) return false;
  Recorded.remove_prefix(roots.size());
  std::string path;
  while (!Recorded.empty()) {
    const size_t nl = Recorded.find('\n');
    if (nl == std::string_view::npos) return false;
    const std::string_view line = Recorded.substr(0, nl);
    const size_t tab = line.rfind('\t');
    if (tab == std::string_view::npos || !Unescape(line.substr(0, tab), path)) return false;
    struct stat st {};
    if (TimeOf(path.c_str(), st) != line.substr(tab + 1)) return false;
    Recorded.remove_prefix(nl + 1);
  }
  return true;
}

void THtFontAnswerCache::Load() {
  FRebuilt = true;
  if (FFile.empty()) return;
  std::string bytes;
  try {
    bytes = LoadFileToRaw(FFile, kMaxFileBytes + 1);
  } catch (const std::exception&) {
    return;
  }
  if (bytes.size() > kMaxFileBytes || !bytes.starts_with(kHeader)) return;
  std::string_view rest = std::string_view(bytes).substr(kHeader.size());
  // The stamp lines, then one line "answers", then "question\tanswer" lines.
  const size_t mark = rest.find("answers\n");
  if (mark == std::string_view::npos || !StampHolds(rest.substr(0, mark))) return;
  FStamp = std::string(rest.substr(0, mark));
  rest.remove_prefix(mark + 8);
  std::unordered_map<String, String> answers;
  std::string q, a;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    if (nl == std::string_view::npos) return;  // cut short
    const std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl + 1);
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos || !Unescape(line.substr(0, tab), q) ||
        !Unescape(line.substr(tab + 1), a))
      return;
    answers[Utf8ToString(q)] = Utf8ToString(a);
  }
  FAnswers = std::move(answers);
  FRebuilt = false;
}

void THtFontAnswerCache::Save() {
  if (FFile.empty()) return;
  if (FStamp.empty()) FStamp = Stamp();
  std::string out(kHeader);
  out += FStamp;
  out += "answers\n";
  for (const auto& [q, a] : FAnswers) {
    out += Escape(StringToUtf8(q));
    out += '\t';
    out += Escape(StringToUtf8(a));
    out += '\n';
  }
  try {
    std::error_code ec;
    std::filesystem::create_directories(FileNameToPath(FFile).parent_path(), ec);
    SaveBytesAtomically(FFile, out);
  } catch (const std::exception&) {
    // A cache that cannot be written only costs the next process the lookups.
  }
}

String THtFontAnswerCache::Answer(const String& Question, const std::function<String()>& Ask) {
  std::lock_guard<std::mutex> lock(FLock);
  if (auto it = FAnswers.find(Question); it != FAnswers.end()) return it->second;
  ++FAsked;
  String answer = Ask();
  FAnswers[Question] = answer;
  Save();
  return answer;
}

std::vector<String> THtFontAnswerCache::FontconfigPaths() {
  std::vector<String> paths = {u"/etc/fonts/fonts.conf", u"/etc/fonts/conf.d", u"/usr/share/fonts",
                               u"/usr/local/share/fonts"};
  String config = EnvPath("XDG_CONFIG_HOME");
  String data = EnvPath("XDG_DATA_HOME");
  const String home = EnvPath("HOME");
  if (config.empty() && !home.empty()) config = home + u"/.config";
  if (data.empty() && !home.empty()) data = home + u"/.local/share";
  if (!config.empty()) {
    paths.push_back(config + u"/fontconfig");
  }
  if (!data.empty()) paths.push_back(data + u"/fonts");
  if (!home.empty()) paths.push_back(home + u"/.fonts");
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"})
    if (String p = EnvPath(name); !p.empty()) paths.push_back(p);
  return paths;
}

String THtFontAnswerCache::DefaultFile() {
  String cache = EnvPath("XDG_CACHE_HOME");
  if (cache.empty()) {
    const String home = EnvPath("HOME");
    if (home.empty()) return String();
    cache = home + u"/.cache";
  }
  return cache + u"/quorvine/font-answers";
}

}  // namespace ht
