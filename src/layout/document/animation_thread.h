// TAnimationThread: the layout engine on the CSS engine's animation clock.
//
// The clock ("HTAnimation") steps every registered document on its own thread
// (Animate, which only sets the document's flags) and, when a document asked for
// it, has the registered documents restyled, laid out and repainted on the main
// thread. A document registers with its configuration's clock when it gets its
// first animation or an animated image in view, and leaves it when nothing is
// left to animate or when it is freed; a freed document is never stepped or
// repainted again, also not by a repaint pass already queued.
#pragma once

#include "css/animation.h"

namespace ht {

class TAnimationThread : public TBaseAnimationThread {
 public:
  // AutoStart false: no thread; the owner runs passes by hand (Cycle).
  explicit TAnimationThread(TAnimationThreadOptions Options = {}, bool AutoStart = true);
  ~TAnimationThread() override;

 protected:
  // A hidden document stays registered, frozen. Otherwise it animates; it stays
  // registered while something is left to animate.
  bool AnimateDoc(TDoc* Doc, int32_t StepTime, bool& NeedPaint) override;
  // Main thread: restyle, lay out and repaint a document that asked for it.
  // Inside a library (on the clock thread): post that pass to the framework's
  // thread when the binding asks for posts (RepaintPostInLibrary) and the
  // document has a host (Control), else nothing.
  void RepaintDoc(TDoc* Doc) override;

 private:
  bool FInLibrary;
};

}  // namespace ht
