// RAR archives (versions 4 and 5) read through libarchive: a reader walks the entry
// headers in archive order and skips or extracts each entry into memory; the RAR
// listing document shows an archive as an HTML list of its entries.
//
// Failures raise ERarException: "RAR reading is not available" when libarchive was
// built without RAR, "Incorrect RAR archive " + name when the archive cannot be
// opened, "RAR file header broken" for a damaged header, "RAR file CRC error" for
// damaged data, "Error reading RAR" for an encrypted entry's data, a stopped
// extraction or an entry past kMaxFileSize.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/datetime.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "office/base/office_document.h"

struct archive;

namespace ht {

HT_DECLARE_EXCEPTION(ERarException, Exception);

struct TRarFileHeader {
  String FileName;
  int64_t FileSize = 0;
  bool IsDirectory = false;
  bool Encrypted = false;
  // The entry's time stamp as local time.
  TDateTime Modified = 0;
};

class THtRar {
 public:
  // Extracting an entry stops with "Error reading RAR" past this size.
  static constexpr int64_t kMaxFileSize = int64_t(1) << 30;

  THtRar();
  ~THtRar();
  THtRar(const THtRar&) = delete;
  THtRar& operator=(const THtRar&) = delete;

  void Open(StringView AFileName);
  // False at the end of the archive; an entry read before and neither skipped nor
  // extracted is skipped first.
  bool ReadNextHeader(TRarFileHeader& Res);
  void SkipFile();
  // The data of the entry whose header was read last.
  void ReadFile(std::string& Res);
  // Moves to the entry of that name (case ignored); false at the end.
  bool FindFile(StringView FileName);
  void Close();

  const String& FileName() const { return FFileName; }
  bool StopProcessing = false;

 private:
  archive* FArchive = nullptr;
  String FFileName;
  bool FNeedSkipFile = false;
  bool FEncrypted = false;
};

class THtRarDocument : public THtOfficeDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }
  // Copies the source into a temporary file (removed in every case) and lists the
  // archive's entries.
  void Parse() override;
};

}  // namespace ht
