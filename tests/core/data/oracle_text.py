"""Spellings shared by the oracle scripts; they mirror htcli's EscapeLine and QuoteAscii."""


def escaped(s, quotes=False):
    """UTF-8-ready text with backslash escapes for backslash, tab, CR, LF, other
    control characters (\\xHH) and, when quotes is set, '"'."""
    out = []
    for ch in s:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"' and quotes:
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\r":
            out.append("\\r")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 0x20:
            out.append("\\x%02X" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def quote(s):
    """s in double quotes, everything but printable ASCII (and '"' and '\\') as
    lower-case \\uXXXX UTF-16 units."""
    out = ['"']
    b = s.encode('utf-16-le', 'surrogatepass')
    for i in range(0, len(b), 2):
        c = b[i] | (b[i + 1] << 8)
        if 32 <= c < 127 and c not in (0x22, 0x5C):
            out.append(chr(c))
        else:
            out.append('\\u%04x' % c)
    out.append('"')
    return ''.join(out)
