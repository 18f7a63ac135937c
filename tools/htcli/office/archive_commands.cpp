// Archives: CHM members and pages, ZIP and RAR entry lists, LZX frames.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "canvas/document_converter.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/io/zip_reader.h"
#include "office/archives/chm_container.h"
#include "office/archives/rar_archive.h"

namespace {

// Lists and extracts what archives hold. The CHM commands open the file, load its directory and
// then look members up in it; list-archive walks a RAR's headers or a ZIP's entries. Library
// errors are caught in each command and come through here, which prints the bare message and gives
// exit code 1. Other exceptions pass on to the driver's main.
int Fail(const std::exception& e) {
  std::fprintf(stderr, "%s\n", e.what());
  return 1;
}

}  // namespace

HTCLI_NAMED_COMMAND(chm_list, "chm-list", "FILE",
                    "list the members of CHM archive FILE in directory order: name, section, "
                    "offset and length, tab-separated") {
  if (args.size() != 1) return 2;
  try {
    ht::TCHMDocument chm(ht::Utf8ToString(args[0]));
    chm.LoadDirectory();
    std::string out;
    // Escaping turns a tab or line break inside a name into visible characters, so a row keeps its
    // four columns.
    for (const ht::TCHMContentObject& e : chm.Entries())
      out += htcli::EscapeLine(e.Name, false) + "\t" + std::to_string(e.Section) + "\t" +
             std::to_string(e.Offset) + "\t" + std::to_string(e.Length) + "\n";
    htcli::WriteStdout(out);
  } catch (const ht::Exception& e) {
    return Fail(e);
  }
  return 0;
}

HTCLI_NAMED_COMMAND(chm_extract, "chm-extract", "FILE NAME OUT",
                    "write the bytes of member NAME of CHM archive FILE to OUT (exit 1 when "
                    "it is absent or cannot be read)") {
  if (args.size() != 3) return 2;
  try {
    ht::TCHMDocument chm(ht::Utf8ToString(args[0]));
    // Needed before the search, which works on the loaded directory.
    chm.LoadDirectory();
    const ht::TCHMContentObject* e = chm.FindEntry(ht::Utf8ToString(args[1]));
    if (!e) {
      std::fprintf(stderr, "No member \"%s\"\n", args[1].c_str());
      return 1;
    }
    const std::string bytes = chm.ReadEntry(*e);
    // An empty result is a failure only when the directory gives the member a length. A member of
    // length 0 is written as an empty file.
    if (bytes.empty() && e->Length > 0) {
      std::fprintf(stderr, "Cannot read \"%s\"\n", args[1].c_str());
      return 1;
    }
    std::ofstream(args[2], std::ios::binary) << bytes;
  } catch (const ht::Exception& e) {
    return Fail(e);
  }
  return 0;
}

HTCLI_NAMED_COMMAND(chm_page, "chm-page", "FILE NAME",
                    "print page NAME of CHM archive FILE converted to self-contained HTML "
                    "(styles inlined, pictures as data addresses, links as doc?name=)") {
  if (args.size() != 2) return 2;
  // The converter is shared by the whole process, so one that is already registered is kept. It is
  // set up before the page is converted because pictures become data addresses there.
  if (!ht::THtDocumentConverter::ImageConverter())
    ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<ht::IHtImageConverter>());
  try {
    ht::TCHMDocument chm(ht::Utf8ToString(args[0]));
    chm.LoadDirectory();
    // Looked up first so that an absent page gives a message and exit code 1 instead of going on
    // to the conversion.
    if (!chm.FindEntry(ht::Utf8ToString(args[1]))) {
      std::fprintf(stderr, "No member \"%s\"\n", args[1].c_str());
      return 1;
    }
    htcli::WriteStdout(ht::StringToUtf8(ht::ConvertCHMPage(chm, ht::Utf8ToString(args[1]))) + "\n");
  } catch (const ht::Exception& e) {
    return Fail(e);
  }
  return 0;
}

HTCLI_NAMED_COMMAND(list_archive, "list-archive", "FILE [--rar]",
                    "list the entry names of ZIP archive FILE (RAR with --rar or a .rar "
                    "name), one a line; RAR folders end in \"/\"") {
  if (args.empty() || args.size() > 2) return 2;
  // The ending is compared with case, so "A.RAR" needs --rar. The length test leaves out a file
  // called just ".rar".
  const bool rar = (args.size() == 2 && args[1] == "--rar") ||
                   (args[0].size() > 4 && args[0].substr(args[0].size() - 4) == ".rar");
  // With two arguments the second must be --rar, even when the name already ends in .rar.
  if (args.size() == 2 && args[1] != "--rar") return 2;
  try {
    std::string out;
    if (rar) {
      ht::THtRar r;
      r.Open(ht::Utf8ToString(args[0]));
      ht::TRarFileHeader h;
      // The same header object is filled again for each entry until there are no more.
      while (r.ReadNextHeader(h))
        out += htcli::EscapeLine(h.FileName, false) + (h.IsDirectory ? "/" : "") + "\n";
    } else {
      // The whole file is read into memory first. The stream is declared before the reader built
      // on it, so it outlives the reader.
      std::istringstream in(htcli::ReadFileBytes(args[0]));
      ht::THtZipReader zip(in);
      for (int32_t i = 0; i < zip.Count(); ++i) out += htcli::EscapeLine(zip.Name(i), false) + "\n";
    }
    htcli::WriteStdout(out);
  } catch (const ht::Exception& e) {
    return Fail(e);
  }
  return 0;
}
