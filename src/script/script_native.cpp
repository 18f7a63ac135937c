// Calls of functions that scripts declare "external": an export of a native
// library, loaded with dlopen and called through libffi. Only programs whose host
// allows native calls may make them; outside documents never can.
#include <dlfcn.h>
#include <ffi.h>

#include <array>

#include "core/base/exception.h"
#include "core/base/shared_library.h"
#include "script/script_parser.h"

namespace ht {

namespace {

// libffi, opened on the first native call (core/base/shared_library.h says why it
// is not linked): its two calls and the three argument types scripts pass.
struct TFfiLibrary {
  // The types are taken from the declarations in ffi.h with decltype, which does not evaluate its
  // operand and so needs no link to the library.
  decltype(&::ffi_prep_cif) PrepareCall;
  decltype(&::ffi_call) Call;
  ffi_type* UInt16;
  ffi_type* SInt32;
  ffi_type* Pointer;
};

const TFfiLibrary& FfiLibrary() {
  using T = TFfiLibrary;
  // Filled once, by the first caller. If opening throws, the static stays uninitialised and the
  // next native call tries again.
  static const T table = OpenSharedLibraryTable<T>("libffi.so.8", "libffi", {
      {&T::PrepareCall, "ffi_prep_cif"},
      {&T::Call, "ffi_call"},
      {&T::UInt16, "ffi_type_uint16"},
      {&T::SInt32, "ffi_type_sint32"},
      {&T::Pointer, "ffi_type_pointer"},
  });
  return table;
}

}  // namespace

// Resolves library and export on first use and keeps both in the function object, then marshals at
// most seven arguments and calls. The result is read as a 32-bit integer whatever type the script
// declared.
Variant TScriptFunc::CallExternal(THtScriptParser* parser, TScriptStack& stack, int32_t stackTop,
                                  int32_t paramCount) {
  // Must come before dlopen, because loading a library already runs its initialisation code.
  if (!parser->AllowNativeCalls || (parser->Restricted && !parser->IsAllowed(fName)))
    parser->RaiseScriptError(u"Native calls are not allowed: function " + fName);
  if (!DllInstance) {
    DllInstance = dlopen(StringToUtf8(DllName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!DllInstance) parser->RaiseScriptError(u"Can't load library '" + DllName + u"'");
  }
  const String exportName = ExportName.empty() ? FunName : ExportName;
  if (!FuncPtr) {
    FuncPtr = dlsym(DllInstance, StringToUtf8(exportName).c_str());
    if (!FuncPtr)
      parser->RaiseScriptError(u"Function '" + exportName + u"' not found in module '" + DllName +
                               u"'");
  }
  const TFfiLibrary* ffi = nullptr;
  try {
    ffi = &FfiLibrary();
  } catch (const Exception& e) {
    parser->RaiseScriptError(e.Message());
  }
  constexpr int32_t kMaxExternalParams = 7;
  const int32_t count = std::min(ParamCount, kMaxExternalParams);
  // libffi receives addresses, not values, so these arrays must stay in place until Call returns.
  // Each argument uses the slot of its own index in the array of its kind.
  std::array<ffi_type*, kMaxExternalParams> types{};
  std::array<void*, kMaxExternalParams> values{};
  std::array<int32_t, kMaxExternalParams> ints{};
  std::array<uint16_t, kMaxExternalParams> words{};
  std::array<String, kMaxExternalParams> texts;
  std::array<const Char*, kMaxExternalParams> pointers{};
  // The arguments are the top paramCount entries: with stackTop 5 and paramCount 3 they lie at 3,
  // 4 and 5. Parameters beyond those passed take their declared defaults.
  const int32_t first = stackTop - paramCount + 1;
  for (int32_t i = 0; i < count; ++i) {
    const Variant v =
        i < paramCount ? stack[size_t(first + i)]->Value() : Params[size_t(i)].DefaultValue;
    switch (Params[size_t(i)].ParamType) {
      case 2:
        words[size_t(i)] = uint16_t(v.AsInt64());
        types[size_t(i)] = ffi->UInt16;
        values[size_t(i)] = &words[size_t(i)];
        break;
      case 3:
      case 11:
      case 17:
        // A true boolean is passed as -1, all bits set; other values are cut to 32 bits.
        ints[size_t(i)] = v.IsBoolean() ? (v.AsBoolean() ? -1 : 0) : int32_t(v.AsInt64());
        types[size_t(i)] = ffi->SInt32;
        values[size_t(i)] = &ints[size_t(i)];
        break;
      case 8:
        texts[size_t(i)] = VarToStr(v);
        pointers[size_t(i)] = texts[size_t(i)].c_str();
        types[size_t(i)] = ffi->Pointer;
        // The argument is the pointer itself, so libffi needs the address of the pointer; texts
        // owns the characters it leads to.
        values[size_t(i)] = &pointers[size_t(i)];
        break;
      default:
        throw EHtScriptException("Incorrect external function parameter type");
    }
  }
  ffi_cif cif;
  if (ffi->PrepareCall(&cif, FFI_DEFAULT_ABI, unsigned(count), ffi->SInt32, types.data()) !=
      FFI_OK)
    throw EHtScriptException("Incorrect external function parameter type");
  // libffi widens small integer results to a full ffi_arg, so an int32_t here would be too small
  // to receive one.
  ffi_arg result = 0;
  ffi->Call(&cif, FFI_FN(FuncPtr), &result, values.data());
  return Variant(int32_t(result));
}

}  // namespace ht
