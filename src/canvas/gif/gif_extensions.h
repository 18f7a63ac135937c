// The extension blocks of a GIF frame (graphic control, plain text, comment,
// application with the looping and unknown variants), the two registries that map
// an extension label and an application identifier to the class that reads the
// block, and a frame's list of extensions.
//
// Registries: the defaults are built once, thread-safely, on first use; later
// registrations and lookups take a lock. A later registration of a label or an
// identifier wins over an earlier one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/gif/gif_image.h"

namespace ht {

class TGIFExtension;

// The class reference of an extension: its name, label, factory and the question
// that refines it from the bytes that follow the label.
struct TGIFExtensionClass {
  const char* Name;
  uint8_t Label;
  std::unique_ptr<TGIFExtension> (*Create)(THtGIFFrame* AFrame);
  // The more specific class for the block at the stream's position (just after the
  // label), the class itself, or nullptr.
  const TGIFExtensionClass* (*FindSubExtension)(const TGIFExtensionClass* Self, TGIFInput& In);
};

using TGIFIdentifierCode = std::array<uint8_t, 8>;
using TGIFAuthenticationCode = std::array<uint8_t, 3>;
using TGIFApplicationRec = std::array<uint8_t, 11>;

class TGIFExtension {
 public:
  explicit TGIFExtension(THtGIFFrame* AFrame) : FFrame(AFrame) {}
  virtual ~TGIFExtension() = default;
  TGIFExtension(const TGIFExtension&) = delete;
  TGIFExtension& operator=(const TGIFExtension&) = delete;

  virtual const TGIFExtensionClass& ClassType() const = 0;
  uint8_t ExtensionType() const { return ClassType().Label; }
  THtGIFVersion Version() const { return THtGIFVersion::gv89a; }
  THtGIFFrame* Frame() const { return FFrame; }
  THtGifImage* Image() const { return FFrame ? FFrame->Image() : nullptr; }

  // Introducer, label and the block.
  void SaveToStream(std::string& Out) const;
  void LoadFromStream(TGIFInput& In);
  // A copy through the file format; another label fails with "Internal error:
  // Extension Instance does not match Extension Label".
  void Assign(const TGIFExtension& Source);

  static void RegisterExtension(uint8_t ALabel, const TGIFExtensionClass* AClass);
  static void UnregisterExtension(const TGIFExtensionClass* AClass);
  // The class that reads the block at the stream's position (just after the
  // introducer), or nullptr; the stream position is kept.
  static const TGIFExtensionClass* FindExtension(TGIFInput& In);

 protected:
  virtual void SaveData(std::string& Out) const = 0;
  virtual void LoadData(TGIFInput& In) = 0;

 private:
  THtGIFFrame* FFrame;
};

// Text as data sub-blocks: each line followed by CR LF, one byte per character.
void WriteTextBlocks(std::string& Out, const std::vector<String>& Lines);
std::vector<String> ReadTextBlocks(TGIFInput& In);

struct TGIFGCERec {
  uint8_t BlockSize = 4;
  uint8_t PackedFields = 0;
  uint16_t DelayTime = 0;
  uint8_t TransparentColorIndex = 0;
  uint8_t Terminator = 0;
};

class TGIFGraphicControlExtension final : public TGIFExtension {
 public:
  explicit TGIFGraphicControlExtension(THtGIFFrame* AFrame) : TGIFExtension(AFrame) {}
  static const TGIFExtensionClass ClassInfo;
  const TGIFExtensionClass& ClassType() const override { return ClassInfo; }

  uint16_t Delay() const { return FGCExtension.DelayTime; }
  void SetDelay(uint16_t Value) { FGCExtension.DelayTime = Value; }
  bool UserInput() const { return FGCExtension.PackedFields & 0x02; }
  void SetUserInput(bool Value);
  TFrameDisposalMethod Disposal() const;
  // The raw three disposal bits (0..7).
  uint8_t DisposalBits() const { return (FGCExtension.PackedFields >> 2) & 7; }
  void SetDisposal(TFrameDisposalMethod Value);
  bool Transparent() const { return FGCExtension.PackedFields & 0x01; }
  void SetTransparent(bool Value);
  uint8_t TransparentColorIndex() const { return FGCExtension.TransparentColorIndex; }
  // An index at the active table's count (below 256) appends black and is kept;
  // beyond it becomes 0; any index is kept with an empty active table.
  void SetTransparentColorIndex(int32_t Value);
  uint32_t TransparentColor() const;
  void SetTransparentColor(uint32_t Value);
  // Stores the index without the setter's checks.
  void SetTransparentColorIndexRaw(uint8_t Value) { FGCExtension.TransparentColorIndex = Value; }
  const TGIFGCERec& Rec() const { return FGCExtension; }

 protected:
  void SaveData(std::string& Out) const override;
  void LoadData(TGIFInput& In) override;

 private:
  TGIFGCERec FGCExtension;
};

struct TGIFPlainTextExtensionRec {
  uint8_t BlockSize = 12;
  uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
  uint8_t CellWidth = 0, CellHeight = 0, TextFGColorIndex = 0, TextBGColorIndex = 0;
};

class TGIFTextExtension final : public TGIFExtension {
 public:
  explicit TGIFTextExtension(THtGIFFrame* AFrame) : TGIFExtension(AFrame) {}
  static const TGIFExtensionClass ClassInfo;
  const TGIFExtensionClass& ClassType() const override { return ClassInfo; }

  const std::vector<String>& Text() const { return FText; }
  void SetText(std::vector<String> Value) { FText = std::move(Value); }
  TGIFPlainTextExtensionRec& Rec() { return FPlainTextExtension; }
  const TGIFPlainTextExtensionRec& Rec() const { return FPlainTextExtension; }
  uint32_t ForegroundColor() const;
  uint32_t BackgroundColor() const;

 protected:
  void SaveData(std::string& Out) const override;
  void LoadData(TGIFInput& In) override;

 private:
  std::vector<String> FText;
  TGIFPlainTextExtensionRec FPlainTextExtension;
};

class TGIFCommentExtension final : public TGIFExtension {
 public:
  explicit TGIFCommentExtension(THtGIFFrame* AFrame) : TGIFExtension(AFrame) {}
  static const TGIFExtensionClass ClassInfo;
  const TGIFExtensionClass& ClassType() const override { return ClassInfo; }

  const std::vector<String>& Text() const { return FText; }
  void SetText(std::vector<String> Value) { FText = std::move(Value); }

 protected:
  void SaveData(std::string& Out) const override;
  void LoadData(TGIFInput& In) override;

 private:
  std::vector<String> FText;
};

// An application block: the 11-byte identifier, then data the subclass reads.
class TGIFApplicationExtension : public TGIFExtension {
 public:
  explicit TGIFApplicationExtension(THtGIFFrame* AFrame) : TGIFExtension(AFrame) {}
  TGIFApplicationExtension(THtGIFFrame* AFrame, const TGIFApplicationRec& Ident)
      : TGIFExtension(AFrame), FIdent(Ident) {}
  static const TGIFExtensionClass ClassInfo;
  const TGIFExtensionClass& ClassType() const override { return ClassInfo; }

  // The 8 identifier bytes as characters; the setter pads with spaces.
  String Identifier() const;
  void SetIdentifier(StringView Value);
  String Authentication() const;
  void SetAuthentication(StringView Value);
  const TGIFApplicationRec& Ident() const { return FIdent; }

  static void RegisterExtension(const TGIFApplicationRec& AIdent, const TGIFExtensionClass* AClass);
  static void UnregisterExtension(const TGIFExtensionClass* AClass);
  static TGIFApplicationRec MakeIdent(std::string_view Text);

 protected:
  void SaveData(std::string& Out) const override;
  void LoadData(TGIFInput& In) override;
  // The data sub-blocks after the identifier, up to and including the terminator.
  virtual void WriteAppData(std::string& Out) const;
  virtual void ReadAppData(TGIFInput& In);

  TGIFApplicationRec FIdent{};
};

// A data sub-block kept as it was read.
struct TGIFBlock {
  std::vector<uint8_t> Data;
  uint8_t Size() const { return uint8_t(Data.size()); }
};

// An application block nobody registered: kept whole and written back unchanged.
class TGIFUnknownAppExtension final : public TGIFApplicationExtension {
 public:
  explicit TGIFUnknownAppExtension(THtGIFFrame* AFrame) : TGIFApplicationExtension(AFrame) {}
  static const TGIFExtensionClass ClassInfo;
  const TGIFExtensionClass& ClassType() const override { return ClassInfo; }
  const std::vector<TGIFBlock>& Blocks() const { return FBlocks; }

 protected:
  void WriteAppData(std::string& Out) const override;
  void ReadAppData(TGIFInput& In) override;

 private:
  std::vector<TGIFBlock> FBlocks;
};

// "NETSCAPE2.0" (or "ANIMEXTS1.0"): the loop count and buffer size.
class TGIFAppExtNSLoop final : public TGIFApplicationExtension {
 public:
  explicit TGIFAppExtNSLoop(THtGIFFrame* AFrame);
  static const TGIFExtensionClass ClassInfo;
  const TGIFExtensionClass& ClassType() const override { return ClassInfo; }

  uint16_t Loops() const { return FLoops; }
  void SetLoops(uint16_t Value) { FLoops = Value; }
  uint32_t BufferSize() const { return FBufferSize; }
  void SetBufferSize(uint32_t Value) { FBufferSize = Value; }

 protected:
  void WriteAppData(std::string& Out) const override;
  void ReadAppData(TGIFInput& In) override;

 private:
  uint16_t FLoops = 0;
  uint32_t FBufferSize = 0;
};

// The extensions of one frame, in file order; the list owns them.
class TGIFExtensionList {
 public:
  explicit TGIFExtensionList(THtGIFFrame* AFrame) : FFrame(AFrame) {}
  ~TGIFExtensionList();

  THtGIFFrame* Frame() const { return FFrame; }
  THtGifImage* Image() const { return FFrame->Image(); }
  int32_t Count() const { return int32_t(FItems.size()); }
  TGIFExtension& Extension(int32_t Index) const { return *FItems[Index]; }

  // Creates an extension of the class and appends it.
  TGIFExtension* Add(const TGIFExtensionClass& AClass);
  template <typename T>
  T* Add() {
    return static_cast<T*>(Add(T::ClassInfo));
  }
  int32_t IndexOf(const TGIFExtension* Item) const;
  // Removes and frees the item.
  void Delete(int32_t Index);
  void Remove(TGIFExtension* Item);
  void Clear();

  void LoadFromStream(TGIFInput& In);
  void SaveToStream(std::string& Out) const;
  // Appends copies of the source's extensions, made through the file format.
  void Assign(const TGIFExtensionList& Source);

 private:
  THtGIFFrame* FFrame;
  std::vector<std::unique_ptr<TGIFExtension>> FItems;
};

}  // namespace ht
