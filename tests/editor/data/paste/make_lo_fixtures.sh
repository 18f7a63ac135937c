#!/bin/sh
# Makes the LibreOffice fixtures of the paste oracle from lo_doc.fodt (run in
# this folder): the document as .odt, then its HTML and RTF exports.
set -e
p=$(mktemp -d)
soffice --headless -env:UserInstallation=file://$p --convert-to odt lo_doc.fodt
soffice --headless -env:UserInstallation=file://$p --convert-to html lo_doc.odt
soffice --headless -env:UserInstallation=file://$p --convert-to rtf lo_doc.odt
rm -rf "$p" lo_doc.odt
