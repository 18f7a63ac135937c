// The handlers of the RTF reader that write more than styled text: pictures (\pict,
// \shppict), the page background (\background), text boxes of shapes (\shpinst), the
// embedded-object placeholder (\objattph) and fields (\fldinst, \fldrslt).
//
// Metafile pictures (EMF, WMF) become inline SVG through the process's image
// converter; other pictures, and metafiles without a converter, become img
// elements, their bytes inline as Base64 (EmbedImages) or appended to the picture
// list and referenced by the document's ImagePrefix and their index.
//
// Limits: hexadecimal picture data and \bin take at most the bytes that remain and a
// picture at most 256 MiB; picture sizes above 32,767 pixels are held at 32,767.
#pragma once

#include <cstdint>

namespace ht {

class TRTFProcessor;

// True once the words of this unit are added to the control-word table (at start-up);
// a program that runs the processor refers to it so that the linker keeps this unit.
extern const bool kRTFPictureWordsAdded;

constexpr int64_t kMaxRTFPictureBytes = int64_t(256) << 20;

void ReadPicture(TRTFProcessor& P);
void ReadBackground(TRTFProcessor& P);
void ReadShapeProperty(TRTFProcessor& P);
void DoShpInst(TRTFProcessor& P);
void DoShpLeft(TRTFProcessor& P);
void DoShpTop(TRTFProcessor& P);
void DoShpRight(TRTFProcessor& P);
void DoShpBottom(TRTFProcessor& P);
void DoObjAttPh(TRTFProcessor& P);
void ReadFieldInstruction(TRTFProcessor& P);
void DoFldRslt(TRTFProcessor& P);

}  // namespace ht
