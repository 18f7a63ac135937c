// The packing records: one BestFill of a range with one box size, or the split
// between two sizes, printed as JSON for the packing oracle.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/packing/packing_records.h"
#include "command.h"
#include "core/base/string.h"

namespace {

// The whole string must be one finite number of magnitude up to a million, so "12mm" and "inf" are
// refused while negative numbers pass. The output is left as it was on failure.
bool ReadFloat(const std::string& s, float& v) {
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (s.empty() || *end || !std::isfinite(d) || std::fabs(d) > 1e6) return false;
  v = float(d);
  return true;
}

// "DX,DY,DZ" (an "x" separates as well).
bool ReadSize(std::string s, float (&v)[3]) {
  // With one separator left, "10x20x30" is split just like "10,20,30".
  for (char& c : s)
    if (c == 'x') c = ',';
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = s.find(',', start);
    // The first two numbers must be followed by a comma and the third must not: "1,2" fails at the
    // second number and "1,2,3,4" at the third.
    if ((i < 2) != (comma != std::string::npos)) return false;
    if (!ReadFloat(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                   v[i]))
      return false;
    // After the third number there is no comma and the sum wraps to 0, but the loop ends there and
    // start is not used again.
    start = comma + 1;
  }
  return true;
}

// Zero is a valid count; signs below zero, leftovers and values above a million are refused.
bool ReadCount(const std::string& s, int32_t& v) {
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || n < 0 || n > 1000000) return false;
  v = int32_t(n);
  return true;
}

void PrintFloat(float f) {
  // Nine significant digits are enough to read the same float back; 0.1f prints as 0.100000001.
  std::printf("%.9g", double(f));
}

}  // namespace

HTCLI_COMMAND(pack, "RANGE BOX SPACE MAX [BOX2 MAX2]",
              "fill the range DX,DY,DZ from the origin with boxes BX,BY,BZ (BestFill, at most MAX) "
              "or, given a second size, split it along Y (BestFillSplit); prints "
              "{\"count\":N,\"left\":L,\"right\":R,\"items\":[[x,y,z,dx,dy,dz],...],\"json\":AsJSON} "
              "with the records' own coordinates (Z is the height)") {
  if (args.size() != 4 && args.size() != 6) return 2;
  float range[3], box[3], box2[3] = {0, 0, 0}, space = 0;
  int32_t max = 0, max2 = 0;
  // The second size and count are looked at only when six arguments came, as the short circuit
  // keeps indexes 4 and 5 out of reach otherwise.
  if (!ReadSize(args[0], range) || !ReadSize(args[1], box) || !ReadFloat(args[2], space) ||
      !ReadCount(args[3], max) ||
      (args.size() == 6 && (!ReadSize(args[4], box2) || !ReadCount(args[5], max2)))) {
    std::cerr << "pack: sizes are three numbers DX,DY,DZ, counts 0 to 1000000\n";
    return 2;
  }
  const app::TBox3d r = app::TBox3d::Create(0, 0, 0, range[0], range[1], range[2]);
  app::TBox3dContainer c;
  int32_t left = 0, right = 0;
  if (args.size() == 6) {
    c.BestFillSplit(r, box[0], box[1], box[2], box2[0], box2[1], box2[2], space, max, max2, left,
                    right);
  } else {
    c.BestFill(r, box[0], box[1], box[2], space, max);
    // With one box size the records all count as left, and right stays 0.
    left = c.Count();
  }
  std::printf("{\"count\":%d,\"left\":%d,\"right\":%d,\"items\":[", c.Count(), left, right);
  for (size_t i = 0; i < c.Items.size(); ++i) {
    const app::TBox3d& b = c.Items[i];
    std::printf(i ? ",[" : "[");
    // The order here is the order of the numbers in each printed item.
    const float v[6] = {b.X, b.Y, b.Z, b.DX, b.DY, b.DZ};
    for (int k = 0; k < 6; ++k) {
      if (k) std::printf(",");
      PrintFloat(v[k]);
    }
    std::printf("]");
  }
  // The records' own JSON goes in without quotes, as a nested value and not as a string.
  std::printf("],\"json\":%s}\n", ht::StringToUtf8(c.AsJSON()).c_str());
  return 0;
}
