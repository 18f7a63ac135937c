// The one helper every loader of a library opened on first use makes its table with:
// each entry bound to the library's export of that name, a missing library or symbol
// raising with what was being loaded, and the table-or-null form for callers that
// carry on without the library.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "core/base/shared_library.h"

namespace ht {
namespace {

struct TZlibTable {
  decltype(&::zlibVersion) Version;
  decltype(&::crc32) Crc32;
  decltype(&::adler32) Adler32;
};

TZlibTable OpenZlib() {
  using T = TZlibTable;
  return OpenSharedLibraryTable<T>("libz.so.1", "The zlib library",
                                   {{&T::Version, "zlibVersion"},
                                    {&T::Crc32, "crc32"},
                                    {&T::Adler32, "adler32"}});
}

TZlibTable OpenMissingZlibSymbol() {
  using T = TZlibTable;
  return OpenSharedLibraryTable<T>("libz.so.1", "The zlib library",
                                   {{&T::Version, "zlibVersion"}, {&T::Crc32, "no_such_crc"}});
}

TZlibTable OpenMissingLibrary() {
  using T = TZlibTable;
  return OpenSharedLibraryTable<T>("libht-no-such-library.so.7", "The absent library",
                                   {{&T::Version, "zlibVersion"}});
}

std::string MessageOf(TZlibTable (*Open)()) {
  try {
    Open();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

TEST(SharedLibrary, EveryEntryIsBoundToTheExportOfItsName) {
  const TZlibTable t = OpenZlib();
  const unsigned char data[] = "shared library";
  EXPECT_EQ(std::string(t.Version()), std::string(zlibVersion()));
  EXPECT_EQ(t.Crc32(0, data, sizeof data - 1), crc32(0, data, sizeof data - 1));
  EXPECT_EQ(t.Adler32(1, data, sizeof data - 1), adler32(1, data, sizeof data - 1));
}

TEST(SharedLibrary, AMissingSymbolOrLibraryRaisesWithWhatWasLoading) {
  EXPECT_EQ(MessageOf(OpenMissingZlibSymbol),
            "The zlib library could not be loaded: it has no no_such_crc");
  const std::string missing = MessageOf(OpenMissingLibrary);
  EXPECT_EQ(missing.rfind("The absent library could not be loaded: ", 0), 0u) << missing;
}

TEST(SharedLibrary, TheTableOrNullIsNullWhenTheLibraryDoesNotOpen) {
  EXPECT_EQ((SharedLibraryTableOrNull<TZlibTable, OpenMissingLibrary>()), nullptr);
  const TZlibTable* t = SharedLibraryTableOrNull<TZlibTable, OpenZlib>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t, (SharedLibraryTableOrNull<TZlibTable, OpenZlib>()));
}

}  // namespace
}  // namespace ht
