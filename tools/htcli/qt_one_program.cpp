// The one program of the sanitized tree (every command linked in): whether the
// process runs a Qt application, for the commands that start the engine. The
// modular driver has no Qt; this file is empty in its Qt module.
#include <QCoreApplication>

#include "layout_documents.h"

#ifdef HTCLI_ONE_PROGRAM
namespace htcli {

bool QtApplicationRunning() {
  return QCoreApplication::instance() != nullptr;
}

}  // namespace htcli
#endif
