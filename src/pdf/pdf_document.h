// The PDF document as the object layer sees it: the owner of every loaded
// object, the object cache by number, and the switches the objects read.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <string>

namespace ht {

class TPDFObject;

class TPDFDocument {
 public:
  TPDFDocument();
  virtual ~TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;

  // The loaded object with this number, or nullptr.
  virtual TPDFObject* GetObject(int32_t Number);
  virtual bool Encrypted() const { return false; }
  // Decrypts the bytes of a string or stream of the given object in place.
  virtual void Decrypt(std::string& /*Data*/, int32_t /*Number*/, int32_t /*Generation*/) {}

  // Takes an object into the document; it is cached under its number unless
  // that number is cached already. Returns the object.
  TPDFObject* AddObject(std::unique_ptr<TPDFObject> Object);

  bool LoadImages = true;
  bool EmbedImages = true;
  // Upper bound of the decoded size of one stream; decoding stops there.
  int64_t MaxDecodedSize = int64_t(256) << 20;

  std::vector<std::unique_ptr<TPDFObject>> Objects;
  std::unordered_map<int32_t, TPDFObject*> ObjectCache;
};

}  // namespace ht
