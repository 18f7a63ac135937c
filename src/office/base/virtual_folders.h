// Virtual folders: a container (a mailbox, a message with its attachments, an
// archive) shows its content as a tree of named items, each with a path, a time
// stamp, a size and a stream. Items are held by shared_ptr; a child keeps its owner
// alive, never the reverse.
//
// Folder classes are descriptors (THtVirtualFolderClass) registered by file
// extension in a THtFolderClassFactory; a tree shares its owner's factory, and a
// folder without an owner uses the process-wide default factory, which starts empty.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/datetime.h"
#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

HT_DECLARE_EXCEPTION(EAbstractError, Exception);

class THtFolderClassFactory;
class THtBaseVirtualFolder;

class IHtVirtualFolder {
 public:
  virtual ~IHtVirtualFolder() = default;
  virtual String Name() const = 0;
  // The item's path.
  virtual String FullName() const = 0;
  // The folder that holds the item.
  virtual String Location() const = 0;
  virtual TDateTime Modified() const = 0;
  virtual int64_t FileSize() const = 0;
  virtual bool IsFolder() const = 0;
  // The first / next child, or null.
  virtual std::shared_ptr<IHtVirtualFolder> FindFirst() = 0;
  virtual std::shared_ptr<IHtVirtualFolder> FindNext() = 0;
  // The child of that name, or null.
  virtual std::shared_ptr<IHtVirtualFolder> Find(StringView AFileName) = 0;
  // The item's content, or null; the item keeps the stream.
  virtual std::istream* AsStream() = 0;
  virtual String AsText() = 0;
  virtual THtFolderClassFactory* ClassFactory() = 0;
  // The containing folder, or null.
  virtual std::shared_ptr<IHtVirtualFolder> Owner() const = 0;
  virtual THtBaseVirtualFolder* AsObject() = 0;
  virtual String StateFlags() = 0;
};

using IHtVirtualFolderPtr = std::shared_ptr<IHtVirtualFolder>;

// What a folder class answers without an instance: opening a file path as its folder
// tree, and the virtual constructor.
struct THtVirtualFolderClass {
  std::string_view Name;  // "THtBaseVirtualFolder"
  std::function<IHtVirtualFolderPtr(StringView FilePath, THtFolderClassFactory* Factory)> ParsePath;
  std::function<std::shared_ptr<THtBaseVirtualFolder>(
      IHtVirtualFolderPtr AOwner, StringView APath, StringView AName, TDateTime AModified,
      int64_t ASize, std::unique_ptr<std::istream> ASourceStream)>
      Create;
};

class THtFolderClassFactory {
 public:
  // Appends a pair; the extension is stored lower-cased, with a point put in front
  // when it has none.
  void RegisterFolderClass(StringView FileExt, const THtVirtualFolderClass* FolderClass);
  // The class of the first pair whose extension equals the lower-cased FileExt (given
  // with its point), or null.
  const THtVirtualFolderClass* GetFolderClass(StringView FileExt) const;

  const std::vector<std::pair<String, const THtVirtualFolderClass*>>& FolderClasses() const {
    return FFolderClasses;
  }

  // The process-wide factory, created on first use.
  static THtFolderClassFactory& Default();

 private:
  std::vector<std::pair<String, const THtVirtualFolderClass*>> FFolderClasses;
};

class THtBaseVirtualFolder : public IHtVirtualFolder,
                             public std::enable_shared_from_this<THtBaseVirtualFolder> {
 public:
  // Keeps AOwner; with an owner the folder shares its owner's factory. The folder
  // owns ASourceStream.
  THtBaseVirtualFolder(IHtVirtualFolderPtr AOwner, StringView APath, StringView AName,
                       TDateTime AModified, int64_t ASize,
                       std::unique_ptr<std::istream> ASourceStream);
  ~THtBaseVirtualFolder() override;
  THtBaseVirtualFolder(const THtBaseVirtualFolder&) = delete;
  THtBaseVirtualFolder& operator=(const THtBaseVirtualFolder&) = delete;

  // The base class's descriptor: its ParsePath raises EAbstractError "Abstract
  // error", its Create makes a base folder.
  static const THtVirtualFolderClass& Class();

  String Name() const final { return FName; }
  String FullName() const override { return FPath; }
  // FullName for a folder, else FullName up to and including its last delimiter.
  String Location() const override;
  TDateTime Modified() const final { return FModified; }
  int64_t FileSize() const final { return FSize; }
  bool IsFolder() const override { return false; }
  IHtVirtualFolderPtr FindFirst() override { return nullptr; }
  IHtVirtualFolderPtr FindNext() override { return nullptr; }
  IHtVirtualFolderPtr Find(StringView) override { return nullptr; }
  std::istream* AsStream() override { return nullptr; }
  String AsText() override { return {}; }
  // The owner's factory, else the default factory.
  THtFolderClassFactory* ClassFactory() override;
  IHtVirtualFolderPtr Owner() const final { return FOwner; }
  THtBaseVirtualFolder* AsObject() final { return this; }
  String StateFlags() override { return {}; }

 protected:
  String FPath;
  String FName;
  int64_t FSize = 0;
  TDateTime FModified = 0;
  IHtVirtualFolderPtr FOwner;
  THtFolderClassFactory* FOwnFactory = nullptr;
  // The stream AsStream hands out: FSourceStream itself or one of FOwnedStream.
  std::istream* FStream = nullptr;
  std::unique_ptr<std::istream> FOwnedStream;
  std::unique_ptr<std::istream> FSourceStream;
};

}  // namespace ht
