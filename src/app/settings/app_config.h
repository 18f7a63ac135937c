// The data folder and the configuration file "config.xml" of the application.
//
// The data folder holds config.xml, supply.xml while a supply is being
// assembled (supply_assembly.h), the folder "templates" (one report template
// per file), the folder "images" (photos in "wb" and "ozon", the placeholder
// "no-image.svg") and "commands.txt". The installed assets are copied in when
// missing and never overwritten.
//
// config.xml is created with the mode 0600 (it may hold API keys) and every save
// replaces it atomically, as UTF-8 after a byte-order mark. A file that does not
// parse, or parses only in part (it ends with an element still open), is renamed
// "config.xml.bad-<date-time>" so that nothing is lost, and the application
// starts from "<config/>" with the parser's message to show: only a file read
// whole is ever written back.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/string.h"

namespace ht {
class THtXMLNode;
}

namespace app {

using ht::String;
using ht::StringView;
using ht::THtXMLNode;

// The folder with a trailing "/": the --data-dir argument, else the environment
// variable QUORVINE_DATA_DIR, else Documents + "/Quorvine/" (the caller passes the
// documents folder).
String ChooseDataFolder(const std::vector<String>& Args, StringView EnvValue,
                        StringView DocumentsFolder);

// Creates Root and Root + "templates" and "images/wb", "images/ozon" (with any missing
// parents) and copies each file of AssetDir ("no-image.svg" into "images/", the rest
// into Root) that Root does not hold yet. A missing AssetDir copies nothing.
void PrepareDataFolder(StringView Root, StringView AssetDir);

// The outcome of reading an XML file of the data folder.
struct TDataFileLoad {
  std::unique_ptr<THtXMLNode> Node;  // never null
  bool Existed = false;              // the file was there (and was read)
  String Error;                      // why it could not be read
  String BadFile;                    // where the unreadable file went
};
// Reads Root + Name, a file whose root element is RootTag (written by
// WriteDataFile). Missing: an empty RootTag element, Existed false.
// Unparsable, cut short, of another root or refused by Check (which raises
// EHtXML): the file is renamed Name + ".bad-" + Now beside itself (a number
// after it when that name is taken), an empty RootTag element, Error set.
TDataFileLoad LoadDataFile(StringView Root, StringView Name, StringView RootTag, StringView Now,
                           const std::function<void(THtXMLNode&)>& Check = {});
// The same reading without the setting aside: the tree, or the reader's error
// (EFOpenError, EHtmlParserException, EHtXML).
std::unique_ptr<THtXMLNode> ReadDataFile(StringView Root, StringView Name, StringView RootTag,
                                         const std::function<void(THtXMLNode&)>& Check = {});
// Writes Node to Root + Name as UTF-8 after a byte-order mark: created with the
// mode 0600, every save an atomic replace of the whole file.
void WriteDataFile(const THtXMLNode& Node, StringView Root, StringView Name);

// The outcome of reading config.xml.
struct TConfigLoad {
  std::unique_ptr<THtXMLNode> Config;  // never null
  bool Existed = false;                // the file was there (and parsed)
  String Error;                        // the parser's message when it did not parse
  String BadFile;                      // where the unparsable file went
};
// Reads Root + "config.xml". Missing: "<config/>", Existed false. Unparsable, cut
// short or not a `config` root: the file is renamed beside itself, "<config/>",
// Error set.
TConfigLoad LoadConfig(StringView Root, StringView Now);

// Writes Config to Root + "config.xml" (mode 0600 when created, atomic replace).
void WriteConfig(const THtXMLNode& Config, StringView Root);

// The marketplace the window starts on ("wb" or "ozon"); creates the empty
// children `wb` and `ozon` when missing.
String ChooseMarketplace(THtXMLNode& Config);

// The nine pallet calculator attributes, in the order of the number boxes
// PalletX, PalletY, PalletZ, BoxX, BoxY, BoxZ, Box2X, Box2Y, Box2Z.
extern const std::array<const char16_t*, 9> kPalletAttrs;
// Each value becomes the attribute read as an integer when it is one; others keep
// theirs (rounded).
void ReadPallet(THtXMLNode& Config, std::array<double, 9>& Values);
// The attributes become the values rounded to integers (halves to even).
void WritePallet(THtXMLNode& Config, const std::array<double, 9>& Values);

// The names of the "*.xml" files (any case of the extension) directly in Folder,
// without the extension, sorted by name. A missing folder gives none.
std::vector<String> ListTemplates(StringView Folder);

// The file of the template Name in Folder: Name + ".xml", else the file whose
// extension is ".xml" in another case (as ListTemplates lists it).
String TemplateFile(StringView Folder, StringView Name);

// The bytes of the picture URL under Root: "\" reads as "/", the file is opened
// beneath Root (no "..", no absolute path, no symbolic link); anything else (or a
// file that cannot be opened) gives the placeholder Root + "images/no-image.svg".
// A missing placeholder raises EFOpenError.
std::string LoadPicture(StringView Root, StringView Url);

// Links the window opens: http, https and mailto only.
bool LinkAllowed(StringView Url);

// A label's orientation index: 1 for "1", 0 for anything else (missing and
// non-integer text included).
int32_t LabelOrientation(StringView Value);

}  // namespace app
