// Where the API keys live. With a keyring (a Secret Service on the session bus,
// reached through QtKeychain) the keys stay out of config.xml: values found in an
// older config.xml move into the keyring. Without one they stay in config.xml,
// which is owner-only (0600). A key is never logged nor put in an error message.
#pragma once

#include <memory>

#include "core/base/string.h"

namespace ht {
class THtXMLNode;
}

namespace app {

using ht::String;
using ht::StringView;

class TKeyStore {
 public:
  virtual ~TKeyStore() = default;
  // Whether the store answers (checked once).
  virtual bool Available() = 0;
  // The value under Name; false when there is none or the store fails.
  virtual bool Read(StringView Name, String& Value) = 0;
  // Stores Value (an empty one deletes the entry); false when the store fails.
  virtual bool Write(StringView Name, StringView Value) = 0;
};

// The keyring of the session through QtKeychain, entries of the service
// "quorvine" named after the key and the data folder (two data folders keep two
// sets of keys). Not available when QUORVINE_NO_KEYRING is set or no Secret
// Service answers within a few seconds.
std::unique_ptr<TKeyStore> CreateKeyringStore(StringView Root);

// The API keys of the window.
struct TApiKeys {
  String WB;    // `wb:key`
  String Ozon;  // `ozon:key`, trimmed
};

// The keys to show: from the store when it is available (moving values still in
// Config there and removing them from Config), else from Config's attributes.
TApiKeys RestoreKeys(ht::THtXMLNode& Config, TKeyStore* Store);
// Puts the keys where RestoreKeys reads them. When the store fails to take a key
// it stays in Config, so no key is lost.
void StoreKeys(ht::THtXMLNode& Config, TKeyStore* Store, const TApiKeys& Keys);

}  // namespace app
