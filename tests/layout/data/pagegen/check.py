"""Differential layout check against headless Chromium: generated pages laid
out by one long-lived Chromium and by htcli (doc-boxes-batch, one process per
role and job), every element's border box compared.

  check.py run    [--seeds A-B] [--families F,G] [--roles main,wx] [--tol PX] [--jobs N]
                  [--out DIR] [--failing N] [--min-boxes P] [--min-pages P] [--reduce]
  check.py reduce (--seed S [--families F,G] | --case CORPUS NAME) [--role main|wx]
                  [--tol PX] [--write CORPUS] [--name NAME]
  check.py show   --seed S [--families F,G]        prints the page's body
  check.py corpus CORPUS OUTDIR    Chromium's boxes of each case of a corpus of reduced
                  pages ("=== NAME WIDTH [BODY-STYLE]" and the body), NAME.html in OUTDIR

Common: --htcli PATH (default: build/htcli of the tree); --browser-defaults lays
the pages out in Chromium with its own default sheet alone (by default it is
given the engine's defaults where they differ on purpose, page.ENGINE_DEFAULTS).

run prints, per family and overall, the share of boxes within the tolerance and
the share of pages whose boxes all are, per role; with --failing N it lists the
first differing box of up to N failing pages; --min-boxes/--min-pages make it
exit 1 when the overall figures of a role are below (percent); --reduce reduces
the first failing page and prints it. reduce cuts a differing page down while
its first differing box still differs and prints it as a corpus case (appended
to CORPUS with --write).
"""
import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import chromium_cdp  # noqa: E402
import generate  # noqa: E402
import page  # noqa: E402
import tree  # noqa: E402

ROOT = os.path.abspath(os.path.join(HERE, '..', '..', '..', '..'))


def parse_boxes(text):
    boxes = {}
    order = []
    for line in (text or '').splitlines():
        f = line.split()
        if len(f) != 5:
            continue
        try:
            boxes[f[0]] = tuple(float(v) for v in f[1:])
        except ValueError:
            continue
        order.append(f[0])
    return order, boxes


def differs(a, b, tol):
    return a is None or b is None or any(abs(x - y) > tol for x, y in zip(a, b))


class Htcli:
    """A doc-boxes-batch process of one role, answering page by page."""

    def __init__(self, binary, role):
        args = [binary, 'doc-boxes-batch'] + (['--engine', 'wx'] if role == 'wx' else [])
        self.p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, encoding='utf-8',
                                  env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
        self.binary, self.role = binary, role

    def boxes(self, path, width):
        try:
            self.p.stdin.write('%s %s\n' % (path, width))
            self.p.stdin.flush()
            head = self.p.stdout.readline()
            lines = []
            for line in self.p.stdout:
                if line == '===\n':
                    break
                lines.append(line)
            else:
                raise BrokenPipeError
            if not head.startswith('==='):
                raise BrokenPipeError
            return ''.join(lines)
        except (BrokenPipeError, OSError):
            # The page crashed the process: no boxes for it, a new process for the next.
            self.close()
            self.__init__(self.binary, self.role)
            return None

    def close(self):
        try:
            self.p.stdin.close()
        except OSError:
            pass
        try:
            self.p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.p.kill()


def default_htcli():
    return os.path.join(ROOT, 'build', 'htcli')


def seeds_of(text):
    a, _, b = text.partition('-')
    return range(int(a), int(b or a) + 1)


def page_name(seed, families):
    return 's%d' % seed if families is None else 's%d-%s' % (seed, '-'.join(families))


def make_page(outdir, seed, families):
    width, style, root, _ = generate.generate(seed, families)
    body = tree.to_html(root)
    path = page.write_page(outdir, page_name(seed, families), width, style, body)
    return path, width, style, root


def family_of(box_id):
    return generate.FAMILY_OF_LETTER.get(box_id[:1], 'other')


class Tally:
    def __init__(self):
        self.boxes = {}    # family -> [within, all]
        self.pages = {}    # family -> [pages all within, pages]
        self.failing = []  # (seed, first differing id, ours, theirs)
        self.sizes = [0, 0]  # boxes whose width and height agree, wherever they stand

    def add(self, seed, theirs_text, ours_text, tol):
        order, theirs = parse_boxes(theirs_text)
        _, ours = parse_boxes(ours_text)
        bad_families = set()
        families = set()
        first = None
        for i in order:
            fam = family_of(i)
            families.add(fam)
            ok = not differs(ours.get(i), theirs[i], tol) if ours_text is not None else False
            mine = ours.get(i) if ours_text is not None else None
            self.sizes[0] += mine is not None and not differs(mine[2:], theirs[i][2:], tol)
            self.sizes[1] += 1
            for f in (fam, 'all'):
                b = self.boxes.setdefault(f, [0, 0])
                b[0] += ok
                b[1] += 1
            if not ok:
                bad_families.add(fam)
                if first is None:
                    first = (i, ours.get(i), theirs[i])
        for f in families | {'all'}:
            p = self.pages.setdefault(f, [0, 0])
            p[1] += 1
            p[0] += not (bad_families if f == 'all' else bad_families & {f})
        if first:
            self.failing.append((seed,) + first)

    def share(self, what, fam):
        v = (self.boxes if what == 'boxes' else self.pages).get(fam, [0, 0])
        return 100.0 * v[0] / v[1] if v[1] else 100.0, v[1]


def chromium_all(pages, tabs):
    """Chromium's boxes of every (key, path, width), laid out in TABS tabs of one browser."""
    answers = {}
    work = queue.Queue()
    for p in pages:
        work.put(p)
    with chromium_cdp.Browser() as b:
        def worker():
            tab = b.tab()
            while True:
                try:
                    key, path, width = work.get_nowait()
                except queue.Empty:
                    return
                try:
                    answers[key] = page.chromium_boxes(tab, path, width)
                except chromium_cdp.ChromiumError as e:
                    sys.stderr.write('chromium: %s: %s\n' % (path, e))
                    answers[key] = None
        threads = [threading.Thread(target=worker) for _ in range(tabs)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    return answers


def ours_all(pages, binary, role, jobs):
    answers = {}
    work = queue.Queue()
    for p in pages:
        work.put(p)

    def worker():
        h = Htcli(binary, role)
        while True:
            try:
                key, path, width = work.get_nowait()
            except queue.Empty:
                break
            answers[key] = h.boxes(path, width)
        h.close()
    threads = [threading.Thread(target=worker) for _ in range(jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return answers


def cmd_run(a):
    families = a.families.split(',') if a.families else None
    roles = a.roles.split(',')
    outdir = a.out or tempfile.mkdtemp(prefix='pagegen-')
    os.makedirs(outdir, exist_ok=True)
    pages = []
    for s in seeds_of(a.seeds):
        path, width, _, _ = make_page(outdir, s, families)
        pages.append((s, path, width))
    theirs = chromium_all(pages, a.jobs)
    tallies = {}
    for role in roles:
        ours = ours_all(pages, a.htcli, role, a.jobs)
        t = tallies[role] = Tally()
        for s, _, _ in pages:
            if theirs.get(s) is not None:
                t.add(s, theirs[s], ours.get(s), a.tol)
    fams = ['all'] + [f for f in generate.FAMILIES if f in tallies[roles[0]].boxes]
    print('%d pages (seeds %s%s), boxes within %g px:' % (
        len(pages), a.seeds, ', families ' + a.families if a.families else '', a.tol))
    print('%-10s' % 'family' + ''.join('%14s %14s' % (r + ' boxes', r + ' pages') for r in roles))
    for f in fams:
        row = '%-10s' % f
        for r in roles:
            b, nb = tallies[r].share('boxes', f)
            p, np_ = tallies[r].share('pages', f)
            row += '%8.2f%% %5d %8.2f%% %5d' % (b, nb, p, np_)
        print(row)
    print('%-10s' % 'sizes' + ''.join(
        '%8.2f%% %5d %14s' % (100.0 * tallies[r].sizes[0] / max(1, tallies[r].sizes[1]),
                              tallies[r].sizes[1], '') for r in roles).rstrip())
    if a.failing:
        for r in roles:
            print('failing pages (%s):' % r)
            for seed, i, ours, th in tallies[r].failing[:a.failing]:
                print('  %s %s ours %s chromium %s' % (page_name(seed, families), i,
                                                     ' '.join('%g' % v for v in ours) if ours
                                                     else '-', ' '.join('%g' % v for v in th)))
    status = 0
    for r in roles:
        b, _ = tallies[r].share('boxes', 'all')
        p, _ = tallies[r].share('pages', 'all')
        if (a.min_boxes is not None and b < a.min_boxes) or (
                a.min_pages is not None and p < a.min_pages):
            print('%s: below the floor (boxes %.2f%%, pages %.2f%%)' % (r, b, p))
            status = 1
    if a.reduce:
        for r in roles:
            if tallies[r].failing:
                seed = tallies[r].failing[0][0]
                print('reduced page of %s (%s):' % (page_name(seed, families), r))
                width, style, root, _ = generate.generate(seed, families)
                case = reduce_page(a, width, style, root, r)
                print(case or '(the difference went away when the page was laid out again)')
                break
    if a.reduce_all:
        reduce_all(a, tallies[roles[0]].failing, families, roles[0])
    if not a.out:
        shutil.rmtree(outdir, ignore_errors=True)
    return status


def reduce_all(a, failing, families, role):
    """Reduces every failing page, JOBS at a time, appending each to the file."""
    work = queue.Queue()
    for f in failing:
        work.put(f[0])
    lock = threading.Lock()

    def worker():
        while True:
            try:
                seed = work.get_nowait()
            except queue.Empty:
                return
            width, style, root, _ = generate.generate(seed, families)
            try:
                case = reduce_page(a, width, style, root, role, page_name(seed, families))
            except Exception as e:  # noqa: BLE001 (one page's trouble stops no other)
                case = '=== %s failed: %s\n' % (page_name(seed, families), e)
            with lock, open(a.reduce_all, 'a', encoding='utf-8') as f:
                f.write(case or '')
    threads = [threading.Thread(target=worker) for _ in range(a.jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


# Reducing.

class Judge:
    """Lays out candidate pages in both browsers and tells whether the box of
    TARGET still differs."""

    def __init__(self, a, width, style, role, browser):
        self.dir = tempfile.mkdtemp(prefix='pagegen-reduce-')
        self.width, self.style, self.tol = width, style, a.tol
        self.tab = browser.tab()
        self.ours = Htcli(a.htcli, role)
        self.n = 0
        self.target = None

    def boxes(self, root, style=None):
        self.n += 1
        path = page.write_page(self.dir, 'c%d' % self.n, self.width,
                               self.style if style is None else style, tree.to_html(root))
        theirs = page.chromium_boxes(self.tab, path, self.width)
        ours = self.ours.boxes(path, self.width)
        os.remove(path)
        return parse_boxes(theirs), parse_boxes(ours) if ours is not None else None

    def signature(self, a, b):
        """Which of left, top, width and height differ, and which way."""
        if a is None:
            return 'missing'
        return tuple((x > y) - (x < y) if abs(x - y) > self.tol else 0 for x, y in zip(a, b))

    def first_difference(self, root):
        (order, theirs), ours = self.boxes(root)
        for i in order:
            if ours is None or differs(ours[1].get(i), theirs[i], self.tol):
                self.kind = self.signature(ours[1].get(i) if ours else None, theirs[i])
                return i
        return None

    def holds(self, root, style=None):
        """The target's box still differs the same way (the same sides, the
        same direction), so that the cut keeps the cause."""
        (order, theirs), ours = self.boxes(root, style)
        if self.target not in theirs:
            return False
        mine = ours[1].get(self.target) if ours else None
        return self.signature(mine, theirs[self.target]) == self.kind

    def close(self):
        self.ours.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def nodes_with_parent(root):
    out = []

    def walk(n):
        for i, c in enumerate(n.children):
            out.append((n, i, c))
            walk(c)
    walk(root)
    return out


def candidates(root):
    """Smaller trees than ROOT, the biggest cuts first: (description, tree)."""
    # Whole elements and texts, then an element replaced by its children.
    for k in range(len(nodes_with_parent(root))):
        r = root.clone()
        parent, i, _ = nodes_with_parent(r)[k]
        del parent.children[i]
        yield r
    for k in range(len(nodes_with_parent(root))):
        r = root.clone()
        parent, i, n = nodes_with_parent(r)[k]
        if n.tag and n.tag != 'style' and n.children:
            parent.children[i:i + 1] = n.children
            yield r
    # Declarations of style attributes and rules, attributes, rules.
    for k, (_, _, n) in enumerate(nodes_with_parent(root)):
        for d in range(len(n.style)):
            r = root.clone()
            m = nodes_with_parent(r)[k][2]
            del m.style[d]
            yield r
        for name in list(n.attrs):
            if name == 'id':
                continue
            r = root.clone()
            del nodes_with_parent(r)[k][2].attrs[name]
            yield r
        for j in range(len(n.rules)):
            r = root.clone()
            del nodes_with_parent(r)[k][2].rules[j]
            yield r
            for d in range(len(n.rules[j][1])):
                r = root.clone()
                del nodes_with_parent(r)[k][2].rules[j][1][d]
                yield r
    # Words of texts: the second half, the first half, then word by word.
    for k, (_, _, n) in enumerate(nodes_with_parent(root)):
        if n.tag is not None:
            continue
        words = n.text.split(' ')
        if len(words) < 2:
            continue
        half = len(words) // 2
        for cut in (words[:half], words[half:]):
            r = root.clone()
            nodes_with_parent(r)[k][2].text = ' '.join(cut)
            yield r
        for w in range(len(words)):
            r = root.clone()
            nodes_with_parent(r)[k][2].text = ' '.join(words[:w] + words[w + 1:])
            yield r


def reduce_page(a, width, style, root, role, name=None):
    with chromium_cdp.Browser() as b:
        j = Judge(a, width, style, role, b)
        try:
            j.target = j.first_difference(root)
            if j.target is None:
                return None
            changed = True
            while changed:
                changed = False
                for cand in candidates(root):
                    if j.holds(cand):
                        root = cand
                        changed = True
                        break
            # The body's declarations.
            decls = tree.parse_style(style)
            for d in list(decls):
                rest = [x for x in decls if x != d]
                if j.holds(root, tree.style_text(rest)):
                    decls = rest
            style = tree.style_text(decls)
            j.style = style
            (order, theirs), ours = j.boxes(root)
        finally:
            j.close()
    body = '\n'.join(tree.to_html(c) for c in root.children if not (
        c.tag is None and not c.text.strip()))
    t, o = theirs.get(j.target), ours[1].get(j.target) if ours else None
    fmt = lambda v: ' '.join('%g' % x for x in v) if v else '-'  # noqa: E731
    head = '=== %s %d%s' % (name or 'reduced', width, ' ' + style if style else '')
    note = '<!-- %s: ours (%s) %s, chromium %s -->' % (j.target, role, fmt(o), fmt(t))
    return '%s\n%s\n%s\n' % (head, note, body)


def cmd_reduce(a):
    if a.case:
        corpus, name = a.case
        for c in chromium_lines_cases(corpus):
            if c['name'] == name:
                width, style, root = int(c['width']), c['style'], tree.from_html(c['html'])
                break
        else:
            sys.exit('no case %s in %s' % (name, corpus))
    else:
        families = a.families.split(',') if a.families else None
        width, style, root, _ = generate.generate(a.seed, families)
    case = reduce_page(a, width, style, root, a.role, a.name)
    if case is None:
        print('the page does not differ')
        return 1
    print(case, end='')
    if a.write:
        with open(a.write, 'a', encoding='utf-8') as f:
            f.write(case)
    return 0


def chromium_lines_cases(corpus):
    import chromium_lines
    return chromium_lines.read_corpus(corpus)


def cmd_show(a):
    families = a.families.split(',') if a.families else None
    width, style, root, _ = generate.generate(a.seed, families)
    print('=== %s %d %s' % (page_name(a.seed, families), width, style))
    print('\n'.join(tree.to_html(c) for c in root.children))
    return 0


def cmd_corpus(a):
    cases = chromium_lines_cases(a.corpus)
    out = []
    with chromium_cdp.Browser() as b:
        tab = b.tab()
        for c in cases:
            path = page.write_page(a.outdir, c['name'], c['width'], c['style'],
                                   c['html'].strip('\n'))
            out.append('=== %s %s\n%s\n' % (c['name'], c['width'],
                                            page.chromium_boxes(tab, path, c['width'])))
    sys.stdout.write(''.join(out))
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    sub = ap.add_subparsers(dest='cmd', required=True)
    p = sub.add_parser('corpus')
    p.add_argument('corpus')
    p.add_argument('outdir')
    for name in ('run', 'reduce', 'show'):
        p = sub.add_parser(name)
        p.add_argument('--htcli', default=default_htcli())
        p.add_argument('--families')
        p.add_argument('--tol', type=float, default=3.0)
        p.add_argument('--browser-defaults', action='store_true',
                       help="Chromium's own default sheet alone (page.ENGINE_DEFAULTS)")
        if name == 'run':
            p.add_argument('--seeds', default='0-99')
            p.add_argument('--roles', default='main,wx')
            p.add_argument('--jobs', type=int, default=4)
            p.add_argument('--out')
            p.add_argument('--failing', type=int, default=0)
            p.add_argument('--min-boxes', type=float)
            p.add_argument('--min-pages', type=float)
            p.add_argument('--reduce', action='store_true')
            p.add_argument('--reduce-all', metavar='FILE',
                           help='reduce every failing page of the first role into FILE')
        elif name == 'reduce':
            p.add_argument('--seed', type=int)
            p.add_argument('--case', nargs=2, metavar=('CORPUS', 'NAME'))
            p.add_argument('--role', default='main')
            p.add_argument('--write')
            p.add_argument('--name')
        else:
            p.add_argument('--seed', type=int, required=True)
    a = ap.parse_args()
    if getattr(a, 'browser_defaults', False):
        page.use_browser_defaults()
    return {'run': cmd_run, 'reduce': cmd_reduce, 'show': cmd_show,
            'corpus': cmd_corpus}[a.cmd](a)


if __name__ == '__main__':
    sys.exit(main())
