#!/usr/bin/python3
"""Finds include cycles in src/.

By default the files are the nodes: headers that include one another, directly or
through others, which "#pragma once" lets compile while neither can be read
without the other. With --units a header and the source file of the same name
beside it (x.h and x.cpp) are one unit, and what either includes the unit uses:
this also shows two topics whose code calls into each other (formatting and
Variant, say), which the library targets cannot see inside one library.
Prints every cycle and exits 1 when there is one, else exits 0 silently.

Usage: tools/check_includes.py [--units] [SRC_DIR]   (default: src/ beside this script)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def includes(src, by_unit):
    """File (path below src) or unit (the same without extension) -> what it includes."""
    graph = {}
    for folder, _, files in os.walk(src):
        for name in files:
            stem, ext = os.path.splitext(name)
            if ext not in (".h", ".cpp"):
                continue
            path = os.path.join(folder, name)
            node = os.path.relpath(os.path.join(folder, stem if by_unit else name), src)
            deps = graph.setdefault(node, set())
            with open(path, encoding="utf-8", errors="replace") as f:
                for inc in INCLUDE.findall(f.read()):
                    target = os.path.normpath(inc)
                    if by_unit:
                        target = os.path.splitext(target)[0]
                    if os.path.exists(os.path.join(src, inc)) and target != node:
                        deps.add(target)
    return graph


def cycles(graph):
    """The strongly connected components with more than one unit (Tarjan, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, iter(sorted(graph.get(root, ()))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def main():
    args = sys.argv[1:]
    by_unit = "--units" in args
    args = [a for a in args if a != "--units"]
    here = os.path.dirname(os.path.abspath(__file__))
    src = args[0] if args else os.path.join(here, "..", "src")
    graph = includes(os.path.normpath(src), by_unit)
    found = cycles(graph)
    for component in found:
        print("include cycle: " + " <-> ".join(component))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
