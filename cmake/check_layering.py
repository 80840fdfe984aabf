#!/usr/bin/env python3
"""Checks that the libraries of the tree depend one way and only on what they list.

The build writes the libraries it defines to layering/libraries.tsv (cmake/ZtLayering.cmake):
one line per target, with its type, folder, sources and the libraries it links. This script
reads that table, the layers declared in cmake/layers.txt and the #include "..." lines of the
libraries' files, and refuses:
  - a library's file that includes a file of another library the library does not list
    (target_link_libraries, public or private) — "not listed";
  - a listed library or an include in a higher layer — "higher layer";
  - a listed library or an include in a sibling folder of the same layer — "sibling";
  - a file that includes a file of no library (a program's or a test's header);
  - a cycle among the libraries' listed dependencies;
  - a library that compiles a source file outside its folder;
  - a library in no declared layer, and a declared folder that does not exist.

Declaring layers (cmake/layers.txt): one declaration per line, the lowest layer first; "#"
starts a comment.
    layer NAME FOLDER...   the libraries under each FOLDER form layer NAME. Libraries under
                           different folders of one line are siblings and never use each
                           other; libraries under the same folder may, when they list each
                           other and no cycle results.
    unit FOLDER            every library under FOLDER counts as one library (its includes
                           among themselves are free) and is link-checked as one.
A library belongs to the deepest declared folder its folder lies in, so a subfolder may stand
in a layer of its own: "layer debuginfo ToolUtil/debuginfo" after "layer support ToolUtil"
puts the debug-information library above the rest of ToolUtil. A program's own stages are
declared the same way, each stage folder on a line of its own between the layers the program
uses and the line of the program's folder (the driver on top). Each folder is declared once.
To add a library: put its folder under a declared folder (or declare the folder) and list in
its CMake target every library its files include or call; a library that uses only headers
of another (templates, interfaces it implements) lists it with zt_include_only.

Files are attributed to libraries this way: a source file to the library that compiles it
(files that only programs compile are not checked: programs may use anything they link); any
other file to the library whose folder holds it, nearest folder first. Files in a "test"
folder below a library's folder belong to its tests, not to it, and are not checked.
"""

import argparse
import collections
import os
import re
import sys

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx")
CHECKED_SUFFIXES = SOURCE_SUFFIXES + (".h", ".hh", ".hpp", ".inc", ".def", ".tbl", ".y", ".l", ".ll", ".yy")
LIBRARY_TYPES = ("STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Layers:
    """The declared layers: each folder's layer index and sibling group, and the units."""

    def __init__(self, path, root):
        self.folders = {}  # folder -> (layer index, layer name)
        self.units = []
        self.errors = []
        names = []
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                words = line.split("#", 1)[0].split()
                if not words:
                    continue
                where = f"{path}:{number}"
                if words[0] == "layer" and len(words) >= 3:
                    names.append(words[1])
                    for folder in words[2:]:
                        self._declare(folder.rstrip("/"), (len(names) - 1, words[1]), root, where)
                elif words[0] == "unit" and len(words) == 2:
                    folder = words[1].rstrip("/")
                    self._exists(folder, root, where)
                    self.units.append(folder)
                else:
                    self.errors.append(f"{where}: expected 'layer NAME FOLDER...' or 'unit FOLDER'")

    def _exists(self, folder, root, where):
        if not os.path.isdir(os.path.join(root, folder)):
            self.errors.append(f"{where}: no folder {folder}")

    def _declare(self, folder, layer, root, where):
        self._exists(folder, root, where)
        if folder in self.folders:
            self.errors.append(f"{where}: {folder} is declared twice")
        self.folders[folder] = layer

    def place(self, folder):
        """(layer index, layer name, sibling folder) of FOLDER, or None when undeclared."""
        best = None
        for declared, layer in self.folders.items():
            if within(folder, declared) and (best is None or len(declared) > len(best)):
                best = declared
        return None if best is None else (*self.folders[best], best)

    def unit(self, folder):
        for unit in self.units:
            if within(folder, unit):
                return unit
        return None


def within(path, folder):
    return path == folder or path.startswith(folder + "/")


class Tree:
    """The libraries of the build table, grouped by folder into components."""

    def __init__(self, table, root, build, layers):
        self.root = root
        self.build = build
        self.layers = layers
        self.errors = []
        self.component_of_target = {}
        self.deps = collections.defaultdict(set)  # component -> listed components
        self.owner = {}  # source file -> component, for files a library compiles
        self.program_sources = set()
        rows = []
        with open(table, encoding="utf-8") as f:
            for line in f:
                name, kind, folder, sources, links = line.rstrip("\n").split("\t")
                folder = self.relative(folder)
                if folder is None:
                    continue
                rows.append((name, kind, folder, split(sources), split(links)))
        for name, kind, folder, _, _ in rows:
            if kind in LIBRARY_TYPES:
                self.component_of_target[name] = layers.unit(folder) or folder
        self.components = sorted(set(self.component_of_target.values()), key=lambda c: (-len(c), c))
        for name, kind, folder, sources, links in rows:
            component = self.component_of_target.get(name)
            for source in sources:
                path = self.relative(os.path.join(os.path.join(root, folder), source))
                if path is None or not path.endswith(SOURCE_SUFFIXES):
                    continue
                if component is None:
                    self.program_sources.add(path)
                    continue
                self.owner.setdefault(path, component)
                if not within(path, component):
                    self.errors.append(f"{name} (in {component}) compiles {path}, outside its folder")
            if component is not None:
                for link in links:
                    target = self.component_of_target.get(link)
                    if target is not None and target != component:
                        self.deps[component].add(target)

    def relative(self, path):
        path = os.path.normpath(path)
        if self.build and within(path, self.build):
            return None  # generated
        rel = os.path.relpath(path, self.root)
        return None if rel.startswith("..") else rel.replace(os.sep, "/")

    def component_of_file(self, path):
        """The component PATH belongs to, or None (a program's, a test's or no library's)."""
        for component in self.components:  # deepest first
            if within(path, component):
                if "test" in path[len(component):].split("/")[:-1]:
                    return None
                break
        if path in self.owner:
            return self.owner[path]
        if path in self.program_sources:
            return None
        for component in self.components:
            if within(path, component):
                return component
        return None


def split(field):
    return [item for item in field.split("|") if item]


def find_cycle(deps):
    """One cycle of DEPS as a list of components, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(deps.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(deps):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def refusal(layers, user, used):
    """Why USER may not use USED, or None when their layers allow it."""
    a, b = layers.place(user), layers.place(used)
    if a is None or b is None:
        return None  # reported once per component elsewhere
    if b[0] > a[0]:
        return f"higher layer: {used} is in layer {b[1]}, above {user}'s layer {a[1]}"
    if b[0] == a[0] and b[2] != a[2]:
        return f"sibling: {used} ({b[2]}) and {user} ({a[2]}) are siblings in layer {a[1]}"
    return None


def check(root, build, layers_path, table):
    layers = Layers(layers_path, root)
    tree = Tree(table, root, build, layers)
    errors = layers.errors + tree.errors
    for component in sorted(tree.components):
        if layers.place(component) is None:
            errors.append(f"{component}: a library in no declared layer (cmake/layers.txt)")
    for component in sorted(tree.deps):
        for dep in sorted(tree.deps[component]):
            why = refusal(layers, component, dep)
            if why:
                errors.append(f"{component} lists {dep}: {why}")
    cycle = find_cycle(tree.deps)
    if cycle:
        errors.append("dependency cycle: " + " -> ".join(cycle))
    for path in walk(root, tree):
        component = tree.component_of_file(path)
        if component is None:
            continue
        errors += check_file(root, path, component, tree, layers)
    return errors


def walk(root, tree):
    for component in sorted(tree.components):
        for folder, dirs, files in os.walk(os.path.join(root, component)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(CHECKED_SUFFIXES):
                    path = tree.relative(os.path.join(folder, name))
                    if tree.component_of_file(path) == component:
                        yield path


def check_file(root, path, component, tree, layers):
    errors = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = resolve(root, path, match.group(1), tree)
            if included is None:
                continue
            used = tree.component_of_file(included)
            where = f"{path}:{number}: includes {match.group(1)}"
            if used is None:
                errors.append(f"{where}, a file of no library (a program's or a test's)")
            elif used != component:
                why = refusal(layers, component, used)
                if why:
                    errors.append(f"{where}: {why}")
                elif used not in tree.deps[component]:
                    errors.append(f"{where}: not listed: {component} does not list a library of {used}")
    return errors


def resolve(root, path, name, tree):
    """The tree-relative file an include names: beside the includer first, then from the root."""
    for base in (os.path.dirname(path), ""):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True, help="the source tree")
    parser.add_argument("--layers", required=True, help="the layer declarations")
    parser.add_argument("--libraries", required=True, help="the build's table of libraries")
    parser.add_argument("--build", help="the build folder, whose generated files are not checked")
    args = parser.parse_args()
    build = os.path.abspath(args.build) if args.build else None
    errors = check(os.path.abspath(args.root), build, args.layers, args.libraries)
    for error in errors:
        print(error)
    if errors:
        print(f"check_layering: {len(errors)} refused", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
