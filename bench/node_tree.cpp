// Building, walking, searching and freeing node trees of 100,000 nodes.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/html/html_node.h"
#include "core/nodes/node_list.h"

namespace {

using namespace ht;

// The exact number of children made by BuildDeep and by the sort benchmark, not counting their
// root.
constexpr int kNodes = 100000;

// body > 1000 div > (p with a text child, span) x 25: about 100,000 nodes.
std::unique_ptr<THtmlNode> BuildWide() {
  // Only the root is handed to the caller; the pointers from CreateChild are used for filling in
  // the tree and are not freed here. The three names are made once, outside the loops, so their
  // construction is not repeated per node.
  auto root = std::make_unique<THtmlNode>(u"body");
  const THtName div(u"div"), p(u"p"), span(u"span");
  const THtNodeClass cls = &THtmlNode::StaticClass();
  for (int i = 0; i < 1000; ++i) {
    THtNode* d = root->CreateChild(cls);
    d->SetTag(div);
    // The ids run from 0 to 999, which is what lets the search for "none" below miss.
    d->SetAttrI(u"id", i);
    for (int j = 0; j < 25; ++j) {
      THtNode* e = d->CreateChild(cls);
      e->SetTag(p);
      e->CreateChild(cls)->SetContent(u"text");
      d->CreateChild(cls)->SetTag(span);
    }
  }
  return root;
}

// Makes a single chain, each div the only child of the one before. This is the extreme case for
// depth: code that recursed once per level would go 100,000 calls deep, in teardown as well.
std::unique_ptr<THtmlNode> BuildDeep() {
  auto root = std::make_unique<THtmlNode>(u"body");
  const THtName div(u"div");
  THtNode* n = root.get();
  for (int i = 0; i < kNodes; ++i) {
    n = n->CreateChild(&THtmlNode::StaticClass());
    n->SetTag(div);
  }
  return root;
}

void BM_BuildAndFreeWide(benchmark::State& state) {
  // The root goes out of scope at the end of each pass, while the clock runs, so freeing the tree
  // is part of the measured time.
  for (auto _ : state) {
    auto root = BuildWide();
    benchmark::DoNotOptimize(root.get());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_BuildAndFreeWide)->Unit(benchmark::kMillisecond);

void BM_BuildAndFreeDeep(benchmark::State& state) {
  for (auto _ : state) {
    auto root = BuildDeep();
    benchmark::DoNotOptimize(root.get());
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_BuildAndFreeDeep)->Unit(benchmark::kMillisecond);

void BM_WalkNextNode(benchmark::State& state) {
  auto root = BuildWide();
  for (auto _ : state) {
    int n = 0;
    for (THtNode* x = root.get(); x; x = x->NextNode()) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_WalkNextNode)->Unit(benchmark::kMillisecond);

void BM_FindNodebyAttrMiss(benchmark::State& state) {
  auto root = BuildWide();
  // No div has this id, so no early match can cut the search short.
  for (auto _ : state) benchmark::DoNotOptimize(root->FindNodebyAttr(u"div", u"id", u"none"));
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_FindNodebyAttrMiss)->Unit(benchmark::kMillisecond);

// The tree holds 25,000 text children of four characters each, 100,000 characters in all.
void BM_TextContent(benchmark::State& state) {
  auto root = BuildWide();
  for (auto _ : state) benchmark::DoNotOptimize(root->TextContent());
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_TextContent)->Unit(benchmark::kMillisecond);

void BM_EnumerateElements(benchmark::State& state) {
  auto root = BuildWide();
  for (auto _ : state) root->EnumerateElements();
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_EnumerateElements)->Unit(benchmark::kMillisecond);

// Sorting reorders the list, so each pass gets a fresh one; a second sort of the same list would
// start from sorted input. Building and freeing happen while the clock is paused.
void BM_SortbyAttr(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto root = std::make_unique<THtmlNode>(u"list");
    uint32_t seed = 1;
    for (int i = 0; i < kNodes; ++i) {
      // A fixed seed and wrapping unsigned arithmetic give the same list in every pass. The first
      // step yields 1103527590, so the first node gets price 838 and name 54.
      seed = seed * 1103515245u + 12345u;
      THtNode* n = root->CreateChild(&THtmlNode::StaticClass());
      // With 1000 possible prices for 100,000 nodes, about 100 nodes share each price, so the
      // second sort key has real work to do.
      n->SetAttrI(u"price", int32_t((seed >> 16) % 1000));
      n->SetAttrI(u"name", int32_t((seed >> 8) % 100));
    }
    state.ResumeTiming();
    root->Nodes().SortbyAttr(u"price,^name", THtSortCompareType::scFloat, true);
    state.PauseTiming();
    // Without this reset the list would be destroyed at the end of the pass, after the clock has
    // resumed.
    root.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_SortbyAttr)->Unit(benchmark::kMillisecond);

void BM_AttributeLookup(benchmark::State& state) {
  THtmlNode n(u"input");
  for (const char16_t* a : {u"type", u"name", u"value", u"class", u"id", u"style", u"title"})
    n.SetAttr(a, u"x");
  for (auto _ : state) {
    benchmark::DoNotOptimize(n.HasAttribute(u"value"));
    // Asks with a capital S for a name that was set in lower case, unlike the lookup above, which
    // uses the same spelling.
    benchmark::DoNotOptimize(n.GetAttribute(u"Style"));
  }
}
BENCHMARK(BM_AttributeLookup);

}  // namespace
