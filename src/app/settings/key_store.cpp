/*
 * Moves the two API keys between the configuration tree and the session's keyring. RestoreKeys and
 * StoreKeys clear a key's attribute only after the store reported a successful write, so a failed
 * write leaves the key in the tree. Both change the tree in memory and leave saving it to the
 * caller. The keyring class turns QtKeychain's asynchronous jobs into blocking calls through
 * RunJob, and its reads and writes first pass the cached probe of Available.
 */
#include "app/settings/key_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include "core/xml_json/xml_node.h"
#include "platform/qt/qt_strings.h"

namespace app {

using namespace ht;

namespace {

constexpr const char16_t* kWB = u"wb:key";
constexpr const char16_t* kOzon = u"ozon:key";

// Runs a job to its end (or a time-out) in a local event loop.
bool RunJob(QKeychain::Job& Job, int TimeoutMs) {
  QEventLoop loop;
  bool done = false;
  // The loop is the context object, so the connection ends with it and a late signal cannot reach
  // the locals of a finished call.
  QObject::connect(&Job, &QKeychain::Job::finished, &loop, [&] {
    done = true;
    loop.quit();
  });
  QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
  // The jobs live on the callers' stacks, so they must not delete themselves when they finish.
  Job.setAutoDelete(false);
  Job.start();
  // A job that finished inside start() has already called quit, which does nothing to a loop not
  // yet running; exec would then wait for the time-out.
  if (!done) loop.exec();
  return done;
}

class TKeyringStore : public TKeyStore {
 public:
  explicit TKeyringStore(StringView Root) : FRoot(Root) {}

  bool Available() override {
    if (FChecked) return FAvailable;
    // Set before the probe, so a failed or timed-out probe is not repeated.
    FChecked = true;
    if (!qEnvironmentVariableIsEmpty("QUORVINE_NO_KEYRING")) return false;
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return false;
    QKeychain::ReadPasswordJob job(QStringLiteral("quorvine"));
    job.setInsecureFallback(false);
    job.setKey(Entry(u"probe"));
    if (!RunJob(job, 5000)) return false;
    // A missing probe entry still proves that the service answered.
    FAvailable = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
    return FAvailable;
  }

  bool Read(StringView Name, String& Value) override {
    if (!Available()) return false;
    QKeychain::ReadPasswordJob job(QStringLiteral("quorvine"));
    job.setInsecureFallback(false);
    job.setKey(Entry(Name));
    if (!RunJob(job, 10000) || job.error() != QKeychain::NoError) return false;
    Value = FromQString(job.textData());
    return true;
  }

  bool Write(StringView Name, StringView Value) override {
    if (!Available()) return false;
    if (Value.empty()) {
      QKeychain::DeletePasswordJob job(QStringLiteral("quorvine"));
      job.setInsecureFallback(false);
      job.setKey(Entry(Name));
      return RunJob(job, 10000) &&
             (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound);
    }
    QKeychain::WritePasswordJob job(QStringLiteral("quorvine"));
    job.setInsecureFallback(false);
    job.setKey(Entry(Name));
    job.setTextData(ToQString(Value));
    return RunJob(job, 10000) && job.error() == QKeychain::NoError;
  }

 private:
  QString Entry(StringView Name) const {
    return ToQString(Name) + QStringLiteral("@") + ToQString(FRoot);
  }
  String FRoot;
  bool FChecked = false;
  bool FAvailable = false;
};

}  // namespace

std::unique_ptr<TKeyStore> CreateKeyringStore(StringView Root) {
  return std::make_unique<TKeyringStore>(Root);
}

TApiKeys RestoreKeys(THtXMLNode& Config, TKeyStore* Store) {
  TApiKeys k;
  k.WB = Config.GetAttribute(kWB);
  k.Ozon = Trim(Config.GetAttribute(kOzon));
  if (!Store || !Store->Available()) return k;
  for (auto [name, value] : {std::pair{kWB, &k.WB}, std::pair{kOzon, &k.Ozon}}) {
    // A value still in Config wins over the keyring's and overwrites it there; the keyring is read
    // only for an empty one.
    if (!value->empty()) {
      // A key of an older config.xml moves into the keyring.
      if (Store->Write(name, *value)) Config.SetorRemoveAttribute(name, u"");
    } else {
      String v;
      if (Store->Read(name, v)) *value = name == kOzon ? Trim(v) : v;
    }
  }
  return k;
}

void StoreKeys(THtXMLNode& Config, TKeyStore* Store, const TApiKeys& Keys) {
  for (auto [name, value] : {std::pair{kWB, Keys.WB}, std::pair{kOzon, Trim(Keys.Ozon)}}) {
    if (Store && Store->Available() && Store->Write(name, value))
      Config.SetorRemoveAttribute(name, u"");
    else
      Config.SetAttr(name, value);
  }
}

}  // namespace app
