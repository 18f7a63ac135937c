"""Border boxes of the cases of a corpus of reduced generated pages, as one
headless Chromium lays them out (pagegen/check.py corpus), in the spelling of
`htcli doc-boxes`.

Usage: chromium_generated_boxes.py CORPUS OUTDIR
  CORPUS: cases "=== NAME WIDTH [BODY-STYLE]", each followed by the body's HTML.
  OUTDIR: receives NAME.html (and the pictures it names) for htcli.
Prints "=== NAME WIDTH", then Chromium's boxes, per case.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'pagegen'))
import check  # noqa: E402

if __name__ == '__main__':
    sys.argv[1:1] = ['corpus']
    sys.exit(check.main())
