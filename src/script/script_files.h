// File, folder, archive and network classes of the built-in library. All of them
// are for trusted programs only: a program run in the restricted profile of outside
// documents gets "<name> is not available to documents" unless its host allows the
// class by name.
//
// TIniFile (C++ TScriptIniFile): Create(const FileName: string) reads the file (a
//   missing file is an empty one; at most 16 MB). ReadString / ReadInteger /
//   ReadBool / ReadFloat (Section, Ident, Default), WriteString / WriteInteger /
//   WriteBool / WriteFloat (Section, Ident, Value), SectionExists, ValueExists,
//   ReadSections(Strings), ReadSection(Section, Strings), ReadSectionValues(Section,
//   Strings), EraseSection, DeleteKey, UpdateFile, FileName. Section and key names
//   compare without regard to ASCII case; every write saves the file (UTF-8).
//   ReadBool takes "0" as False and any other integer as True.
// TZipFile (TScriptZipFile): Create(); Open(FileName, Mode) with zmRead (1),
//   zmReadWrite (2) or zmWrite (3); Add(FileName, ArchiveFileName = ''),
//   AddText(ArchiveFileName, Text) (UTF-8), Read(FileName): TBytes, ReadText(FileName)
//   (UTF-8), Extract(FileName, Path = ''), ExtractAll(Path = ''), Close (writes the
//   archive when opened for writing), FileCount, FileNames, FileName[Index] and the
//   class function IsValid(FileName). Entries are stored or deflated (no ZIP64, no
//   encryption). Extraction refuses entry names that would leave the target folder.
// THtInetClient: the core HTTP client: Get(URL), Post(URL, Data, ContentType = ''),
//   Delete(URL, Data, ContentType = ''), TimeOut, User, Password, Referer,
//   ContentType, ResponseCode, ResponseContentType.
// TFile, TDirectory, TPath: static helpers (TFile.Exists(...)): see
//   RegisterFileClasses in script_files.cpp. TPath's functions that only work on
//   the text of a path are open to every program.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "core/values/reflect.h"

namespace ht {

class TScriptStrings;

class TScriptIniFile {
 public:
  TScriptIniFile() = default;
  explicit TScriptIniFile(const String& fileName);
  virtual ~TScriptIniFile() = default;

  // Reads INI text (sections, "key=value" lines, ";" and "#" comments).
  void SetText(StringView text);
  String Text() const;

  String FileName;
  String ReadString(const String& section, const String& ident, const String& def) const;
  int32_t ReadInteger(const String& section, const String& ident, int32_t def) const;
  bool ReadBool(const String& section, const String& ident, bool def) const;
  double ReadFloat(const String& section, const String& ident, double def) const;
  void WriteString(const String& section, const String& ident, const String& value);
  void WriteInteger(const String& section, const String& ident, int32_t value);
  void WriteBool(const String& section, const String& ident, bool value);
  void WriteFloat(const String& section, const String& ident, double value);
  bool SectionExists(const String& section) const;
  bool ValueExists(const String& section, const String& ident) const;
  void ReadSections(TScriptStrings* list) const;
  void ReadSection(const String& section, TScriptStrings* list) const;
  void ReadSectionValues(const String& section, TScriptStrings* list) const;
  void EraseSection(const String& section);
  void DeleteKey(const String& section, const String& ident);
  void UpdateFile() const;

 private:
  struct Section {
    String Name;
    std::vector<std::pair<String, String>> Values;
  };
  const Section* Find(const String& name) const;
  Section& FindOrAdd(const String& name);
  const String* FindValue(const String& section, const String& ident) const;
  std::vector<Section> sections_;
};

class TScriptZipFile {
 public:
  static constexpr int32_t zmClosed = 0, zmRead = 1, zmReadWrite = 2, zmWrite = 3;
  virtual ~TScriptZipFile() = default;

  void Open(const String& fileName, int32_t mode);
  // Reads an archive from its bytes (what Open does after loading the file).
  void OpenBytes(std::string bytes);
  void Close();
  void Add(const String& fileName, const String& archiveFileName);
  void AddBytes(const std::string& data, const String& archiveFileName);
  void AddText(const String& archiveFileName, const String& text);
  TBytes Read(const String& name) const;
  String ReadText(const String& name) const;
  void Extract(const String& name, const String& path) const;
  void ExtractAll(const String& path) const;
  int32_t FileCount() const { return int32_t(entries_.size()); }
  std::vector<String> FileNames() const;
  String FileName(int32_t index) const;
  // The bytes of the archive as Close would write them.
  std::string ArchiveBytes() const;
  static bool IsValid(const String& fileName);

 private:
  struct Entry {
    String Name;
    uint16_t Method = 0;  // 0 stored, 8 deflated
    uint32_t Crc = 0;
    uint32_t Size = 0;
    uint16_t Time = 0, Date = 0;
    std::string Data;  // as stored in the archive
  };
  const Entry& Find(const String& name) const;
  std::string Inflate(const Entry& e) const;
  void CheckOpen(bool writing) const;
  std::vector<Entry> entries_;
  String fileName_;
  int32_t mode_ = zmClosed;
};

class THtScriptGlobal;
// TIniFile, TZipFile, THtInetClient, TFile, TDirectory and TPath.
void RegisterFileClasses(THtScriptGlobal* global);

}  // namespace ht

HT_REFLECT_CLASS_DECL(ht::TScriptIniFile, void);
HT_REFLECT_CLASS_DECL(ht::TScriptZipFile, void);
