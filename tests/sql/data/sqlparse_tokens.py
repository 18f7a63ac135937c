# Token boundaries of SQL text by python3-sqlparse's lexer: for each FILE, a line
# "== FILE" and then "START END" (1-based, inclusive) per token that is not
# whitespace. Multi-word keywords ("ORDER BY") count as one token per word and a
# line comment ends before its line break, as the engine's tokenizer reads them.
import re
import sys

from sqlparse import lexer, tokens as T

for path in sys.argv[1:]:
    text = open(path, encoding="utf-8").read()
    print("==", path)
    pos = 0
    for ttype, value in lexer.tokenize(text):
        start = pos
        pos += len(value)
        if ttype in T.Whitespace or ttype in T.Newline or value.isspace():
            continue
        if ttype in T.Keyword or ttype in T.Operator:
            for m in re.finditer(r"\S+", value):
                print(start + m.start() + 1, start + m.end())
            continue
        stripped = value.rstrip()
        print(start + 1, start + len(stripped))
