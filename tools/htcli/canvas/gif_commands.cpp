// GIF commands: structure, copies, raw dumps for oracles, composed frames and
// bitmaps converted to GIF.
#include <cstdio>
#include <string>
#include <vector>

#include "canvas/gif/gif_bitmap.h"
#include "canvas/gif/gif_extensions.h"
#include "canvas/gif/gif_image.h"
#include "command.h"
#include "core/base/string.h"

namespace htcli {
// Loads GIF or BMP files and writes them out as text, JSON, GIF or PNG for comparison by other
// tools. Each command is a thin wrapper around one function, which checks its arguments, reads the
// input whole, and works on an ht::THtGifImage or, for BMP input, on its static converter. The
// listings are built with Str, PaletteJson and ExtensionText; binary results leave through
// WriteOutputFile. Nothing here catches exceptions, so a failed load passes to the caller before
// any output is written.
std::string EncodePngRGBA(int32_t Width, int32_t Height, const std::vector<uint8_t>& Rgba);
void WriteOutputFile(const std::string& path, const std::string& bytes);
}  // namespace htcli

namespace {

using htcli::Args;

// A small snprintf wrapper for up to six numbers. The arguments arrive as long, so a format may
// use %ld only, and no more than six times; arguments it does not use are ignored. The result is
// cut at 255 characters, which is why text of open length is appended outside it.
std::string Str(const char* fmt, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0,
                long f = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f);
  return buf;
}

// Writes the table as an array of triples, for example [[255,0,0],[0,0,255]]; an empty table gives
// [].
std::string PaletteJson(const ht::TGIFColorTable& t) {
  std::string s = "[";
  for (int32_t i = 0; i < t.Count(); ++i) {
    const ht::TGIFColor c = t.Entry(i);
    s += Str(i ? ",[%ld,%ld,%ld]" : "[%ld,%ld,%ld]", c.Red, c.Green, c.Blue);
  }
  return s + "]";
}

// Finds the kind of extension by trying the classes in turn; the first match wins, so a class
// derived from another one listed here must be tried before its base. What matches none is
// reported as "application".
std::string ExtensionText(const ht::TGIFExtension& e) {
  using namespace ht;
  if (auto* g = dynamic_cast<const TGIFGraphicControlExtension*>(&e))
    return Str("gce disposal=%ld delay=%ld transparent=%ld index=%ld userinput=%ld",
               g->DisposalBits(), g->Delay(), g->Transparent(), g->TransparentColorIndex(),
               g->UserInput());
  if (auto* l = dynamic_cast<const TGIFAppExtNSLoop*>(&e))
    return "loop ident=" + StringToUtf8(l->Identifier() + l->Authentication()) +
           Str(" loops=%ld", l->Loops());
  if (auto* u = dynamic_cast<const TGIFUnknownAppExtension*>(&e))
    return "app ident=" + StringToUtf8(u->Identifier() + u->Authentication()) +
           Str(" blocks=%ld", long(u->Blocks().size()));
  if (auto* c = dynamic_cast<const TGIFCommentExtension*>(&e)) {
    std::string s = "comment";
    // Each comment line is quoted separately, so its own spaces and line ends cannot be mistaken
    // for the separators.
    for (const String& line : c->Text()) s += " " + htcli::QuoteAscii(line);
    return s;
  }
  if (dynamic_cast<const TGIFTextExtension*>(&e)) return "text";
  return "application";
}

int GifInfo(const Args& args) {
  if (args.size() != 1) return 2;
  ht::THtGifImage img;
  img.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  std::string out = Str("screen %ld %ld background=%ld aspect=%ld global=%ld sorted=%ld\n",
                        img.Width(), img.Height(), img.BackgroundColorIndex(), img.AspectRatio(),
                        img.GlobalColorTable().Count(), img.GlobalColorTable().Optimized());
  out += Str("frames %ld loop=%ld version=%ld\n", img.FrameCount(), img.LoopCount(),
             long(img.Version()));
  for (int32_t i = 0; i < img.FrameCount(); ++i) {
    ht::THtGIFFrame& f = img.Frame(i);
    out += Str("frame %ld: %ld %ld %ld %ld", i, f.Left(), f.Top(), f.Width(), f.Height());
    // An index of -1 stands for a frame without transparency, since 0 is a valid colour index. A
    // local count of 0 means that the frame's own table is empty.
    out += Str(" interlaced=%ld local=%ld transparent=%ld delay=%ld\n", f.Interlaced(),
               f.ColorTable().Count(), f.Transparent() ? f.FillIndex() : -1, f.Delay());
    for (int32_t k = 0; k < f.Extensions().Count(); ++k)
      out += "  " + ExtensionText(f.Extensions().Extension(k)) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

// The whole model as JSON: screen, tables, frames with their pixel indices in hex.
int GifDump(const Args& args) {
  if (args.size() != 1) return 2;
  ht::THtGifImage img;
  img.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  std::string out =
      Str("{\"screen\":[%ld,%ld],\"background\":%ld,\"loop\":%ld,\"global\":", img.Width(),
          img.Height(), img.BackgroundColorIndex(), img.LoopCount());
  out += PaletteJson(img.GlobalColorTable()) + ",\"frames\":[";
  static const char* hex = "0123456789abcdef";
  for (int32_t i = 0; i < img.FrameCount(); ++i) {
    ht::THtGIFFrame& f = img.Frame(i);
    // The control extension can be missing; delay and disposal are then -1, which keeps "not
    // given" apart from a stored 0.
    const auto* g = f.GraphicControlExtension();
    out += Str(i ? ",{\"left\":%ld,\"top\":%ld,\"width\":%ld,\"height\":%ld"
                 : "{\"left\":%ld,\"top\":%ld,\"width\":%ld,\"height\":%ld",
               f.Left(), f.Top(), f.Width(), f.Height());
    out += Str(",\"interlaced\":%ld,\"transparent\":%ld,\"delay\":%ld,\"disposal\":%ld",
               f.Interlaced(), f.Transparent() ? f.FillIndex() : -1, g ? g->Delay() : -1,
               g ? g->DisposalBits() : -1);
    out += ",\"local\":" + PaletteJson(f.ColorTable()) + ",\"indices\":\"";
    // Two hex digits per pixel, high half first, without separators: index 171 becomes "ab". Pixel
    // n thus stands at character 2 * n of the string.
    for (uint8_t p : f.Data()) {
      out.push_back(hex[p >> 4]);
      out.push_back(hex[p & 15]);
    }
    out += "\"}";
  }
  out += "]}\n";
  htcli::WriteStdout(out);
  return 0;
}

// The output is saved from the loaded image, not copied from the input bytes, so this shows what
// survives a load and a save.
int GifCopy(const Args& args) {
  if (args.size() != 2) return 2;
  ht::THtGifImage img;
  img.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  htcli::WriteOutputFile(args[1], img.SaveToBytes());
  return 0;
}

// Optimises an animation (all frame options, then one merged colour table when asked).
int GifOptimize(const Args& args) {
  if (args.size() < 2) return 2;
  ht::THtGifImage img;
  img.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  using O = ht::TGIFOptimizeOption;
  // The frame options run first, so that OptimizeColorTable, when asked for, works on the frames
  // they leave.
  img.Optimize({O::ooCrop, O::ooMerge, O::ooCleanup, O::ooColorTable});
  if (args.size() > 2 && args[2] == "colortable") img.OptimizeColorTable();
  htcli::WriteOutputFile(args[1], img.SaveToBytes());
  return 0;
}

int GifFrame(const Args& args) {
  if (args.size() != 3) return 2;
  ht::THtGifImage img;
  img.LoadFromBytes(htcli::ReadFileBytes(args[0]));
  // The frame must be selected before Bitmap is asked for, as the call takes no index; no bitmap
  // means exit 1 and no file.
  img.SetFrameIndex(std::stoi(args[1]));
  ht::TGifBitmap* b = img.Bitmap();
  if (!b) return 1;
  std::vector<uint8_t> rgba(size_t(b->Width()) * size_t(b->Height()) * 4);
  for (int32_t y = 0; y < b->Height(); ++y) {
    const uint8_t* src = b->GetScanLine(y);
    // The target rows are packed at four bytes a pixel: with a width of 10, row 2 begins at byte
    // 80. The source row is fetched by GetScanLine, so nothing is assumed about its stride.
    uint8_t* dst = rgba.data() + size_t(y) * size_t(b->Width()) * 4;
    for (int32_t x = 0; x < b->Width(); ++x, dst += 4) {
      if (b->PixelFormat() == ht::THtGIFPixelFormat::gpf32bit) {
        // A 32-bit surface is copied byte for byte, so its order of bytes is the one the PNG
        // writer receives as red, green, blue, alpha.
        for (int c = 0; c < 4; ++c) dst[c] = src[4 * x + c];
      } else {  // a single frame's indexed surface
        const uint8_t i = src[x];
        const auto& p = b->Palette();
        // The palette may be absent or shorter than the index demands; a default colour is used
        // then instead of reading past its end.
        const ht::TGIFColor c = p && i < p->size() ? (*p)[i] : ht::TGIFColor{};
        dst[0] = c.Red;
        dst[1] = c.Green;
        dst[2] = c.Blue;
        // Only the transparent index gets alpha 0, and only when the bitmap is marked transparent;
        // its colour bytes are still filled in.
        dst[3] = b->Transparent() && i == b->TransparentIndex() ? 0 : 255;
      }
    }
  }
  htcli::WriteOutputFile(args[2], htcli::EncodePngRGBA(b->Width(), b->Height(), rgba));
  return 0;
}

// A BMP file (or a bare bitmap header and bits) to GIF; options "flip" (a bottom-up
// file's rows are turned over, the default for BMP files) and "transparent".
int DibToGif(const Args& args) {
  if (args.size() < 2) return 2;
  std::string bytes = htcli::ReadFileBytes(args[0]);
  bool transparent = false;
  // The word is accepted at any place after the two file names; other words are ignored.
  for (size_t i = 2; i < args.size(); ++i) transparent = transparent || args[i] == "transparent";
  size_t start = 0;
  bool flip = false;
  // A BMP starts with a 14-byte file header, which is skipped so that the converter sees the
  // information header first. Input without the "BM" mark is passed from byte 0 and not flipped.
  // The height is the signed little-endian number at bytes 22 to 25: 40 00 00 00 is 64 and flips,
  // C0 FF FF FF is -64 and does not. The casts to uint8_t stop bytes above 127 from being
  // sign-extended.
  if (bytes.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M') {
    start = 14;
    // Bottom-up rows (positive height) are turned over.
    if (bytes.size() >= 26)
      flip = int32_t(uint8_t(bytes[22]) | uint8_t(bytes[23]) << 8 | uint8_t(bytes[24]) << 16 |
                     uint32_t(uint8_t(bytes[25])) << 24) > 0;
  }
  // The input is given a view into bytes, not a string of its own, so bytes must stay alive and
  // unchanged until the conversion is done.
  ht::TGIFInput in(std::string_view(bytes).substr(start));
  std::vector<uint8_t> data;
  ht::THtGifImage::ConvertDIB(in, data, flip, transparent);
  htcli::WriteOutputFile(args[1], std::string(data.begin(), data.end()));
  return 0;
}

}  // namespace

HTCLI_NAMED_COMMAND(gif_info, "gif-info", "FILE",
                    "print a GIF's screen, frames, tables and extensions") {
  return GifInfo(args);
}
HTCLI_NAMED_COMMAND(gif_dump, "gif-dump", "FILE",
                    "print a GIF's tables and frame indices as JSON") {
  return GifDump(args);
}
HTCLI_NAMED_COMMAND(gif_copy, "gif-copy", "FILE OUT", "load a GIF and save it again") {
  return GifCopy(args);
}
HTCLI_NAMED_COMMAND(gif_optimize, "gif-optimize", "FILE OUT [colortable]",
                    "optimise a GIF's frames and save it") {
  return GifOptimize(args);
}
HTCLI_NAMED_COMMAND(gif_frame, "gif-frame", "FILE N OUT.png",
                    "write the composed frame N of a GIF as PNG") {
  return GifFrame(args);
}
HTCLI_NAMED_COMMAND(dib_to_gif, "dib-to-gif", "FILE OUT [transparent]",
                    "convert a BMP file to GIF") {
  return DibToGif(args);
}
