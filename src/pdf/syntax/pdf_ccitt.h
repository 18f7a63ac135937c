// CCITT fax decoding of PDF images (CCITTFaxDecode): Group 3 one-dimensional
// (K = 0), Group 3 mixed one- and two-dimensional (K > 0) and Group 4 (K < 0)
// coding, with the run-length codes of ITU-T T.4 and the two-dimensional modes
// of T.4 and T.6.
//
// The result is rows of Columns / 8 (rounded up) bytes, column 0 in the top bit
// of the first byte, a 1 bit white (black with BlackIs1); pad bits are 0. Bits
// read past the end of the data count as 0. The first malformed code ends the
// decoding with EHtOfficeException "Incorrect CCITT image in PDF"; so does an
// image over the pixel cap (Columns x Rows, or the rows decoded when Rows is 0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ht {

class TPDFObject;

class TPDFCCITTFaxDecoder {
 public:
  // DecodeParms: a dictionary, or an array whose first dictionary item is used;
  // anything else (or nothing) gives the defaults.
  explicit TPDFCCITTFaxDecoder(TPDFObject* DecodeParms);
  TPDFCCITTFaxDecoder(int32_t AK, int32_t AColumns, int32_t ARows, bool ABlackIs1,
                      bool AEncodedByteAlign)
      : K(AK), EncodedByteAlign(AEncodedByteAlign), BlackIs1(ABlackIs1), Columns(AColumns),
        Rows(ARows) {}

  // Replaces Data by the decoded rows.
  void Decode(std::string& Data);

  int32_t K = 0;
  bool EncodedByteAlign = false;
  bool BlackIs1 = false;
  int32_t Columns = 1728;
  int32_t Rows = 0;

 private:
  struct TState;
};

}  // namespace ht
