// Compiled HTML Help (CHM, the ITSF container): TCHMDocument reads an open archive
// (directory, stored and LZX-compressed sections, system and window records, table
// of contents); TStreamClone is a read-only window onto a stretch of another stream
// that carries the container it came from (TCHMContainer, in chm_container.h,
// converts a page handed to it as such a window).
//
// Outside data: the ITSF and ITSP headers and every directory chunk are checked
// against the file (chunks of at most 64 KiB, counts that fit the file); a section
// read is capped at 256 MiB and by its reset table; bad LZX data makes a read empty.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

HT_DECLARE_EXCEPTION(ECHMError, Exception);

// The container a stream window belongs to.
class TStreamCloneOwner {
 public:
  virtual ~TStreamCloneOwner() = default;
};

// Reads at most what remains of the window from the source's current position; the
// window keeps no position of its own (its creator puts the source at FOffset).
class TStreamClone : public std::istream {
 public:
  TStreamClone(std::istream& Source, int64_t Offset, int64_t Size);
  ~TStreamClone() override;

  int64_t GetSize() const { return FSize; }
  std::istream* FSource;
  int64_t FOffset;
  int64_t FSize;
  // Set by the creator after construction; not owned.
  TStreamCloneOwner* FOwner = nullptr;

 private:
  class TBuf : public std::streambuf {
   public:
    explicit TBuf(TStreamClone& C) : C(C) {}

   protected:
    int_type underflow() override;
    int_type uflow() override;
    std::streamsize xsgetn(char* S, std::streamsize N) override;
    std::streamsize showmanyc() override;
    pos_type seekoff(off_type Off, std::ios_base::seekdir Dir, std::ios_base::openmode) override;
    pos_type seekpos(pos_type Pos, std::ios_base::openmode Which) override;

   private:
    int64_t Remaining();
    TStreamClone& C;
  };
  TBuf FBuf;
};

struct TCHMContentObject {
  String Key;   // the name lower-cased
  String Name;  // as stored, without a leading "/"
  int32_t Section = 0;
  int32_t Offset = 0;
  int32_t Length = 0;
};

struct TCHMTOCItem {
  String Name;   // lower-cased
  String Local;  // the page, lower-cased
};

class TCHMDocument : public TStreamCloneOwner {
 public:
  static constexpr int64_t kMaxSectionRead = int64_t(256) << 20;
  static constexpr uint32_t kMaxChunkSize = 65536;

  // Reads the ITSF and ITSP headers of the archive (ECHMError "Invalid CHM file"
  // when they do not fit the file); the stream is freed with the reader when
  // OwnsStream is set.
  TCHMDocument(std::istream* Stream, StringView FileName, bool OwnsStream);
  // Opens a file (EFOpenError when it cannot be opened).
  explicit TCHMDocument(StringView FileName);
  ~TCHMDocument() override;
  TCHMDocument(const TCHMDocument&) = delete;
  TCHMDocument& operator=(const TCHMDocument&) = delete;

  // The directory, the name list, the system and window records and the contents.
  void LoadDirectory();
  const TCHMContentObject* FindEntry(StringView Name) const;
  // ReadEntry of the member (after LoadDirectory when nothing is loaded yet); empty
  // when absent.
  std::string GetFile(StringView Name);
  std::string GetFileByName(StringView Name);
  std::string ReadEntry(const TCHMContentObject& E);
  // The member's bytes in the code page of their meta charset (else ANSI).
  String GetEntryText(const TCHMContentObject& E);
  std::string ReadSection(StringView Path, int64_t Offset, int64_t Length);

  // Entries in directory order.
  const std::vector<TCHMContentObject>& Entries() const { return FEntryList; }
  const std::unordered_map<String, TCHMTOCItem>& TOC() const { return FTOC; }

  std::function<void(String& Key, StringView Name, const std::vector<String>& Path, int32_t Level)>
      OnTOCItem;

  uint32_t FChunkSize = 0;
  uint32_t FChunkCount = 0;
  std::istream* FStream = nullptr;
  int64_t FDirectoryOffset = 0;
  std::vector<String> FNameList;
  int64_t FContentOffset = 0;
  String FContentsFile;
  String FIndexFile;
  String FTitle;
  String FFileName;
  bool FOwnsStream = false;

 private:
  void Open();
  void ReadDirectory();
  void ReadListingChunk(const std::string& Chunk);
  void AddEntry(TCHMContentObject E);
  void ReadNameList();
  void ReadSystem();
  void ReadWindows();
  void ReadTOC();
  // Count bytes at Pos, or fewer at the end of the file.
  std::string ReadAt(int64_t Pos, int64_t Count);

  // The decoder of the last compressed section read and the blocks it decoded last,
  // so that members read one after the other do not decode their blocks again.
  struct TSectionCache;
  std::unique_ptr<TSectionCache> FCache;
  int64_t FFileSize = 0;
  std::vector<TCHMContentObject> FEntryList;
  std::unordered_map<String, size_t> FEntries;
  std::unordered_map<String, TCHMTOCItem> FTOC;
};

}  // namespace ht
