// THtTemplateStorage: the template variables a host offers the editor.
//
// The variables are an XML tree under the root "varibles" (spelt so in the
// files hosts keep): every child element is a variable named by its tag, with
// the attributes "caption" (shown in menus and in caption mode) and "sample"
// (shown in value mode); nested elements are members, addressed by dotted
// paths ("order.number"). The store also builds the menus a host offers for
// inserting a variable and for wrapping an expression in a registered
// template function, and gives the text the editor shows for a template
// expression. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/base/string.h"

class QAction;
class QMenu;

namespace ht {

class THtmlEditor;
class THtXMLNode;
// How a template expression shows in the editor: by name, by caption or as a sample value.
enum class THtTemplateMode : uint8_t { htmName, htmCaption, htmValue };

class THtTemplateStorage {
 public:
  explicit THtTemplateStorage(THtmlEditor* AEditor);
  ~THtTemplateStorage();
  THtTemplateStorage(const THtTemplateStorage&) = delete;
  THtTemplateStorage& operator=(const THtTemplateStorage&) = delete;

  // The variable tree ("<varibles/>" when empty).
  THtXMLNode& Vars() const { return *fVars; }
  THtmlEditor* Editor() const { return fEditor; }

  // An empty tree again.
  void Clear();
  // Appends AData with its members to the root.
  void RegisterVariable(std::unique_ptr<THtXMLNode> AData);
  // The variable of a name or dotted path (cut at its first "("), or null.
  THtXMLNode* FindVariable(StringView AName) const;

  // Empties AMenu and adds one action per top-level variable, in order, with
  // the variable's caption as text and the variable as data (VariableOf).
  void CreateMenu(QMenu* AMenu) const;
  // Adds one action per registered template function, by name; choosing one
  // wraps the template expression at the caret in that function (WrapInFunction).
  void CreateFunctionMenu(QMenu* AMenu) const;
  // The variable an action of CreateMenu holds, or null.
  static THtXMLNode* VariableOf(const QAction* Action);
  // With the caret inside an "xtemplate" element, its inner HTML becomes
  // "{{#NAME}}" + the former inner HTML + "{{/NAME}}" (one undo state);
  // elsewhere nothing happens.
  void WrapInFunction(StringView Name) const;

  // The text shown for a template expression in Mode: the registered
  // functions of its leading sections as "name(" ... ")" around the
  // variable's path, captions or sample; the expression itself when the
  // variable is unknown or the text would be empty.
  String DisplayText(StringView Expression, THtTemplateMode Mode) const;

 private:
  THtmlEditor* fEditor;
  std::unique_ptr<THtXMLNode> fVars;
};

}  // namespace ht
