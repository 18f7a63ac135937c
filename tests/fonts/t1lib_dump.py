"""fontTools' t1Lib reading of a Type 1 font, in the form of htcli type1-dump:
the encoding name or array, every glyph program and subroutine, decrypted, in hex."""
import sys

from fontTools import t1Lib


def main(path):
    font = t1Lib.T1Font(path)
    font.parse()
    d = font.font
    enc = d.get("Encoding")
    out = []
    # t1Lib spells StandardEncoding out; our reader keeps the PDF name of it.
    if enc is None or isinstance(enc, list) and enc == t1Lib.StandardEncoding:
        out.append("EncodingName WinAnsiEncoding" if enc is not None else "EncodingName ")
    else:
        out.append("EncodingName ")
        for i, name in enumerate(enc):
            out.append("Encoding %d /%s" % (i, name))
    cs = d["CharStrings"]
    for name in sorted(cs.keys()):
        c = cs[name]
        c.compile()
        out.append("glyph %s %s" % (name, c.bytecode.hex()))
    for i, s in enumerate(d["Private"].get("Subrs", [])):
        s.compile()
        out.append("subr %d %s" % (i, s.bytecode.hex()))
    sys.stdout.write("\n".join(out) + "\n")


main(sys.argv[1])
