// The charstring interpreter: Type 2 (CFF) and Type 1 glyph programs to paths.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "canvas/matrix.h"  // EAssertionFailed
#include "canvas/path.h"
#include "core/base/math.h"
#include "fonts/cff_font.h"
#include "fonts/otf_glyf.h"

namespace ht {

namespace {

// Runs a glyph program byte by byte: numbers go on Stack, operators take them off and turn them
// into path records in FPath or into the width and side bearing of FGlyph. InterpretCharstring
// builds an interpreter for one program and calls Run, which sets the start state and enters
// Execute. Subroutine calls re-enter Execute one level deeper with the same stack, pen position
// and counters. MoveTo, LineTo and CurveTo keep FX and FY in step with the path and open contours
// as needed. What is left on Stack goes back to the caller, since it can hold a width or the parts
// of an accented glyph.
int32_t Bias(size_t Count, bool Type2) {
  if (!Type2) return 0;
  // Type 2 operands are stored less the bias, so that the short number encodings reach more
  // subroutines: in a list of 500, operand -107 calls entry 0.
  if (Count < 1240) return 107;
  if (Count < 33900) return 1131;
  return 32768;
}

[[noreturn]] void Unknown() {
  throw EHtFontException(u"unknown charpath command");
}

}  // namespace

TCharstringInterpreter::TCharstringInterpreter(TOTFGlyph& AGlyph, const TPSSubroutines& AGlobal,
                                               const TPSSubroutines& ALocal, bool AType2,
                                               THtCustomPath& APath)
    : FGlyph(AGlyph), FGlobal(AGlobal), FLocal(ALocal), FType2(AType2), FPath(APath) {}

// FPoints and FOperators are not reset here, so both limits count per interpreter;
// InterpretCharstring makes a new one for each program.
void TCharstringInterpreter::Run(TCharstring Program) {
  Count = 0;
  Hints = 0;
  WidthPending = FType2;
  FEnded = false;
  FOpen = false;
  const TPointF p = FPath.LastPoint();
  FX = p.X;
  FY = p.Y;
  Execute(Program, 0);
}

void TCharstringInterpreter::Push(int32_t V) {
  if (Count >= kMaxStack) throw EHtFontException(u"Charstring stack overflow");
  Stack[Count++] = V;
}

// An empty stack yields 0 and no error, so a program with too few operands goes on with zeros.
int32_t TCharstringInterpreter::Pop() {
  return Count > 0 ? Stack[--Count] : 0;
}

// In Type 2 mode the first stack-clearing operator may carry the width first.
void TCharstringInterpreter::TakeWidth(bool Take) {
  // Take is the caller's verdict, from the operand count, that a value too many is present. With
  // 50 10 20 before hstem, 50 becomes the width and 10 20 slide to the bottom, where the operators
  // read. The width is still relative to nominalWidthX, which ConvertCFFTables adds.
  if (WidthPending && Take && Count > 0) {
    FGlyph.AdvanceWidth = Stack[0];
    for (int32_t i = 1; i < Count; ++i) Stack[i - 1] = Stack[i];
    --Count;
  }
  // Cleared even when no width was found, or a later odd operand count would be read as one.
  WidthPending = false;
}

// Called before a record is added, so a program over the limit throws without growing the path
// further.
void TCharstringInterpreter::AddPoints(int32_t N) {
  FPoints += N;
  if (FPoints > kMaxPoints) throw EHtFontException(u"Too many points in glyph");
}

void TCharstringInterpreter::MoveTo(float X, float Y) {
  if (FOpen) ClosePath();
  FX = X;
  FY = Y;
  AddPoints(1);
  THtPathRec* r = FPath.Add();
  r->Kind = THtPathRecKind::prMoveTo;
  r->Point = {X, Y};
  FOpen = true;
}

void TCharstringInterpreter::LineTo(float X, float Y) {
  // Drawing after a close needs a new start record. It must come before FX and FY are overwritten,
  // or the contour would begin at its own second point.
  if (!FOpen) MoveTo(FX, FY);
  FX = X;
  FY = Y;
  AddPoints(1);
  THtPathRec* r = FPath.Add();
  r->Kind = THtPathRecKind::prLineTo;
  r->Point = {X, Y};
}

void TCharstringInterpreter::CurveTo(float X1, float Y1, float X2, float Y2, float X3, float Y3) {
  if (!FOpen) MoveTo(FX, FY);
  FX = X3;
  FY = Y3;
  AddPoints(4);  // two quadratic segments once converted
  THtPathRec* r = FPath.Add();
  r->Kind = THtPathRecKind::prCurveTo;
  r->Points = {{X1, Y1}, {X2, Y2}, {X3, Y3}};
}

void TCharstringInterpreter::ClosePath() {
  // With no contour open nothing is added, so closepath followed by endchar leaves a single close
  // record.
  if (!FOpen) return;
  FPath.Add()->Kind = THtPathRecKind::prCloseFigure;
  FOpen = false;
}

void TCharstringInterpreter::CallSubr(const TPSSubroutines& Subrs, int32_t Depth) {
  // Summed in 64 bits, since an operand near the int32 limit plus the bias would overflow.
  const int64_t index = int64_t(Pop()) + Bias(Subrs.size(), FType2);
  if (index < 0) throw EAssertionFailed(u"Assertion failure");
  // An index past the end drops the operands and lets the calling program go on, while a negative
  // one throws.
  if (index >= int64_t(Subrs.size())) {
    Count = 0;
    return;
  }
  // Bounds the recursion through Execute, so a subroutine that calls itself ends in an exception
  // and not in an exhausted call stack.
  if (Depth >= kMaxDepth) throw EHtFontException(u"Charstring subroutines nested too deep");
  Execute(Subrs[size_t(index)], Depth + 1);
}

// Type 1 othersubrs: 0 to 2 are flex, 3 hint replacement; the others hand their
// arguments back to `pop`.
void TCharstringInterpreter::CallOtherSubr() {
  const int32_t number = Pop();
  int32_t n = Pop();
  // A count the stack cannot satisfy is cut to what is there, which keeps the copied range inside
  // Stack.
  if (n < 0 || n > Count) n = Count;
  std::vector<int32_t> args(Stack + Count - n, Stack + Count);
  Count -= n;
  FPSStack.clear();
  switch (number) {
    case 1:
      // From here on the move operators collect points and start no contour, until othersubr 0
      // draws them.
      FFlex = true;
      FFlexPoints.clear();
      break;
    case 2:
      break;
    case 0: {
      // The reference point and six points of two curves were collected by the moves.
      if (FFlex && FFlexPoints.size() >= 14) {
        // The last 12 floats are the six curve points, already absolute; the reference point
        // before them is skipped.
        const float* p = FFlexPoints.data() + FFlexPoints.size() - 12;
        FFlex = false;
        CurveTo(p[0], p[1], p[2], p[3], p[4], p[5]);
        CurveTo(p[6], p[7], p[8], p[9], p[10], p[11]);
      }
      FFlex = false;
      auto whole = [](float V) { return int32_t(std::clamp(std::round(V), -2.0e9f, 2.0e9f)); };
      // pop takes from the back, so X comes out first and then Y, the order setcurrentpoint
      // expects.
      FPSStack = {whole(FY), whole(FX)};
      break;
    }
    // Stored in reverse so that the first argument is popped first: 4 5 is kept as 5 4, and pop
    // gives 4.
    default:
      // Hint replacement (3) gives back its subroutine number; the rest their arguments.
      for (auto it = args.rbegin(); it != args.rend(); ++it) FPSStack.push_back(*it);
      break;
  }
}

// Drawing operators read operands by index from the bottom of Stack and then set Count to 0; the
// arithmetic ones mostly work at the top through Pop and Push. A program that runs out of bytes
// without return or endchar simply leaves the loop.
void TCharstringInterpreter::Execute(TCharstring Program, int32_t Depth) {
  const uint8_t* d = Program.data();
  const size_t n = Program.size();
  size_t i = 0;
  // A missing operand reads as 0, so no stale slot above Count is used.
  auto arg = [this](int32_t k) -> float { return k < Count ? float(Stack[k]) : 0.0f; };
  auto iarg = [this](int32_t k) -> int32_t { return k < Count ? Stack[k] : 0; };
  auto move = [this](float dx, float dy) {
    // Within a flex the pen advances but no record is written, as a real move would break the
    // contour in two.
    if (FFlex) {
      FX += dx;
      FY += dy;
      FFlexPoints.push_back(FX);
      FFlexPoints.push_back(FY);
      return;
    }
    MoveTo(FX + dx, FY + dy);
  };
  // Each pair is relative to the point before it: from pen (10, 10), the values 1 2 3 4 5 6 give
  // (11, 12), (14, 16) and (19, 22).
  auto rcurve = [this](float a, float b, float c, float e, float f, float g) {
    const float x1 = FX + a, y1 = FY + b, x2 = x1 + c, y2 = y1 + e;
    CurveTo(x1, y1, x2, y2, x2 + f, y2 + g);
  };
  // FEnded is tested as well, so that endchar inside a subroutine also stops the loops of its
  // callers.
  while (i < n && !FEnded) {
    const uint8_t b = d[i++];
    if (b >= 32 || b == 28) {
      int32_t v = 0;
      if (b >= 32 && b <= 246) {
        v = int32_t(b) - 139;
      } else if (b >= 247 && b <= 250) {
        // Two bytes cover 108 to 1131: 247 then 0 is 108, and 250 then 255 is 768 + 255 + 108. A
        // byte past the end reads as 0.
        v = (int32_t(b) - 247) * 256 + (i < n ? d[i++] : 0) + 108;
      } else if (b >= 251 && b <= 254) {
        v = -(int32_t(b) - 251) * 256 - (i < n ? d[i++] : 0) - 108;
      } else if (b == 28) {
        uint32_t u = 0;
        for (int k = 0; k < 2; ++k) u = u << 8 | (i < n ? d[i++] : 0);
        // The int16 step carries the sign: FF 9C is 65436 unsigned and becomes -100.
        v = int16_t(uint16_t(u));
      } else {  // 255
        uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u = u << 8 | (i < n ? d[i++] : 0);
        v = int32_t(u);
        // The division truncates toward zero, so 1.5 becomes 1 and -1.5 becomes -1.
        if (FType2) v /= 65536;  // 16.16 fixed, integer part
      }
      Push(v);
      continue;
    }
    if (++FOperators > kMaxOperators) throw EHtFontException(u"Charstring operator limit exceeded");
    int32_t op = b;
    // Two-byte operators become 1200 plus the second byte. An escape at the very end gives 1456,
    // which has no case and so throws.
    if (b == 12) op = 1200 + (i < n ? d[i++] : 256);
    // Calls and returns leave the width question open, because the first stack-clearing operator
    // may sit inside a subroutine.
    if (op != 10 && op != 11 && op != 29) {
      switch (op) {
        case 1:
        case 3:
        case 18:
        case 23:
        case 19:
        case 20:
          // Stem operands come in pairs, so an odd count means a width in front.
          TakeWidth(Count % 2 == 1);
          break;
        case 21:
          TakeWidth(Count % 2 == 1);
          break;
        case 4:
        case 22:
          TakeWidth(Count > 1);
          break;
        case 14:
          // A width before endchar's accented-character arguments.
          TakeWidth(Count == 5);
          break;
        default:
          WidthPending = false;
      }
    }
    switch (op) {
      case 1:
      case 3:
      case 18:
      case 23:  // hstem vstem hstemhm vstemhm
        Hints += Count / 2;
        Count = 0;
        break;
      case 19:
      case 20: {  // hintmask cntrmask
        // Operands still present at a mask are stems given without their own operator, and they
        // count toward the size of the mask.
        Hints += Count / 2;
        Count = 0;
        // The mask has one bit per stem, rounded up to bytes, so 9 stems skip 2. Without the skip
        // its bytes would run as operators.
        i += size_t(std::max(1, (Hints + 7) / 8));
        break;
      }
      case 21:  // rmoveto
        move(arg(0), arg(1));
        Count = 0;
        break;
      case 22:  // hmoveto
        move(arg(0), 0);
        Count = 0;
        break;
      case 4:  // vmoveto
        move(0, arg(0));
        Count = 0;
        break;
      case 5:  // rlineto
        for (int32_t k = 0; k + 1 < Count; k += 2) LineTo(FX + arg(k), FY + arg(k + 1));
        Count = 0;
        break;
      case 6:
      case 7: {  // hlineto vlineto
        bool horizontal = op == 6;
        // The direction flips with each operand: 10 20 30 hlineto goes 10 in x, 20 in y, then 30
        // in x.
        for (int32_t k = 0; k < Count; ++k, horizontal = !horizontal)
          if (horizontal)
            LineTo(FX + arg(k), FY);
          else
            LineTo(FX, FY + arg(k));
        Count = 0;
        break;
      }
      case 8:  // rrcurveto
        for (int32_t k = 0; k + 5 < Count; k += 6)
          rcurve(arg(k), arg(k + 1), arg(k + 2), arg(k + 3), arg(k + 4), arg(k + 5));
        Count = 0;
        break;
      case 24: {  // rcurveline
        int32_t k = 0;
        // Curves are taken while two operands remain for the closing line: of 8, six make the
        // curve and two the line.
        for (; k + 5 < Count - 2; k += 6)
          rcurve(arg(k), arg(k + 1), arg(k + 2), arg(k + 3), arg(k + 4), arg(k + 5));
        if (k + 1 < Count) LineTo(FX + arg(k), FY + arg(k + 1));
        Count = 0;
        break;
      }
      case 25: {  // rlinecurve
        int32_t k = 0;
        for (; k + 1 < Count - 6; k += 2) LineTo(FX + arg(k), FY + arg(k + 1));
        if (k + 5 < Count)
          rcurve(arg(k), arg(k + 1), arg(k + 2), arg(k + 3), arg(k + 4), arg(k + 5));
        Count = 0;
        break;
      }
      case 26: {  // vvcurveto
        int32_t k = 0;
        float dx1 = 0;
        // An odd count puts a sideways step in front. It bends the start of the first curve alone;
        // the later ones start vertical.
        if (Count % 2 == 1) dx1 = arg(k++);
        for (; k + 3 < Count; k += 4) {
          rcurve(dx1, arg(k), arg(k + 1), arg(k + 2), 0, arg(k + 3));
          dx1 = 0;
        }
        Count = 0;
        break;
      }
      case 27: {  // hhcurveto
        int32_t k = 0;
        float dy1 = 0;
        if (Count % 2 == 1) dy1 = arg(k++);
        for (; k + 3 < Count; k += 4) {
          rcurve(arg(k), dy1, arg(k + 1), arg(k + 2), arg(k + 3), 0);
          dy1 = 0;
        }
        Count = 0;
        break;
      }
      case 30:
      case 31: {  // vhcurveto hvcurveto
        bool horizontal = op == 31;
        for (int32_t k = 0; k + 3 < Count; k += 4, horizontal = !horizontal) {
          // An operand left over at the final curve supplies the end coordinate that is otherwise
          // 0: with 9 operands, the curve at k = 4 reads arg(8).
          const float last = k + 5 == Count ? arg(k + 4) : 0;
          if (horizontal)
            rcurve(arg(k), 0, arg(k + 1), arg(k + 2), last, arg(k + 3));
          else
            rcurve(0, arg(k), arg(k + 1), arg(k + 2), arg(k + 3), last);
        }
        Count = 0;
        break;
      }
      case 9:  // closepath
        ClosePath();
        Count = 0;
        break;
      case 10:  // callsubr
        CallSubr(FLocal, Depth);
        break;
      case 29:  // callgsubr
        CallSubr(FGlobal, Depth);
        break;
      case 11:  // return
        return;
      case 14:  // endchar
        ClosePath();
        FEnded = true;
        return;
      case 13:  // hsbw
        FGlyph.LeftSideBearing = iarg(0);
        FGlyph.AdvanceWidth = iarg(1);
        // In Type 1 the side bearing places the pen before anything is drawn. No record is
        // written, so the first move is relative to it.
        if (!FType2 && FPath.Empty()) {
          FX = arg(0);
          FY = 0;
        }
        Count = 0;
        break;
      case 1207:  // sbw
        FGlyph.LeftSideBearing = iarg(0);
        FGlyph.AdvanceWidth = iarg(2);
        if (!FType2 && FPath.Empty()) {
          FX = arg(0);
          FY = arg(1);
        }
        Count = 0;
        break;
      case 1233:  // setcurrentpoint
        Count = 0;
        break;
      case 1216:  // callothersubr
        CallOtherSubr();
        break;
      case 1217:  // pop
        if (FPSStack.empty()) {
          Push(0);
        } else {
          Push(FPSStack.back());
          FPSStack.pop_back();
        }
        break;
      case 0:
      case 16:
      case 17:
      case 1206:  // seac
        if (!FType2 && Count >= 5) {
          // asb adx ady bchar achar: the glyph is the base and the accent, the accent's
          // origin moved by adx + sbx - asb; left as endchar's arguments are in Type 2.
          const int32_t asb = Stack[Count - 5];
          // Wrapping as add and sub do: a broken program's numbers may be any.
          Stack[Count - 5] = int32_t(uint32_t(Stack[Count - 4]) +
                                     uint32_t(FGlyph.LeftSideBearing) - uint32_t(asb));
          // Closes the gap left by the old adx: with asb 50, adx 200 and a side bearing of 40, the
          // top four become 190 ady bchar achar, which ConvertGlyph reads.
          for (int32_t k = Count - 4; k < Count - 1; ++k) Stack[k] = Stack[k + 1];
          --Count;
          ClosePath();
          FEnded = true;
          return;
        }
        Count = 0;
        break;
      case 1200:
      case 1201:
      case 1202:
      case 1208:
      case 1238:
        Count = 0;
        break;
      case 1203: {  // and
        const int32_t b2 = Pop(), a2 = Pop();
        Push(a2 != 0 && b2 != 0 ? 1 : 0);
        break;
      }
      case 1204: {  // or
        const int32_t b2 = Pop(), a2 = Pop();
        Push(a2 != 0 || b2 != 0 ? 1 : 0);
        break;
      }
      case 1205:  // not
        Push(Pop() == 0 ? 1 : 0);
        break;
      case 1209: {  // abs
        const int32_t v = Pop();
        Push(v == INT32_MIN ? INT32_MAX : std::abs(v));
        break;
      }
      case 1210: {  // add
        const int32_t b2 = Pop(), a2 = Pop();
        // Unsigned arithmetic wraps, where signed overflow would be undefined.
        Push(int32_t(uint32_t(a2) + uint32_t(b2)));
        break;
      }
      case 1211: {  // sub
        const int32_t b2 = Pop(), a2 = Pop();
        Push(int32_t(uint32_t(a2) - uint32_t(b2)));
        break;
      }
      case 1212: {  // div
        const int32_t b2 = Pop(), a2 = Pop();
        // The two divisions C++ leaves undefined give 0; the others truncate, so 7 by 2 is 3.
        Push(b2 == 0 || (b2 == -1 && a2 == INT32_MIN) ? 0 : a2 / b2);
        break;
      }
      case 1214: {  // neg
        const int32_t v = Pop();
        Push(int32_t(0u - uint32_t(v)));
        break;
      }
      case 1215: {  // eq
        const int32_t b2 = Pop(), a2 = Pop();
        Push(a2 == b2 ? 1 : 0);
        break;
      }
      case 1218:  // drop
        Pop();
        break;
      case 1222: {  // ifelse
        const int32_t v2 = Pop(), v1 = Pop(), s2 = Pop(), s1 = Pop();
        Push(s1 <= s2 ? v1 : v2);
        break;
      }
      case 1224: {  // mul
        const int32_t b2 = Pop(), a2 = Pop();
        Push(int32_t(uint32_t(a2) * uint32_t(b2)));
        break;
      }
      case 1226: {  // sqrt
        const int32_t v = Pop();
        Push(v <= 0 ? 0 : int32_t(RoundHalfEven(std::sqrt(double(v)))));
        break;
      }
      case 1227: {  // dup
        const int32_t v = Count > 0 ? Stack[Count - 1] : 0;
        Push(v);
        break;
      }
      case 1228:  // exch
        if (Count >= 2) std::swap(Stack[Count - 1], Stack[Count - 2]);
        break;
      case 1229: {  // index
        if (Count == 0) break;
        const int32_t k = Stack[0];
        for (int32_t j = 1; j < Count; ++j) Stack[j - 1] = Stack[j];
        --Count;
        if (k >= 0 && k < Count) Push(Stack[Count - 1 - k]);
        break;
      }
      case 1235: {  // flex
        if (Count >= 12) {
          rcurve(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5));
          rcurve(arg(6), arg(7), arg(8), arg(9), arg(10), arg(11));
        }
        Count = 0;
        break;
      }
      case 1234: {  // hflex
        if (Count >= 7) {
          // This flex ends at the height it started from, so the start is saved before rcurve
          // moves the pen.
          const float y0 = FY;
          rcurve(arg(0), 0, arg(1), arg(2), arg(3), 0);
          const float x1 = FX + arg(4), x2 = x1 + arg(5), x3 = x2 + arg(6);
          CurveTo(x1, FY, x2, y0, x3, y0);
        }
        Count = 0;
        break;
      }
      case 1236: {  // hflex1
        if (Count >= 9) {
          const float y0 = FY;
          rcurve(arg(0), arg(1), arg(2), arg(3), arg(4), 0);
          const float x1 = FX + arg(5), x2 = x1 + arg(6), y2 = FY + arg(7), x3 = x2 + arg(8);
          CurveTo(x1, FY, x2, y2, x3, y0);
        }
        Count = 0;
        break;
      }
      case 1237: {  // flex1
        if (Count >= 11) {
          const float x0 = FX, y0 = FY;
          float dx = 0, dy = 0;
          // The sum of the first five pairs decides the main direction. The last operand runs
          // along it and the other coordinate returns to its start: sums of 100 and 5 end at x0 +
          // 100 + arg(10), y0.
          for (int32_t k = 0; k < 10; k += 2) {
            dx += arg(k);
            dy += arg(k + 1);
          }
          rcurve(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5));
          const float x1 = FX + arg(6), y1 = FY + arg(7), x2 = x1 + arg(8), y2 = y1 + arg(9);
          if (std::fabs(dx) > std::fabs(dy))
            CurveTo(x1, y1, x2, y2, x0 + dx + arg(10), y0);
          else
            CurveTo(x1, y1, x2, y2, x0, y0 + dy + arg(10));
        }
        Count = 0;
        break;
      }
      default:
        Unknown();
    }
  }
}

std::vector<int32_t> InterpretCharstring(TOTFGlyph& Glyph, TCharstring Charstring,
                                         const TPSSubroutines& Global, const TPSSubroutines& Local,
                                         bool Type2, THtCustomPath& Path) {
  auto it = std::make_unique<TCharstringInterpreter>(Glyph, Global, Local, Type2, Path);
  it->Run(Charstring);
  // endchar and seac do not clear the stack, so their operands are still here to be copied out.
  return std::vector<int32_t>(it->Stack, it->Stack + it->Count);
}

}  // namespace ht
