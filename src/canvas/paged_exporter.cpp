/*
 * Provides the base behaviour of paged exporters and the registry that finds an exporter's creator
 * by format name. The registry is made by the first registration and dropped by ClearExporters, so
 * a lookup outside that span returns null.
 */
#include "canvas/paged_exporter.h"

#include <fstream>

#include "core/base/exception.h"
#include "core/containers/dictionary.h"
#include "core/io/files.h"

namespace ht {

namespace {

struct THtExporterContainer {
  String Format;
  THtPagedExporterClass ExporterClass = nullptr;
};

using THtExporterList =
    THtObjectDictionary<THtExporterContainer,
                        THtMemberKey<THtExporterContainer, &THtExporterContainer::Format>, true>;

std::unique_ptr<THtExporterList>& Registry() {
  static std::unique_ptr<THtExporterList> list;
  return list;
}

}  // namespace

bool THtPagedExporter::RenderPage(const THtMetaList&, int32_t APageWidthPixels,
                                  int32_t APageHeightPixels) {
  // fPage starts at -1, so it is 0 during the first page: an index, not a count.
  ++fPage;
  FPageWidthPixels = float(APageWidthPixels);
  FPageHeightPixels = float(APageHeightPixels);
  return true;
}

void THtPagedExporter::SavetoFile(StringView AFileName) {
  std::string data;
  // The whole document is built in memory first, so an exception here leaves the target file
  // untouched.
  SavetoStream(data);
  SaveBytesAtomically(AFileName, data);
}

void THtPagedExporter::RegisterExporter(StringView AFormat, THtPagedExporterClass AExporterClass) {
  auto& reg = Registry();
  if (!reg) reg = std::make_unique<THtExporterList>(4);
  THtExporterContainer* c = nullptr;
  if (reg->TryGetValue(AFormat, c)) {
    // A known format keeps its entry and just gets the new creator, so names stay unique.
    c->ExporterClass = AExporterClass;
    return;
  }
  auto n = std::make_unique<THtExporterContainer>();
  n->Format = String(AFormat);
  n->ExporterClass = AExporterClass;
  reg->Add(std::move(n));
}

THtPagedExporterClass THtPagedExporter::FindExporter(StringView AFormat) {
  const auto& reg = Registry();
  if (!reg) return nullptr;
  THtExporterContainer* c = nullptr;
  return reg->TryGetValue(AFormat, c) ? c->ExporterClass : nullptr;
}

void THtPagedExporter::ClearExporters() {
  Registry().reset();
}

}  // namespace ht
