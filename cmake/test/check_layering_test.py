"""Tests of cmake/check_layering.py on a small tree written into a temporary folder: the tree
passes as written, and each kind of refusal is shown by one edit of a copy of it."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "check_layering.py")

LAYERS = """\
layer base base
layer tools alpha beta
unit alpha/tangle
"""

# name, type, folder, sources, listed libraries
LIBRARIES = [
    ("base_lib", "STATIC_LIBRARY", "base", "Base.cpp", ""),
    ("alpha_lib", "STATIC_LIBRARY", "alpha", "Alpha.cpp", "base_lib|alpha_low"),
    ("alpha_low", "STATIC_LIBRARY", "alpha/low", "Low.cpp", "base_lib"),
    ("tangle_a", "STATIC_LIBRARY", "alpha/tangle/a", "A.cpp", "base_lib"),
    ("tangle_b", "STATIC_LIBRARY", "alpha/tangle/b", "B.cpp", ""),
    ("beta_lib", "SHARED_LIBRARY", "beta", "Beta.cpp", "base_lib"),
    ("beta_tool", "EXECUTABLE", "beta", "main.cpp", "beta_lib"),
]

FILES = {
    "base/Base.h": "#pragma once\n#include <string>\n",
    "base/Base.cpp": '#include "base/Base.h"\n',
    "alpha/Alpha.h": '#pragma once\n#include "base/Base.h"\n#include "alpha/low/Low.h"\n',
    "alpha/Alpha.cpp": '#include "alpha/Alpha.h"\n#include "Local.h"\n',
    "alpha/Local.h": "#pragma once\n",
    "alpha/low/Low.h": '#pragma once\n#include "base/Base.h"\n',
    "alpha/low/Low.cpp": '#include "alpha/low/Low.h"\n',
    # Within a unit the libraries include each other freely.
    "alpha/tangle/a/A.cpp": '#include "alpha/tangle/b/B.h"\n',
    "alpha/tangle/b/B.h": '#pragma once\n#include "alpha/tangle/a/A.h"\n',
    "alpha/tangle/a/A.h": "#pragma once\n",
    "alpha/tangle/b/B.cpp": '#include "alpha/tangle/b/B.h"\n',
    # Tests and programs are not libraries: they use what they link.
    "alpha/test/AlphaTest.cpp": '#include "beta/Beta.h"\n',
    "beta/Beta.h": "#pragma once\n",
    "beta/Beta.cpp": '#include "beta/Beta.h"\n#include "base/Base.h"\n',
    "beta/main.cpp": '#include "beta/Beta.h"\n#include "alpha/Alpha.h"\n',
}


class CheckLayeringTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="layering-")
        self.addCleanup(shutil.rmtree, self.root)
        for path, text in FILES.items():
            self.write(path, text)
        self.write("layers.txt", LAYERS)
        self.libraries = list(LIBRARIES)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def append(self, path, text):
        with open(os.path.join(self.root, path), "a", encoding="utf-8") as f:
            f.write(text)

    def run_check(self):
        rows = [(n, t, os.path.join(self.root, d), s, l) for n, t, d, s, l in self.libraries]
        self.write("libraries.tsv", "".join("\t".join(r) + "\n" for r in rows))
        done = subprocess.run(
            [sys.executable, SCRIPT, "--root", self.root, "--layers", os.path.join(self.root, "layers.txt"),
             "--libraries", os.path.join(self.root, "libraries.tsv")],
            capture_output=True, text=True)
        return done.returncode, done.stdout

    def assertRefused(self, *expected):
        code, out = self.run_check()
        self.assertEqual(code, 1, out)
        for text in expected:
            self.assertIn(text, out)
        return out

    def test_the_tree_as_written_passes(self):
        self.assertEqual(self.run_check(), (0, ""))

    def test_an_upward_include_is_refused(self):
        self.append("base/Base.h", '#include "alpha/Alpha.h"\n')
        self.assertRefused("base/Base.h:3: includes alpha/Alpha.h: higher layer: alpha is in layer tools, "
                           "above base's layer base")

    def test_an_include_of_an_unlisted_library_is_refused(self):
        self.append("alpha/low/Low.cpp", '#include "alpha/Alpha.h"\n')
        self.assertRefused("alpha/low/Low.cpp:2: includes alpha/Alpha.h: not listed: alpha/low does not list "
                           "a library of alpha")

    def test_a_sibling_is_refused_even_when_listed(self):
        self.append("beta/Beta.cpp", '#include "alpha/Alpha.h"\n')
        self.libraries[5] = ("beta_lib", "SHARED_LIBRARY", "beta", "Beta.cpp", "base_lib|alpha_lib")
        self.assertRefused("beta lists alpha: sibling", "beta/Beta.cpp:3: includes alpha/Alpha.h: sibling")

    def test_an_upward_link_is_refused(self):
        self.libraries[0] = ("base_lib", "STATIC_LIBRARY", "base", "Base.cpp", "beta_lib")
        self.assertRefused("base lists beta: higher layer")

    def test_a_cycle_of_listed_libraries_is_refused(self):
        self.libraries[2] = ("alpha_low", "STATIC_LIBRARY", "alpha/low", "Low.cpp", "base_lib|alpha_lib")
        self.assertRefused("dependency cycle: alpha -> alpha/low -> alpha")

    def test_an_include_of_a_test_file_is_refused(self):
        self.write("alpha/test/Fake.h", "#pragma once\n")
        self.append("alpha/Alpha.cpp", '#include "alpha/test/Fake.h"\n')
        self.assertRefused("alpha/Alpha.cpp:3: includes alpha/test/Fake.h, a file of no library")

    def test_a_source_outside_the_library_folder_is_refused(self):
        self.libraries[2] = ("alpha_low", "STATIC_LIBRARY", "alpha/low", "Low.cpp|../Alpha.cpp", "base_lib")
        self.assertRefused("alpha_low (in alpha/low) compiles alpha/Alpha.cpp, outside its folder")

    def test_undeclared_folders_are_refused(self):
        self.write("gamma/G.cpp", "")
        self.libraries.append(("gamma_lib", "STATIC_LIBRARY", "gamma", "G.cpp", ""))
        self.append("layers.txt", "layer top delta\n")
        self.assertRefused("gamma: a library in no declared layer", "layers.txt:4: no folder delta")


if __name__ == "__main__":
    unittest.main()
