"""Compares the break opportunities of our text runs with a UAX #14 line breaker.

Usage: linebreak_check.py HTCLI CORPUS NPMDIR. The npm package "linebreak" is
installed into NPMDIR when missing. For each corpus line, our opportunities are the
run boundaries where the run before allows a break after it or the run after allows
a break before it; UAX #14's are the positions its breaker reports. Every
difference must be one the run splitting intends:
  - ours only, before white space: runs of spaces and tabs may start a new line;
  - ours only, before "/": a slash may start a line;
  - ours only, after "!", "%", ",", "-" or "?" not followed by white space;
  - ours only, after white space before punctuation or a sign that starts a
    number (UAX #14 keeps "." "," "!" and the like with the text before the
    spaces; our white-space runs allow a break on both sides);
  - ours only, before or after a single CJK character next to a non-CJK run
    (every CJK character is its own run and may break on both sides, the
    closing and opening marks excepted);
  - UAX #14 only, after white space, where our white-space run already allows
    the break before it (the same line, broken one run earlier);
  - UAX #14 only, inside a word or number run or at an apostrophe, hyphen-less
    boundary our splitting keeps whole (letters, digits and punctuation runs
    joined without an opportunity: "1/2", "user_name", ")" + "?" and the like).
Prints every difference with its category; exit status 1 when one is not allowed.
"""
import os
import subprocess
import sys
import tempfile

NODE = r"""
const LineBreaker = require('linebreak');
const lines = require('fs').readFileSync(process.argv[2], 'utf8').split('\n');
for (const line of lines) {
  if (!line) { console.log(''); continue; }
  const b = new LineBreaker(line); const out = []; let br;
  while ((br = b.nextBreak())) if (br.position < line.length) out.push(br.position);
  console.log(out.join(' '));
}
"""

CJK = lambda c: 0x4E00 <= ord(c) <= 0x9FFF or 0xF900 <= ord(c) <= 0xFAFF or 0x3000 <= ord(c) <= 0x30FF or 0xFF00 <= ord(c) <= 0xFFEF


def utf16_index(line):
    """Map UTF-16 offsets to Python string indices."""
    m, u = {}, 0
    for i, ch in enumerate(line):
        m[u] = i
        u += 2 if ord(ch) > 0xFFFF else 1
    m[u] = len(line)
    return m


def ours(htcli, line):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as f:
        f.write(line)
    out = subprocess.run([htcli, "text-runs", f.name], capture_output=True, text=True, check=True).stdout
    os.unlink(f.name)
    runs = []
    for r in out.splitlines():
        start, count, kind, bidi, flags = r.split("\t")[:5]
        runs.append((int(start) - 1, int(count), kind, flags.split(",")))
    breaks = set()
    for a, b in zip(runs, runs[1:]):
        if "break-after" in a[3] or "break-before" in b[3]:
            breaks.add(b[0])
    return breaks, runs


def category(line, pos, only_ours):
    before, after = line[pos - 1], line[pos]
    if only_ours:
        if after in " \t":
            return "break before white space"
        if after == "/":
            return "break before slash"
        if before in "!%,-?":
            return "break after ! % , - ?"
        if CJK(before) or CJK(after):
            return "CJK character on its own"
        if before in " \t" and not after.isalnum():
            return "after white space, before punctuation or a number sign"
        return None
    if before in " \t":
        return "after white space (ours: before it)"
    if before.isalnum() or after.isalnum() or before in "/._'`\"-" or after in "/._'`\"":
        return "kept inside a word, number or punctuation run"
    if before in ")]}»" or after in "([{«" or before in ".;:" or CJK(before) or CJK(after):
        return "kept inside a word, number or punctuation run"
    return None


def main():
    htcli, corpus, npm = sys.argv[1:4]
    if not os.path.isdir(os.path.join(npm, "node_modules", "linebreak")):
        subprocess.run(["npm", "install", "--silent", "--prefix", npm, "linebreak@1"], check=True,
                       stdout=subprocess.DEVNULL)
    script = os.path.join(npm, "breaks.js")
    with open(script, "w") as f:
        f.write(NODE)
    env = dict(os.environ, NODE_PATH=os.path.join(npm, "node_modules"))
    uax = subprocess.run(["node", script, corpus], capture_output=True, text=True, check=True,
                         env=env).stdout.split("\n")
    bad = 0
    for n, line in enumerate(open(corpus, encoding="utf-8").read().split("\n")):
        if not line:
            continue
        idx = utf16_index(line)
        theirs = {idx[int(p)] for p in uax[n].split()} if uax[n].strip() else set()
        mine_u16, _ = ours(htcli, line)
        mine = {idx[p] for p in mine_u16}
        for pos in sorted(mine ^ theirs):
            only_ours = pos in mine
            cat = category(line, pos, only_ours)
            who = "ours only" if only_ours else "UAX #14 only"
            mark = line[:pos] + "|" + line[pos:]
            print(f"line {n + 1}: {who}: {cat or 'NOT INTENDED'}: {mark}")
            if cat is None:
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
