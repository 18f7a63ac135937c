#include "script/script_library.h"

#include "core/base/exception.h"
#include "script/script_objects.h"
#include "script/script_parser.h"

namespace ht {

namespace {

// "_createarray" / "MakeArray": a variant array of the arguments; a range is
// stored as the two-element array [low, high].
void CreateArray(THtScriptParser*, TScriptStack& stack, int32_t top, int32_t count, Variant& res) {
  std::vector<Variant> items;
  items.reserve(size_t(count));
  for (int32_t i = top - count + 1; i <= top; ++i) {
    Variant v = stack[size_t(i)]->Value();
    if (IsRangeVariant(v)) {
      int64_t lo = 0, hi = 0;
      RangeBounds(v, lo, hi);
      v = Variant::Array({Variant(lo), Variant(hi)});
    }
    items.push_back(std::move(v));
  }
  res = Variant::Array(std::move(items));
}

void ExceptionMessage(THtScriptParser* p, TScriptStack&, int32_t, int32_t, Variant& res) {
  res = Variant(String());
  if (const TScriptException* e = p->ExceptionObject.As<TScriptException>())
    res = Variant(e->Message);
}

}  // namespace

void RegisterCoreLibrary(THtScriptGlobal* g) {
  g->RegisterMagic(u"_createarray", -1, 0x2000, CreateArray);
  g->RegisterMagic(u"MakeArray", -1, 0x2000, CreateArray,
                   u"function MakeArray(item1, ..itemN): array");
  g->RegisterMagic(u"ExceptionMessage", 0, dtString, ExceptionMessage,
                   u"function ExceptionMessage: string");

  g->fConstList.AddConst(u"nil", ObjecttoVariant(ReflectObject{}));
  g->fConstList.AddConst(u"Null", Variant::Null());
  g->fConstList.AddConst(u"MaxInt", Variant(int32_t(2147483647)));
  g->fConstList.AddConst(u"MaxWord", Variant(uint16_t(65535)));
  g->fConstList.AddConst(u"Pi", Variant(3.141592653589793));
  g->fConstList.AddConst(u"sLineBreak", Variant(String(u"\r\n")));

  g->RegisterHostClass(Reflect::ClassOf<TScriptException>(), u"Exception");
  g->RegisterHostClass(Reflect::ClassOf<TScriptCustomException>(), u"ECustomException");
}

}  // namespace ht
