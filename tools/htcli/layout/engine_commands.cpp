// engine-info: what a configuration of the layout engine holds after its start-up.
#include <string>

#include "command.h"
#include "layout/document/engine_config.h"
#include "layout_documents.h"
#include "math/math_html_element.h"
#include "qt_app.h"

namespace {

const char* Bool(bool V) {
  return V ? "true" : "false";
}

}  // namespace

// Performs the start-up steps in order and then only reads the configuration, printing one fact a
// line. Unlike commands that build a configuration of their own, it works on the one that
// EngineConfig returns by reference.
HTCLI_NAMED_COMMAND(engine_info, "engine-info", "[--engine main|wx]",
                    "start the engine configuration of the role as the program starts it and "
                    "print its binding, traits, default canvas class and element-class registry "
                    "(\"tag TAG CLASS\", the empty tag as \\\"\\\")") {
  if (!args.empty()) return 2;
  // The program's start-up: the Qt canvas installs itself into the main role,
  // the formula unit registers its tag where the role has it.
  htcli::EnsureQtApp();
  // The application and the formula unit come before Start, so that the canvas class and the tag
  // they install are there when the configuration is started and printed.
  ht::InitMathElements();
  ht::THtEngineConfig& config = htcli::EngineConfig();
  config.Start();
  // A reference into the binding, not a copy, so it is good only while the configuration keeps
  // that binding.
  const ht::THtBindingTraits& t = config.Binding().Traits();
  std::string out = std::string("engine ") + (htcli::EngineRoleWx() ? "wx" : "main") + "\n";
  out += "binding " + ht::StringToUtf8(config.Binding().Name()) + "\n";
  out += std::string("trait WidgetSpace ") +
         (t.WidgetSpace == ht::THtWidgetSpace::wsContent ? "wsContent" : "wsViewportDevice") + "\n";
  out += std::string("trait ScrollBarModel ") +
         (t.ScrollBarModel == ht::THtScrollBarModel::sbViewportSizeMax ? "sbViewportSizeMax"
                                                                       : "sbPageSizeLargeChangeMax") +
         "\n";
  out += std::string("trait FindControlsViaOwner ") + Bool(t.FindControlsViaOwner) + "\n";
  out += std::string("trait PushCursor ") + Bool(t.PushCursor) + "\n";
  out += std::string("trait RepaintPerLoaderDelivery ") + Bool(t.RepaintPerLoaderDelivery) + "\n";
  out += std::string("trait SwallowPaintFailuresWhileClosing ") +
         Bool(t.SwallowPaintFailuresWhileClosing) + "\n";
  out += std::string("trait HasSvgTags ") + Bool(t.HasSvgTags) + "\n";
  out += std::string("trait HasMathTags ") + Bool(t.HasMathTags) + "\n";
  out += std::string("trait RequiresCanvasClass ") + Bool(t.RequiresCanvasClass) + "\n";
  // The pointer can be null when no default canvas class is set; the line then shows "-".
  const ht::THtCanvasClass* canvas = config.DefaultCanvasClass();
  out += "default-canvas-class " + (canvas ? ht::StringToUtf8(canvas->ClassName()) : "-") + "\n";
  // The list is taken once, so the count printed next matches the number of "tag" lines.
  const std::vector<ht::String> tags = config.ElementClasses().Tags();
  out += "registry " + std::to_string(tags.size()) + "\n";
  // The empty tag is written as two quotes so that the line still has three words. The class is
  // used without a null test because the tag comes from the registry itself.
  for (const ht::String& tag : tags)
    out += "tag " + (tag.empty() ? std::string("\"\"") : ht::StringToUtf8(tag)) + " " +
           ht::StringToUtf8(config.GetElementClass(tag)->Name) + "\n";
  htcli::WriteStdout(out);
  // The configuration outlives this function, so its threads are stopped here by hand.
  config.StopThreads();
  return 0;
}
