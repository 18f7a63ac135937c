"""The token stream and the rule/declaration split of a style sheet as tinycss2 reads
it, printed in the spelling of `htcli css-tokens` and `htcli css-rules`.

Usage: tinycss2_oracle.py tokens|rules FILE

Where our reader differs from CSS Syntax by design, the differences are mapped here
(and listed in css_oracle_test.cpp):
  - white space at the very start of the text is skipped;
  - "+" before a number is a delimiter of its own;
  - a lone "-" (not before a digit or ".") is an identifier;
  - two-character match operators ("~=", "|=", "^=", "$=", "*=") are two delimiters;
  - url("...") with a quoted address is one URL token holding the address;
  - a closing ")", "]" or "}" carries no position in tinycss2 (printed as "*");
  - a declaration written twice in a block keeps only its last occurrence, and a
    declaration without a value is dropped.
"""
import os
import sys

import tinycss2

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'core', 'data'))
from oracle_text import quote  # noqa: E402

UNITS = {'px': 'muPX', 'in': 'muIN', 'mm': 'muMM', 'pt': 'muPt', 'cm': 'muCM', 'em': 'muEM',
         'ex': 'muEX', 'pc': 'muPC', 'ms': 'muMS', 's': 'muS', 'rem': 'muREM', 'vw': 'muVW',
         'vh': 'muVH', 'deg': 'muDeg'}
LITERALS = {':': 'ctColon', ';': 'ctSemicolon', ',': 'ctComma', '/': 'ctSlash'}


def pos(t, dc=0):
    return '%d:%d' % (t.source_line, t.source_column + dc)


def emit(out, where, kind, text, unit=None):
    out.append('%s %s %s%s' % (where, kind, quote(text), ' ' + unit if unit else ''))


def flatten(tokens, out):
    for t in tokens:
        k = type(t).__name__
        if k == 'WhitespaceToken':
            emit(out, pos(t), 'ctSpace', t.value)
        elif k == 'Comment':
            emit(out, pos(t), 'ctComment', t.value)
        elif k == 'IdentToken':
            emit(out, pos(t), 'ctIdent', t.value)
        elif k == 'AtKeywordToken':
            emit(out, pos(t), 'ctAtKeyword', '@' + t.value)
        elif k == 'HashToken':
            emit(out, pos(t), 'ctHash', t.value)
        elif k == 'StringToken':
            emit(out, pos(t), 'ctString', t.value)
        elif k == 'URLToken':
            emit(out, pos(t), 'ctURI', t.value)
        elif k in ('NumberToken', 'PercentageToken', 'DimensionToken'):
            rep = t.representation
            dc = 0
            if rep.startswith('+'):
                emit(out, pos(t), 'ctDelimiter', '+')
                rep, dc = rep[1:], 1
            if k == 'NumberToken':
                emit(out, pos(t, dc), 'ctNumber', rep)
            elif k == 'PercentageToken':
                emit(out, pos(t, dc), 'ctPercentage', rep + '%', 'muPercent')
            else:
                emit(out, pos(t, dc), 'ctDimension', rep + t.unit, UNITS[t.unit.lower()])
        elif k == 'LiteralToken':
            if len(t.value) == 2 and t.value[1] == '=':
                emit(out, pos(t), 'ctDelimiter', t.value[0])
                emit(out, pos(t, 1), 'ctDelimiter', '=')
            elif t.value == '-':
                emit(out, pos(t), 'ctIdent', '-')
            else:
                emit(out, pos(t), LITERALS.get(t.value, 'ctDelimiter'), t.value)
        elif k == 'FunctionBlock':
            args = [a for a in t.arguments if type(a).__name__ != 'WhitespaceToken']
            if t.lower_name == 'url' and len(args) == 1 and type(args[0]).__name__ == 'StringToken':
                emit(out, pos(t), 'ctURI', args[0].value)
                continue
            emit(out, pos(t), 'ctFunction', t.lower_name)
            emit(out, pos(t, len(t.name)), 'ctOpenPar', '(')
            flatten(t.arguments, out)
            emit(out, '*', 'ctClosePar', ')')
        elif k == 'ParenthesesBlock':
            emit(out, pos(t), 'ctOpenPar', '(')
            flatten(t.content, out)
            emit(out, '*', 'ctClosePar', ')')
        elif k == 'SquareBracketsBlock':
            emit(out, pos(t), 'ctOpenBr', '[')
            flatten(t.content, out)
            emit(out, '*', 'ctCloseBr', ']')
        elif k == 'CurlyBracketsBlock':
            emit(out, pos(t), 'ctBlockStart', '{')
            flatten(t.content, out)
            emit(out, '*', 'ctBlockEnd', '}')
        else:
            raise SystemExit('unexpected token ' + k)


def tokens(text):
    out = []
    toks = tinycss2.parse_component_value_list(text, skip_comments=False)
    if toks and type(toks[0]).__name__ == 'WhitespaceToken':
        toks = toks[1:]
    flatten(toks, out)
    return out


def declarations(content, out):
    kept = []
    for d in tinycss2.parse_declaration_list(content, skip_comments=True, skip_whitespace=True):
        if type(d).__name__ != 'Declaration':
            continue
        if not [v for v in d.value if type(v).__name__ not in ('WhitespaceToken', 'Comment')]:
            continue
        kept = [k for k in kept if k.name != d.name] + [d]
    for d in kept:
        out.append('  decl %s%s' % (quote(d.name), ' !important' if d.important else ''))


def rules(text):
    out, imports, charset = [], [], None

    def rule_list(items, suffix=''):
        for r in items:
            k = type(r).__name__
            if k == 'QualifiedRule':
                out.append('rule %s%s' % (pos(r), suffix))
                declarations(r.content, out)
            elif k == 'AtRule':
                at(r)

    def at(r):
        nonlocal charset
        name = r.lower_at_keyword
        if name == 'media':
            rule_list(tinycss2.parse_rule_list(r.content, skip_comments=True, skip_whitespace=True), ' media')
        elif name == 'keyframes':
            names = [t.value for t in r.prelude if type(t).__name__ in ('IdentToken', 'StringToken')]
            rule_list(tinycss2.parse_rule_list(r.content, skip_comments=True, skip_whitespace=True),
                      ' keyframes ' + quote(names[-1]))
        elif name in ('font-face', 'page'):
            out.append('rule %s' % pos(r))
            declarations(r.content or [], out)
        elif name == 'import':
            t = [x for x in r.prelude if type(x).__name__ != 'WhitespaceToken'][0]
            if type(t).__name__ == 'FunctionBlock':
                t = [a for a in t.arguments if type(a).__name__ != 'WhitespaceToken'][0]
            imports.append('import ' + quote(t.value))
        elif name == 'charset':
            charset = [t.value for t in r.prelude if type(t).__name__ == 'StringToken'][-1]

    rule_list(tinycss2.parse_stylesheet(text, skip_comments=True, skip_whitespace=True))
    out.extend(imports)
    if charset is not None:
        out.append('charset ' + quote(charset))
    return out


def main():
    mode, path = sys.argv[1], sys.argv[2]
    with open(path, encoding='utf-8') as f:
        text = f.read()
    lines = tokens(text) if mode == 'tokens' else rules(text)
    sys.stdout.write(''.join(line + '\n' for line in lines))


if __name__ == '__main__':
    main()
