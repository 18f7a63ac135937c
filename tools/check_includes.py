#!/usr/bin/python3
"""Finds include cycles in src/.

By default the files are the nodes: headers that include one another, directly or
through others, which "#pragma once" lets compile while neither can be read
without the other. With --units a header and the source file of the same name
beside it (x.h and x.cpp) are one unit, and what either includes the unit uses:
this also shows two topics whose code calls into each other (formatting and
Variant, say), which the library targets cannot see inside one library.
Prints every cycle and exits 1 when there is one, else exits 0 silently.
With --units the rings listed in KNOWN_RINGS below are let through: a ring passes
when all its units lie within one entry, so only a new ring, or a known one that
reaches further, fails; so does a use of a sub-folder listed in LAYERS_ABOVE from
the folder below it, and of a higher layer of a library listed in LAYERED.

In both modes a file outside the folders a window toolkit belongs to that includes
the toolkit's headers (TOOLKITS below) fails as well, and so does a comment that names
a file by a path which does not exist (below src/, or from the root of the tree for
tools/, tests/ and the like): a file moved leaves no comment pointing at its old place.

Usage: tools/check_includes.py [--units] [SRC_DIR]   (default: src/ beside this script)
"""

import os
import re
import sys

# Unit rings that are known, each with the reason it is let through. An entry is a
# list of units (a ring passes when it is made of some of them) or a folder ending
# in "/" (a ring passes when it lies wholly inside that folder).
KNOWN_RINGS = [
    (["core/nodes/node", "core/nodes/node_list"],
     "a node owns the list of its children and the list holds nodes: the tree needs both"),
    (["core/xml_json/json_lexer", "core/xml_json/json_tokenizer"],
     "the tokenizer reads with the lexer, which hands out the tokenizer's tokens"),
    (["canvas/caches", "canvas/canvas", "canvas/drawing_objects", "canvas/meta_list",
      "canvas/path", "canvas/svg_writer"],
     "the canvas draws with its pens, brushes, fonts and paths, and these are cached, "
     "recorded and written to SVG against the canvas they belong to"),
    (["canvas/gif/gif_bitmap", "canvas/gif/gif_extensions", "canvas/gif/gif_image",
      "canvas/gif/gif_lzw", "canvas/gif/gif_quantize"],
     "the GIF image is read and written through its extensions, LZW coder and bitmap, "
     "which all work on the image's frames and colour tables"),
    (["fonts/otf_glyf", "fonts/otf_tables"],
     "the small tables are recomputed from the glyphs when a font is written (maxp, hmtx, "
     "head's bounds and loca format), and the glyphs read their sizes from those tables"),
    (["pdf/syntax/pdf_document", "pdf/syntax/pdf_objects", "pdf/syntax/pdf_page"],
     "the document owns every object it loads and its pages, objects resolve their "
     "references through the document, and a page reads its resources through it"),
    (["pdf/content/pdf_interpreter", "pdf/content/pdf_output"],
     "the interpreter hands its drawing to the page output, and the output runs the "
     "interpreter over form-field appearance strings"),
    (["office/rtf/rtf_control_words", "office/rtf/rtf_header_tables", "office/rtf/rtf_processor"],
     "the RTF processor looks each control word up in the table, and the words' handlers "
     "(the header tables' readers among them) change the processor's state"),
    (["reports/datapackets/datapacket", "reports/datapackets/datapacket_totals"],
     "a data packet keeps its totals, and the totals read the packet's rows and formats"),
    (["css/css_parser", "css/css_section", "css/css_selector", "css/css_value", "css/css_values",
      "css/element_style", "css/float_map", "css/keyframes", "css/measure", "css/style_sheet",
      "css/styled_node"],
     "a length resolves against the element's style, an element and its style know each "
     "other, and the style is built from parsed style sheets whose selectors match elements"),
    (["script/script_expression", "script/script_objects", "script/script_parser",
      "script/script_registry", "script/script_statements"],
     "a program owns its functions, statement tree and objects, a function owns its body, and "
     "statements and expressions run against the program that holds them; a raise carries an "
     "object the program owns to the except part that catches it"),
    (["layout/document/animation_thread", "layout/document/doc_selection",
      "layout/document/document", "layout/document/element", "layout/document/engine_config",
      "layout/document/image_loader", "layout/document/layout_util",
      "layout/document/line_blocks", "layout/document/style_objects",
      "layout/document/text_element"],
     "an element and its document know each other, as do an element and its style; a "
     "container's runs are the line blocks its children own; the document's "
     "selection holds elements; a document reads its configuration, whose global object "
     "fetches the document's addresses and pictures through the image loader and whose "
     "animation clock advances the documents"),
]


# Sub-folders that are a layer above the folder holding them: no unit of the folder
# outside the sub-folder may use one inside it (the sub-folder is built into the same
# library, so the compiler cannot tell).
LAYERS_ABOVE = [
    ("canvas/gif/", "canvas/"),
]

# Folders built as a stack of sub-folder layers, lowest first: a unit of a layer may
# use only its own layer and those before it (the folder's own files use them all).
# Libraries whose sub-folders are its layers, from the bottom; a row holds layers side
# by side, which do not use one another, and the library's own files stand on top of
# them all. The build enforces the layers too (each has an include root of its own);
# this names the use that goes up or sideways.
LAYERED = {
    "layout/": [["document"], ["flow"], ["paint"], ["interact"],
                ["tables", "svg", "forms", "replaced"]],
    "office/": [["base"], ["images"], ["archives"], ["binary"], ["rtf"], ["text"], ["ooxml"],
                ["mail"]],
    "app/": [["marketplace", "supply", "packing", "settings"], ["labels"], ["window"]],
    "reports/": [["barcodes", "qrcodes"], ["document"], ["datapackets"], ["charts"]],
    "controls/": [["printers", "panel"], ["views", "windows"], ["toolbars"], ["preview"]],
    "pdf/": [["syntax"], ["content", "writer"]],
    "editor/": [["model", "keys"], ["formula"], ["state"],
                ["operations", "input", "clipboard", "items"], ["toolbars"], ["services"]],
}


# The folders whose files may include a window toolkit's headers, by the toolkit: the
# pattern of its include lines and the folders (below src/) allowed them.
TOOLKITS = [
    ("wxWidgets", re.compile(r'^\s*#\s*include\s*<wx/', re.M), ["platform/wx/"]),
    ("Qt", re.compile(r'^\s*#\s*include\s*<Q[A-Za-z0-9_]*(/|>)', re.M),
     ["platform/qt/", "controls/", "editor/", "app/"]),
]


def toolkit_uses(src):
    """(file below src, toolkit) for each file that includes a toolkit it may not."""
    found = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if os.path.splitext(name)[1] not in (".h", ".cpp"):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for toolkit, pattern, allowed in TOOLKITS:
                if pattern.search(text) and not any(rel.startswith(a) for a in allowed):
                    found.append((rel, toolkit))
    return sorted(found)


# A path in a comment: folders and a file name with one of these endings.
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
COMMENT_PATH = re.compile(r"(?<![A-Za-z0-9_./-])((?:[A-Za-z0-9_]+/)+[A-Za-z0-9_]+"
                          r"\.(?:h|cpp|inc|py|sh|cmake))(?![A-Za-z0-9_])")


def stale_comment_paths(src):
    """(file below src, line, path) for each path a comment names that does not exist."""
    root = os.path.dirname(os.path.normpath(src))
    found = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if os.path.splitext(name)[1] not in (".h", ".cpp"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for comment in COMMENT.finditer(text):
                for m in COMMENT_PATH.finditer(comment.group(0)):
                    named = m.group(1)
                    if not any(os.path.exists(os.path.join(base, named)) for base in (src, root)):
                        line = text.count("\n", 0, comment.start() + m.start()) + 1
                        rel = os.path.relpath(path, src).replace(os.sep, "/")
                        found.append((rel, line, named))
    return sorted(found)


def layer(unit, library, rows):
    """(row, sub-folder) of a unit of a layered library; the top for its own files."""
    rest = unit[len(library):]
    if "/" not in rest:
        return len(rows), None
    folder = rest.split("/")[0]
    for row, names in enumerate(rows):
        if folder in names:
            return row, folder
    return len(rows), folder


def upward(graph):
    """The uses of a higher layer from a lower one, as (unit, used unit)."""
    found = []
    for node in sorted(graph):
        for upper, lower in LAYERS_ABOVE:
            if node.startswith(lower) and not node.startswith(upper):
                found += [(node, dep) for dep in sorted(graph[node]) if dep.startswith(upper)]
        for library, rows in LAYERED.items():
            if not node.startswith(library):
                continue
            row, folder = layer(node, library, rows)
            for dep in sorted(graph[node]):
                if not dep.startswith(library):
                    continue
                dep_row, dep_folder = layer(dep, library, rows)
                if dep_row > row or (dep_row == row and dep_folder != folder):
                    found.append((node, dep))
    return found


def known(component):
    """The reason a ring is let through, or None when it is new."""
    for members, reason in KNOWN_RINGS:
        if isinstance(members, str):
            if all(unit.startswith(members) for unit in component):
                return reason
        elif set(component) <= set(members):
            return reason
    return None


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
    uses = []
    if by_unit:
        found = [component for component in found if known(component) is None]
        uses = upward(graph)
    for component in found:
        print("include cycle: " + " <-> ".join(component))
    for node, dep in uses:
        print("include upward: " + node + " uses " + dep)
    toolkits = toolkit_uses(os.path.normpath(src))
    for node, toolkit in toolkits:
        print("toolkit include: " + node + " includes " + toolkit)
    stale = stale_comment_paths(os.path.normpath(src))
    for node, line, named in stale:
        print("comment path: %s:%d names %s, which does not exist" % (node, line, named))
    return 1 if found or uses or toolkits or stale else 0


if __name__ == "__main__":
    sys.exit(main())
