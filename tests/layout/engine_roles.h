// The two roles every layout suite runs in: the main configuration (the Qt
// role's traits) and the wxWidgets role (WxBindingTraits). One engine serves
// both; a suite takes the role as its value parameter and expects the same
// boxes, lines, records, pages, events and HTML in both, except where the table
// of known differences below names a trait that makes them differ.
//
// A fixture that owns its configuration builds it on RoleBinding(GetParam())
// and passes the test canvas explicitly (the wx role has no default canvas
// class); one that uses the process's configuration takes RoleConfig(GetParam())
// (MainEngineConfig() or WxEngineConfig()). HT_ENGINE_ROLES(Suite) instantiates
// a suite in both roles, named "Main" and "Wx".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "layout/document/binding.h"
#include "layout/document/engine_config.h"
#include "test_util.h"

namespace ht {

enum class TEngineRole { Main, Wx };

inline THtBindingTraits RoleTraits(TEngineRole Role) {
  return Role == TEngineRole::Wx ? WxBindingTraits() : THtBindingTraits();
}

// A headless binding with the role's traits.
inline std::unique_ptr<IHtBinding> RoleBinding(TEngineRole Role) {
  return std::make_unique<THtHeadlessBinding>(RoleTraits(Role));
}

// The process's configuration of the role, started.
inline THtEngineConfig& RoleConfig(TEngineRole Role) {
  THtEngineConfig& c = Role == TEngineRole::Wx ? WxEngineConfig() : MainEngineConfig();
  c.Start();
  return c;
}

inline std::string RoleName(const ::testing::TestParamInfo<TEngineRole>& Info) {
  return Info.param == TEngineRole::Wx ? "Wx" : "Main";
}

// What the roles answer differently, each tied to the trait that decides it.
// Everything else must come out the same in both roles.
enum class TRoleDifference {
  rdScrollBarModel,             // scroll bars get page size and large change (wx) or viewport size
  rdWidgetSpace,                // hosted widgets sit in viewport device pixels (wx) or content
  rdCursorPush,                 // cursors are pushed and popped (wx) or set
  rdBlendedSelectionColours,    // the binding's highlight colours
  rdLoaderPosts,                // the image loader posts a repaint per image delivered (wx)
  rdPaintFailuresWhileClosing,  // paint failures are swallowed while the host closes (wx)
  rdSvgTags,                    // svg elements are SVG elements (main only): SVG suites run in main
  rdMathTags,                   // the formula tag "math" (main only)
  rdDefaultCanvasClass,         // documents need a canvas class of their own (wx)
  rdBitmapFileBytes,            // ImageFiletoBytes writes a .bmp again as 24-bit BMP, and
                                // ImageFiletoString takes one byte a character (wx)
  rdClockPostsInLibrary,        // inside a library the clock posts each repaint pass (wx)
  rdFindControlsViaOwner        // a control found by name: depth first through the host's
                                // owner (wx), else the host's children level by level
};

struct TRoleDifferenceRow {
  TRoleDifference Kind;
  const char* Trait;  // what decides it
  bool (*Differs)(const THtBindingTraits& T);
};

inline constexpr TRoleDifferenceRow kRoleDifferences[] = {
    {TRoleDifference::rdScrollBarModel, "ScrollBarModel",
     [](const THtBindingTraits& T) {
       return T.ScrollBarModel != THtScrollBarModel::sbViewportSizeMax;
     }},
    {TRoleDifference::rdWidgetSpace, "WidgetSpace",
     [](const THtBindingTraits& T) { return T.WidgetSpace != THtWidgetSpace::wsContent; }},
    {TRoleDifference::rdCursorPush, "PushCursor",
     [](const THtBindingTraits& T) { return T.PushCursor; }},
    {TRoleDifference::rdBlendedSelectionColours, "BlendedSelectionFromHighlight",
     [](const THtBindingTraits& T) { return T.BlendedSelectionFromHighlight; }},
    {TRoleDifference::rdLoaderPosts, "RepaintPerLoaderDelivery",
     [](const THtBindingTraits& T) { return T.RepaintPerLoaderDelivery; }},
    {TRoleDifference::rdPaintFailuresWhileClosing, "SwallowPaintFailuresWhileClosing",
     [](const THtBindingTraits& T) { return T.SwallowPaintFailuresWhileClosing; }},
    {TRoleDifference::rdSvgTags, "HasSvgTags",
     [](const THtBindingTraits& T) { return !T.HasSvgTags; }},
    {TRoleDifference::rdMathTags, "HasMathTags",
     [](const THtBindingTraits& T) { return !T.HasMathTags; }},
    {TRoleDifference::rdDefaultCanvasClass, "RequiresCanvasClass",
     [](const THtBindingTraits& T) { return T.RequiresCanvasClass; }},
    {TRoleDifference::rdBitmapFileBytes, "BmpFilesAs24Bit",
     [](const THtBindingTraits& T) { return T.BmpFilesAs24Bit; }},
    {TRoleDifference::rdClockPostsInLibrary, "RepaintPostInLibrary",
     [](const THtBindingTraits& T) { return T.RepaintPostInLibrary; }},
    {TRoleDifference::rdFindControlsViaOwner, "FindControlsViaOwner",
     [](const THtBindingTraits& T) { return T.FindControlsViaOwner; }},
};

// Whether the role departs from the main role in Kind.
inline bool RoleDiffers(TEngineRole Role, TRoleDifference Kind) {
  for (const TRoleDifferenceRow& r : kRoleDifferences)
    if (r.Kind == Kind) return r.Differs(RoleTraits(Role));
  return false;
}

// A suite parameterised by the role.
using TRoleTest = ::testing::TestWithParam<TEngineRole>;

// Runs the shell command Cmd, which runs htcli (httest::Htcli), in the main role
// and again with "--engine wx" after the htcli command's name, and expects the
// same output and exit status of both: the oracle that judges the main role's
// output judges the wx role's too. Answers the main role's output and status.
inline std::string RunInBothRoles(const std::string& Cmd, int* Status = nullptr) {
  int main = 0, wx = 0;
  const std::string out = httest::RunCommand(Cmd, &main);
  std::string wxCmd = Cmd;
  const std::string cli = std::string(HT_HTCLI) + " ";
  const size_t at = wxCmd.find(cli);
  if (at == std::string::npos) {
    ADD_FAILURE() << "not an htcli command: " << Cmd;
  } else {
    const size_t name = at + cli.size();
    const size_t end = std::min(wxCmd.find(' ', name), wxCmd.size());
    wxCmd.insert(end, " --engine wx");
    const std::string wxOut = httest::RunCommand(wxCmd, &wx);
    EXPECT_EQ(wx, main) << wxCmd;
    EXPECT_TRUE(wxOut == out) << "the wx role differs: " << wxCmd;
  }
  if (Status) *Status = main;
  return out;
}

}  // namespace ht

#define HT_ENGINE_ROLES(Suite)                                                                \
  INSTANTIATE_TEST_SUITE_P(Roles, Suite,                                                      \
                           ::testing::Values(::ht::TEngineRole::Main, ::ht::TEngineRole::Wx), \
                           ::ht::RoleName)
