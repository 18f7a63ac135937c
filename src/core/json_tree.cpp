// JSON text into a THtXMLNode tree. The JSON parser walks the document (and raises
// every JSON error, the nesting limit included); the builder below turns what it
// reports into elements, attributes and contents.
#include <memory>
#include <vector>

#include "core/json_tokenizer.h"
#include "core/xml_node.h"

namespace ht {

class TXMLJSONBuilder : public THtJSONHandler {
 public:
  explicit TXMLJSONBuilder(THtXMLNode& Root) : root_(Root) {}

  void OpenContainer(bool IsArray, const String* MemberName) override {
    THtXMLNode* n;
    if (open_.empty()) {
      // The first top-level value fills the root; in a list of top-level objects
      // every later one is a child "object".
      n = list_ ? root_.AddElement(u"object") : &root_;
    } else if (open_.back().IsArray) {
      n = open_.back().Node->AddElement(IsArray ? u"array" : u"object");
    } else {
      // "a/b" as a member name makes a chain of elements, as Add does.
      n = open_.back().Node->Add(MemberName ? StringView(*MemberName) : StringView());
    }
    n->FIsArray = IsArray;
    if (n->Tag().empty()) {
      n->SetTag(IsArray ? u"array" : u"object");
      n->TagType = THTMLTokenType::htIdent;
    }
    open_.push_back({n, IsArray});
  }

  void CloseContainer(bool) override { open_.pop_back(); }

  void Scalar(THtJSONTokenType, const String& Text, const String* MemberName) override {
    if (open_.empty()) {
      root_.SetValue(Text);
    } else if (open_.back().IsArray || !MemberName) {
      open_.back().Node->AddElement(u"value")->SetValue(Text);
    } else {
      // Kept also when the value is empty, so no member is lost.
      open_.back().Node->StoreAttribute(*MemberName, Text);
    }
  }

  void TopLevelList() override {
    // What was read so far becomes the first child of the root, which is now an
    // "array" of the top-level objects.
    std::unique_ptr<THtXMLNode> first = root_.MakeElement(StringView());
    first->TakeOver(root_);
    root_.SetTag(u"array");
    root_.TagType = THTMLTokenType::htIdent;
    root_.FIsArray = true;
    root_.AttachChild(std::move(first));
    list_ = true;
  }

 private:
  struct Open {
    THtXMLNode* Node;
    bool IsArray;
  };
  THtXMLNode& root_;
  std::vector<Open> open_;
  bool list_ = false;
};

void THtXMLNode::LoadFromJSON(StringView JSON) {
  THtJSONParser parser{String(JSON)};
  TXMLJSONBuilder builder(*this);
  parser.ReadDocument(builder);
}

}  // namespace ht
