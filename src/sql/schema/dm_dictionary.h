// Dictionaries of the schema layer: key/value lookups and lists rendered through
// templates for pickers. TDMSchemaTablesDictionary lists a schema's tables.
#pragma once

#include <vector>

#include "core/base/string.h"

namespace ht {

class TDMSchema;

class TDMDictionary {
 public:
  virtual ~TDMDictionary() = default;
  virtual String ValuebyKey(const String& Key, const String& Template) = 0;
  virtual bool KeybyValue(const String& Value, String& Key) = 0;
  virtual String GetList(const std::vector<String>& Params, const String& Search, int32_t Limit,
                         const String& Template, const String& Selected,
                         const String& SelectedTemplate) = 0;
  std::vector<String>& Params() { return FParams; }
  String DataClass;
  String Frame;

 private:
  std::vector<String> FParams;
};

class TDMSchemaTablesDictionary : public TDMDictionary {
 public:
  explicit TDMSchemaTablesDictionary(TDMSchema* AOwner) : FOwner(AOwner) {}
  void Add(const String&, const String&) {}
  String ValuebyKey(const String&, const String&) override { return {}; }
  bool KeybyValue(const String&, String& Key) override {
    Key.clear();
    return false;
  }
  // One text per table in list order: Template, or SelectedTemplate (Template
  // when empty) for the tables named in the comma-separated Selected; the
  // variables are id (the name), name (name and description) and icon ("table").
  String GetList(const std::vector<String>& Params, const String& Search, int32_t Limit,
                 const String& Template, const String& Selected,
                 const String& SelectedTemplate) override;

 private:
  TDMSchema* FOwner;
};

}  // namespace ht
