#!/usr/bin/env python3
"""Checks the source browser against universal-ctags, an indexer nobody here wrote.

  ctags_oracle.py BROWSECHECK DIFFERENCES TREE [browsecheck option...]

Every C and header file below TREE is browsed (each as a unit of its own, into one database)
and indexed by `ctags -R --fields=+n`. Every function, variable, struct, union, enumeration,
typedef, enumeration constant and macro that one of them lists must be listed by the other
with the same file, line and name, or be a known difference: DIFFERENCES holds one line per
difference, "only-in-ctags|only-in-browser FILE KIND NAME  # reason", FILE relative to TREE
(without the line, so that an edit elsewhere in the file does not move it). A difference that
is not listed fails; a listed one that no longer differs is reported.
Exit 77 (skipped) when ctags is not installed.
"""

import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

CTAGS_KINDS = {"function": "function", "variable": "variable", "struct": "type", "union": "type", "enum": "type",
               "typedef": "typedef", "enumerator": "constant", "macro": "macro"}
BROWSER_KINDS = {"class": "type", "union": "type", "enumeration": "type", "typedef": "typedef", "function": "function",
                 "variable": "variable", "enumerationConstant": "constant", "macro": "macro"}


def ctags_entries(tree):
    out = subprocess.run(["ctags", "-R", "--fields=+nK", "--languages=C", "--langmap=C:.c.h", "-f", "-", tree],
                         check=True, capture_output=True, text=True).stdout
    entries = set()
    for line in out.splitlines():
        if line.startswith("!"):
            continue
        fields = line.split("\t")
        name, path = fields[0], fields[1]
        kind = number = None
        for field in fields[3:]:
            if field.startswith("line:"):
                number = int(field[5:])
            elif ":" not in field:
                kind = field
        if kind in CTAGS_KINDS and not name.startswith("__anon"):
            entries.add((os.path.relpath(os.path.realpath(path), tree), number, CTAGS_KINDS[kind], name))
    return entries


def browser_entries(browsecheck, tree, options):
    files = sorted(os.path.join(root, name) for root, _, names in os.walk(tree) for name in names
                   if name.endswith((".c", ".h")))
    run = subprocess.run([browsecheck, "--xml"] + options + files, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("browsecheck failed:\n" + run.stderr)
    entries = set()
    for element in ET.fromstring(run.stdout):
        if element.tag not in BROWSER_KINDS:
            continue
        name = element.findtext("name") or ""
        if name == "<unnamed>":
            continue
        # A function's index name is its signature.
        name = re.sub(r"\(.*$", "", name)
        location = element.find("location")
        path = location.find("file").findtext("name")
        entries.add((os.path.relpath(os.path.realpath(path), tree), int(location.findtext("line")),
                     BROWSER_KINDS[element.tag], name))
    return entries


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    browsecheck, differences, tree = sys.argv[1], sys.argv[2], os.path.realpath(sys.argv[3])
    if shutil.which("ctags") is None:
        print("ctags_oracle.py: universal-ctags is not installed")
        return 77
    ctags = ctags_entries(tree)
    browser = browser_entries(browsecheck, tree, sys.argv[4:])
    found = {("only-in-ctags", entry) for entry in ctags - browser} | {("only-in-browser", entry) for entry in browser - ctags}
    found_keys = {(side, (path, kind, name)) for side, (path, _, kind, name) in found}
    known = set()
    with open(differences, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            side, path, kind, name = line.split()
            known.add((side, (path, kind, name)))
    print("ctags_oracle.py: %d found by ctags, %d by the browser, %d in both, %d known differences"
          % (len(ctags), len(browser), len(ctags & browser), len(known)))
    for side, (path, kind, name) in sorted(known - found_keys):
        print("ctags_oracle.py: no longer differs: %s %s %s %s" % (side, path, kind, name))
    unknown = sorted((side, entry) for side, entry in found if (side, (entry[0], entry[2], entry[3])) not in known)
    for side, (path, number, kind, name) in unknown:
        print("ctags_oracle.py: unexplained difference: %s %s:%d %s %s" % (side, path, number, kind, name))
    return 1 if unknown else 0


if __name__ == "__main__":
    sys.exit(main())
