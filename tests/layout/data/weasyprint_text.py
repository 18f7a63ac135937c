"""The text lines WeasyPrint renders a page to: the page goes to PDF through
WeasyPrint, the PDF to text through pdftotext; lines are trimmed and blank ones
left out (the spelling of `htcli generated-text` for a page whose only text is
generated).

Usage: weasyprint_text.py HTMLFILE
"""
import os
import subprocess
import sys
import tempfile


def main():
    with tempfile.TemporaryDirectory() as d:
        pdf = os.path.join(d, 'page.pdf')
        subprocess.run(['weasyprint', '-q', sys.argv[1], pdf], check=True, timeout=300,
                       stdout=subprocess.DEVNULL)
        text = subprocess.run(['pdftotext', '-enc', 'UTF-8', pdf, '-'], check=True,
                              capture_output=True, text=True, timeout=120).stdout
    for line in text.replace('\f', '\n').split('\n'):
        line = line.strip()
        if line:
            sys.stdout.write(line + '\n')


if __name__ == '__main__':
    main()
