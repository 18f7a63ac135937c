// Paged exporters: turn the recorded pages of a recording canvas into a document
// of one format (the PDF writer registers "PDF"), and the process-wide registry
// that maps format names to exporter classes. Names compare exactly
// (case-sensitive).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/string.h"

namespace ht {

class THtMetaList;
class THtPagedExporter;

// Creates an exporter of one class.
using THtPagedExporterClass = std::unique_ptr<THtPagedExporter> (*)();

class THtPagedExporter {
 public:
  THtPagedExporter() = default;
  virtual ~THtPagedExporter() = default;

  virtual String FileFormat() const = 0;
  virtual void BeginDocument() = 0;
  virtual void EndDocument() = 0;
  // Counts the page and keeps its size; exporters call this first, then play AMeta
  // into their own page. False stops the export.
  virtual bool RenderPage(const THtMetaList& AMeta, int32_t APageWidthPixels,
                          int32_t APageHeightPixels);
  virtual void SavetoStream(std::string& AStream) = 0;
  // Creates (or truncates) the file and writes the document into it.
  virtual void SavetoFile(StringView AFileName);

  int32_t Page() const { return fPage; }
  float PageWidthPixels() const { return FPageWidthPixels; }
  float PageHeightPixels() const { return FPageHeightPixels; }

  // Registers an exporter class under AFormat; a later registration under the same
  // name replaces the earlier one.
  static void RegisterExporter(StringView AFormat, THtPagedExporterClass AExporterClass);
  // The class registered under exactly AFormat, or null.
  static THtPagedExporterClass FindExporter(StringView AFormat);
  // Empties the registry (start-up code of tests).
  static void ClearExporters();

 protected:
  int32_t fPage = -1;
  float FPageWidthPixels = 0;
  float FPageHeightPixels = 0;
};

}  // namespace ht
