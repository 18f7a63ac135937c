#include "app/settings/app_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/base/exception.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_parser.h"
#include "core/io/files.h"
#include "core/xml_json/xml_error.h"
#include "core/xml_json/xml_node.h"

namespace app {

namespace fs = std::filesystem;
using namespace ht;

namespace {

String WithSlash(String S) {
  if (S.empty() || S.back() != u'/') S += u'/';
  return S;
}

// Closes a descriptor when it goes.
struct TFd {
  int Fd;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

// The outermost element the text leaves open (empty when every element it opens
// is closed): the reader takes a text that ends early as if it ended there, so a
// cut file would load as half a configuration. Mismatched end tags are the
// reader's own error already.
String UnclosedElement(String Text) {
  THtmlParser p(std::move(Text), true);
  p.SetCaseSensitive(true);
  std::vector<String> open;
  while (p.NextItem()) {
    if (p.TagType != THTMLTokenType::htIdent) continue;
    if (p.IsCloseTag) {
      if (!open.empty()) open.pop_back();
    } else if (!p.TagClosed) {
      open.emplace_back(p.Tag.Text());
    }
  }
  return open.empty() ? String() : open.back();
}

}  // namespace

String ChooseDataFolder(const std::vector<String>& Args, StringView EnvValue,
                        StringView DocumentsFolder) {
  for (size_t i = 0; i < Args.size(); ++i) {
    const String& a = Args[i];
    if (a == u"--data-dir" && i + 1 < Args.size() && !Args[i + 1].empty())
      return WithSlash(Args[i + 1]);
    static constexpr StringView kPrefix = u"--data-dir=";
    if (a.size() > kPrefix.size() && StringView(a).substr(0, kPrefix.size()) == kPrefix)
      return WithSlash(a.substr(kPrefix.size()));
  }
  if (!EnvValue.empty()) return WithSlash(String(EnvValue));
  return WithSlash(String(DocumentsFolder)) + u"Quorvine/";
}

void PrepareDataFolder(StringView Root, StringView AssetDir) {
  const fs::path root = FileNameToPath(Root);
  for (const char* sub : {"templates", "images/wb", "images/ozon"})
    fs::create_directories(root / sub);
  std::error_code ec;
  const fs::path assets = FileNameToPath(AssetDir);
  if (AssetDir.empty() || !fs::is_directory(assets, ec)) return;
  for (const fs::directory_entry& e : fs::directory_iterator(assets, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const fs::path name = e.path().filename();
    const fs::path target = name == "no-image.svg" ? root / "images" / name : root / name;
    // copy_file with skip_existing never replaces a file the user has.
    fs::copy_file(e.path(), target, fs::copy_options::skip_existing, ec);
  }
}

std::unique_ptr<THtXMLNode> ReadDataFile(StringView Root, StringView Name, StringView RootTag,
                                         const std::function<void(THtXMLNode&)>& Check) {
  const std::string bytes = LoadFileToRaw(String(Root) + String(Name));
  auto c = std::make_unique<THtXMLNode>();
  c->LoadFromBytes(bytes);
  if (c->Tag() != RootTag)
    throw EHtXML(u"The root element of " + String(Name) + u" is not " + String(RootTag));
  // Only a file read to its end is the file: one cut short (an element left
  // open) is set aside like one that does not parse.
  const String open = UnclosedElement(THtXMLNode::StreamtoText(bytes, THtmlEncoding::heDefault));
  if (!open.empty())
    throw EHtXML(String(Name) + u" ends before the element " + open + u" is closed");
  if (Check) Check(*c);
  return c;
}

TDataFileLoad LoadDataFile(StringView Root, StringView Name, StringView RootTag, StringView Now,
                           const std::function<void(THtXMLNode&)>& Check) {
  TDataFileLoad r;
  const String file = String(Root) + String(Name);
  const String empty = u"<" + String(RootTag) + u"/>";
  std::error_code ec;
  if (!fs::exists(FileNameToPath(file), ec)) {
    r.Node = THtXMLNode::Create(empty);
    return r;
  }
  try {
    r.Node = ReadDataFile(Root, Name, RootTag, Check);
    r.Existed = true;
    return r;
  } catch (const EHtmlParserException& e) {
    r.Error = e.Message();
  } catch (const EHtXML& e) {
    r.Error = e.Message();
  }
  // Kept beside the new file under a name no later start takes again.
  String bad = file + u".bad-" + String(Now);
  for (int i = 2; fs::exists(FileNameToPath(bad), ec); ++i)
    bad = file + u".bad-" + String(Now) + u"-" + IntToStr(i);
  fs::rename(FileNameToPath(file), FileNameToPath(bad));
  r.BadFile = bad;
  r.Node = THtXMLNode::Create(empty);
  return r;
}

void WriteDataFile(const THtXMLNode& Node, StringView Root, StringView Name) {
  const String file = String(Root) + String(Name);
  std::error_code ec;
  if (fs::exists(FileNameToPath(file), ec)) {
    Node.SaveToFileUTF8(file);  // the atomic save keeps the file's mode
    return;
  }
  // A new file is written under a name of its own, made owner-only first (the
  // atomic save keeps that mode, so what it holds is never readable by others,
  // not even briefly), and renamed into place once complete: a program stopped
  // before then leaves no empty file under the real name for the next start to
  // reject. A part left by a killed program is taken over by the next save.
  const String part = String(Root) + u"." + String(Name) + u".new";
  const int fd = ::open(FileNameToPath(part).c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    Node.SaveToFileUTF8(file);  // raises the save's own error where the folder refuses
    return;
  }
  const bool owned = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  ::close(fd);
  if (!owned) throw EFCreateError(u"Cannot make " + part + u" owner-only");
  Node.SaveToFileUTF8(part);
  fs::rename(FileNameToPath(part), FileNameToPath(file), ec);
  if (ec) {
    fs::remove(FileNameToPath(part), ec);
    throw EFCreateError(u"Cannot create " + file);
  }
}

TConfigLoad LoadConfig(StringView Root, StringView Now) {
  TDataFileLoad l = LoadDataFile(Root, u"config.xml", u"config", Now);
  TConfigLoad r;
  r.Config = std::move(l.Node);
  r.Existed = l.Existed;
  r.Error = std::move(l.Error);
  r.BadFile = std::move(l.BadFile);
  return r;
}

void WriteConfig(const THtXMLNode& Config, StringView Root) {
  // It may hold API keys: owner-only.
  WriteDataFile(Config, Root, u"config.xml");
}

String ChooseMarketplace(THtXMLNode& Config) {
  if (Config.GetCreateNode(u"wb")->Count() > 0) return u"wb";
  return Config.GetCreateNode(u"ozon")->Count() > 0 ? u"ozon" : u"wb";
}

const std::array<const char16_t*, 9> kPalletAttrs = {u"palletx", u"pallety", u"palletz",
                                                     u"boxx",    u"boxy",    u"boxz",
                                                     u"box2x",   u"box2y",   u"box2z"};

void ReadPallet(THtXMLNode& Config, std::array<double, 9>& Values) {
  THtXMLNode* p = Config.GetCreateNode(u"pallet");
  for (size_t i = 0; i < kPalletAttrs.size(); ++i) {
    int32_t v = 0;
    if (TryStrToInt(p->GetAttribute(kPalletAttrs[i]), v))
      Values[i] = v;
    else
      Values[i] = double(RoundHalfEven(Values[i]));
  }
}

void WritePallet(THtXMLNode& Config, const std::array<double, 9>& Values) {
  THtXMLNode* p = Config.GetCreateNode(u"pallet");
  for (size_t i = 0; i < kPalletAttrs.size(); ++i)
    p->SetAttr(kPalletAttrs[i], IntToStr(RoundHalfEven(Values[i])));
}

std::vector<String> ListTemplates(StringView Folder) {
  std::vector<String> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(FileNameToPath(Folder), ec)) {
    const String name = Utf8ToString(e.path().filename().string());
    if (name.size() <= 4 || AsciiLower(StringView(name).substr(name.size() - 4)) != u".xml")
      continue;
    if (e.is_directory(ec)) continue;
    names.push_back(name.substr(0, name.size() - 4));
  }
  std::sort(names.begin(), names.end());
  return names;
}

String TemplateFile(StringView Folder, StringView Name) {
  String folder(Folder);
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  const String exact = folder + String(Name) + u".xml";
  std::error_code ec;
  if (fs::exists(FileNameToPath(exact), ec)) return exact;
  for (const fs::directory_entry& e : fs::directory_iterator(FileNameToPath(Folder), ec)) {
    const String name = Utf8ToString(e.path().filename().string());
    if (name.size() == Name.size() + 4 && StringView(name).substr(0, Name.size()) == Name &&
        AsciiLower(StringView(name).substr(Name.size())) == u".xml")
      return folder + name;
  }
  return exact;
}

std::string LoadPicture(StringView Root, StringView Url) {
  constexpr size_t kMaxPicture = 64u << 20;
  const String root(Root);
  TFd dir{::open(FileNameToPath(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.Fd >= 0 && !Url.empty()) {
    const String rel = ReplaceStr(Url, u"\\", u"/");
    TFd f{OpenBeneath(dir.Fd, FileNameToPath(rel), O_RDONLY)};
    struct stat st {};
    if (f.Fd >= 0 && ::fstat(f.Fd, &st) == 0 && S_ISREG(st.st_mode))
      return LoadFileFromFd(f.Fd, rel, kMaxPicture);
  }
  return LoadFileToRaw(root + u"images/no-image.svg", kMaxPicture);
}

bool LinkAllowed(StringView Url) {
  const String u = AsciiLower(Trim(Url));
  for (StringView scheme : {StringView(u"http://"), StringView(u"https://"), StringView(u"mailto:")})
    if (u.size() > scheme.size() && StringView(u).substr(0, scheme.size()) == scheme) return true;
  return false;
}

int32_t LabelOrientation(StringView Value) {
  int32_t v = 0;
  return TryStrToInt(Value, v) && v == 1 ? 1 : 0;
}

}  // namespace app
