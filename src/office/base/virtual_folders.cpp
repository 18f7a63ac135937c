/*
 * Maps file extensions to folder classes and supplies the base item of a folder tree. Registration
 * and lookup both lower-case the extension, so they meet on the same key. An item takes its
 * factory from its owner when constructed, which passes one factory down the tree; without one it
 * falls back to the process-wide default.
 */
#include "office/base/virtual_folders.h"

namespace ht {

namespace {

// Changes A to Z alone; other letters must match exactly.
String LowerExt(StringView Ext) {
  String s(Ext);
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return s;
}

}  // namespace

void THtFolderClassFactory::RegisterFolderClass(StringView FileExt,
                                                const THtVirtualFolderClass* FolderClass) {
  String ext = LowerExt(FileExt);
  // "ZIP" is stored as ".zip", and an empty extension as ".".
  if (ext.empty() || ext[0] != u'.') ext.insert(ext.begin(), u'.');
  // Stores the pointer, not a copy, so the descriptor must outlive the factory. Duplicates are
  // kept, and the earliest wins in GetFolderClass.
  FFolderClasses.emplace_back(std::move(ext), FolderClass);
}

const THtVirtualFolderClass* THtFolderClassFactory::GetFolderClass(StringView FileExt) const {
  // No point is added here, so "zip" does not find ".zip".
  const String ext = LowerExt(FileExt);
  for (const auto& [e, cls] : FFolderClasses)
    if (e == ext) return cls;
  return nullptr;
}

THtFolderClassFactory& THtFolderClassFactory::Default() {
  static THtFolderClassFactory factory;
  return factory;
}

THtBaseVirtualFolder::THtBaseVirtualFolder(IHtVirtualFolderPtr AOwner, StringView APath,
                                           StringView AName, TDateTime AModified, int64_t ASize,
                                           std::unique_ptr<std::istream> ASourceStream)
    : FPath(APath),
      FName(AName),
      FSize(ASize),
      FModified(AModified),
      FOwner(std::move(AOwner)),
      FSourceStream(std::move(ASourceStream)) {
  // Tests the member because AOwner has already been moved from and is null.
  if (FOwner) FOwnFactory = FOwner->ClassFactory();
}

THtBaseVirtualFolder::~THtBaseVirtualFolder() = default;

const THtVirtualFolderClass& THtBaseVirtualFolder::Class() {
  static const THtVirtualFolderClass c{
      "THtBaseVirtualFolder",
      [](StringView, THtFolderClassFactory*) -> IHtVirtualFolderPtr {
        throw EAbstractError(u"Abstract error");
      },
      [](IHtVirtualFolderPtr AOwner, StringView APath, StringView AName, TDateTime AModified,
         int64_t ASize, std::unique_ptr<std::istream> ASourceStream) {
        return std::make_shared<THtBaseVirtualFolder>(std::move(AOwner), APath, AName, AModified,
                                                      ASize, std::move(ASourceStream));
      }};
  return c;
}

String THtBaseVirtualFolder::Location() const {
  const String full = FullName();
  if (IsFolder()) return full;
  const size_t p = full.find_last_of(u"/\\");
  // "a/b.txt" gives "a/"; a path without a delimiter gives an empty string.
  return p == String::npos ? String() : full.substr(0, p + 1);
}

THtFolderClassFactory* THtBaseVirtualFolder::ClassFactory() {
  return FOwnFactory ? FOwnFactory : &THtFolderClassFactory::Default();
}

}  // namespace ht
