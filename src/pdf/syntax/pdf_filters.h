// Stream filters of PDF: Flate, LZW, ASCII85, ASCIIHex, RunLength and the PNG
// and TIFF predictors. Corrupt data never raises: the result ends where
// decoding stops. Every result is cut at MaxSize bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ht {

class TPDFStreamObject;

std::string PDFDecodeFlate(std::string_view In, int64_t MaxSize);
// EarlyChange 1 (the default) widens codes one code before the table fills.
std::string PDFDecodeLZW(std::string_view In, int64_t MaxSize, int EarlyChange = 1);
std::string PDFDecodeASCII85(std::string_view In, int64_t MaxSize);
std::string PDFDecodeASCIIHex(std::string_view In);
std::string PDFDecodeRunLength(std::string_view In, int64_t MaxSize);
// Predictor 2 (TIFF) or the PNG predictors (10-15); an output larger than
// MaxSize gives no data. Data handed over is decoded in its own buffer.
std::string PDFPredictorDecode(std::string_view In, int Predictor, int Colors, int Columns,
                               int BitsPerComponent, int64_t MaxSize);
std::string PDFPredictorDecode(std::string&& In, int Predictor, int Colors, int Columns,
                               int BitsPerComponent, int64_t MaxSize);

// The picture codecs, which the filter chain passes through: when the stream's
// last filter is CCITTFaxDecode (CCF) or JBIG2Decode, Data (the stream's data
// after the general filters) is replaced by the rows the CCITT decoder or the
// JBIG2 decoder (with the JBIG2Globals stream of DecodeParms) gives. Returns
// false, Data unchanged, for other streams; decoding errors raise.
bool PDFDecodePictureCodec(TPDFStreamObject& Stream, std::string& Data);

}  // namespace ht
