#!/usr/bin/env python3
"""scripts/check-layers finds what it is there to find: on a copy of the tree, each
planted include or dependency against the libraries' lists makes it fail with a finding
on the planted line, and the untouched copy passes.

    tests/scripts/check_layers_test.py [--root DIR]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# What the check reads; the pictures, data files and the build folders stay behind.
COPIED = ("CMakeLists.txt", "README.md", "host", "kvr", "tests", "benchmarks", "fuzz")
SKIPPED = ("*.png", "*.zip", "*.bin", "*.xml", "*.txt.gz", "build")
# The test data folder (tests/data) stays behind too; kvr/base/data is code.
SKIPPED_FOLDERS = (os.path.join("tests", "data"),)

# (what is planted, file, how: "new" writes the file, "append" adds to it, what the
# finding says)
CASES = [
    ('quoted include of a library not used, in a header', "kvr/base/Planted.h", "new",
     '#include "kvr/os/FileSystem.h"\n', 'kvr/base/Planted.h:1: includes "kvr/os/FileSystem.h"'),
    ("angled include of a peer not named, in a header", "kvr/xml/Planted.h", "new",
     "#include <kvr/util/Messages.h>\n", "kvr/xml/Planted.h:1: includes <kvr/util/Messages.h>"),
    ("quoted include of a peer not named, in a source", "kvr/os/Planted.cpp", "new",
     '#include "kvr/xml/ArrayWriter.h"\n', 'kvr/os/Planted.cpp:1: includes "kvr/xml/ArrayWriter.h"'),
    ("angled include of the host layer outside the OS layer, in a source", "kvr/math/Planted.cpp", "new",
     "#include <host/Text.h>\n", "kvr/math/Planted.cpp:1: includes <host/Text.h>"),
    ("angled include of a library above, inside the base folders", "kvr/base/data/Planted.cpp", "new",
     "#include <kvr/ui/qt/Messages.h>\n", "kvr/base/data/Planted.cpp:1: includes <kvr/ui/qt/Messages.h>"),
    ("relative quoted include of a library above", "kvr/base/data/Planted.h", "new",
     '#include "../../os/FileSystem.h"\n', 'kvr/base/data/Planted.h:1: includes "../../os/FileSystem.h"'),
    # The base libraries hold each other to their lists as the layers above do.
    ("quoted include running back up between base libraries, in a header", "kvr/base/data/PlantedUp.h", "new",
     '#include "kvr/base/log/LogSequence.h"\n',
     'kvr/base/data/PlantedUp.h:1: includes "kvr/base/log/LogSequence.h": base_data does not use base_log'),
    ("angled include running back up between base libraries, in a source", "kvr/base/param/Planted.cpp", "new",
     "#include <kvr/base/custom/Customizable.h>\n",
     "kvr/base/param/Planted.cpp:1: includes <kvr/base/custom/Customizable.h>: base_param does not use base_custom"),
    ("angled include of a higher base library from a folder of the base runtime", "kvr/base/stream/Planted.h", "new",
     "#include <kvr/base/unit/Unit.h>\n",
     "kvr/base/stream/Planted.h:1: includes <kvr/base/unit/Unit.h>: base_runtime does not use base_unit"),
    ("quoted include of a peer base library not named, in a source", "kvr/base/log/Planted.cpp", "new",
     '#include "kvr/base/param/Parameter.h"\n',
     'kvr/base/log/Planted.cpp:1: includes "kvr/base/param/Parameter.h": base_log does not use base_param'),
    ("a cycle between base libraries", "kvr/base/settings/CMakeLists.txt", "replace",
     ("USES base_collection", "USES base_collection base_version"),
     "kvr_base_settings uses base_version, which KVR_SOURCE_FOLDERS adds after"),
    ("include through a macro", "kvr/os/Planted.h", "new",
     "#define KVR_PLANTED <kvr/util/Messages.h>\n#include KVR_PLANTED\n", "kvr/os/Planted.h:2: includes through a macro"),
    ("private header of the core from another library", "kvr/os/PlantedPrivate.cpp", "new",
     "#include <kvr/Iid_p.h>\n", "kvr/os/PlantedPrivate.cpp:1: includes <kvr/Iid_p.h>: a private header"),
    ("test helper in production code", "kvr/util/Planted.cpp", "new",
     '#include "../../tests/support/TempPrefix.h"\n', 'kvr/util/Planted.cpp:1: includes "../../tests/support/'),
    ("test of a library including one above it", "tests/kvr/xml/PlantedTest.cpp", "new",
     '#include "kvr/util/Messages.h"\n', 'tests/kvr/xml/PlantedTest.cpp:1: includes "kvr/util/Messages.h"'),
    ("a code file in a folder no library builds", "kvr/base/planted/Planted.h", "new",
     "#pragma once\n", "kvr/base/planted/: folder belongs to no library"),
    ("a cycle between libraries", "kvr/dev/qualif/CMakeLists.txt", "replace",
     ("USES math base_collection", "USES math base_collection mch_cmm"),
     "kvr_dev_qualif uses mch_cmm, which KVR_SOURCE_FOLDERS adds after"),
    ("a framework library linked outside the lists", "kvr/math/CMakeLists.txt", "append",
     "target_link_libraries(kvr_math PRIVATE kvr::os)\n", "links a framework library to kvr_math"),
    ("a library used but not named, linked directly", "kvr/geom/CMakeLists.txt", "replace",
     ("USES_PRIVATE base_settings", "USES_PRIVATE base_settings PRIVATE kvr::os"), "links kvr::os outside USES"),
    ("a precompiled header of a library not used", "kvr/base/CMakeLists.txt", "replace",
     ("<kvr/base/Messages.h>", "<kvr/base/Messages.h> <kvr/os/FileSystem.h>"),
     "kvr/base/CMakeLists.txt:6: precompiles <kvr/os/FileSystem.h>"),
]


def read(path):
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as text:
        return text.read()


class CheckLayersTest(unittest.TestCase):
    root = ROOT

    @classmethod
    def setUpClass(cls):
        cls.temporary = tempfile.TemporaryDirectory(prefix="check-layers-")
        cls.copy = os.path.join(cls.temporary.name, "tree")
        os.makedirs(cls.copy)
        for name in COPIED:
            source = os.path.join(cls.root, name)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(cls.copy, name), ignore=cls.skipped)
            else:
                shutil.copy2(source, cls.copy)
        # The README rule wants the folders of the layout table, and those that hold files
        # (only pictures, in some) named there.
        for folder, _, names in os.walk(cls.root):
            relative = os.path.relpath(folder, cls.root)
            if relative.split(os.sep)[0] not in COPIED + ("cmake", "scripts", ".ci"):
                continue
            os.makedirs(os.path.join(cls.copy, relative), exist_ok=True)
            if names and relative.split(os.sep)[0] in ("host", "kvr"):
                placeholder = os.path.join(cls.copy, relative, "placeholder")
                if not os.listdir(os.path.join(cls.copy, relative)):
                    open(placeholder, "w").close()

    @classmethod
    def skipped(cls, folder, names):
        by_pattern = shutil.ignore_patterns(*SKIPPED)(folder, names)
        relative = os.path.relpath(folder, cls.root)
        return by_pattern | {name for name in names if os.path.join(relative, name) in SKIPPED_FOLDERS}

    @classmethod
    def tearDownClass(cls):
        cls.temporary.cleanup()

    def run_check(self):
        script = os.path.join(self.root, "scripts", "check-layers")
        done = subprocess.run([sys.executable, script, "--root", self.copy], capture_output=True, text=True)
        return done.returncode, done.stdout

    def test_untouched_copy_passes(self):
        code, output = self.run_check()
        self.assertEqual((code, output), (0, ""))

    def test_planted_faults_fail(self):
        # Every finding names its file and line, so one run over all the planted faults
        # tells each of them apart.
        originals = {}
        for what, path, how, planted, finding in CASES:
            full = os.path.join(self.copy, path)
            text = read(full)
            originals.setdefault(full, text)
            text = text or ""
            if how == "new":
                text = planted
            elif how == "append":
                text += planted
            else:
                self.assertIn(planted[0], text, what)
                text = text.replace(planted[0], planted[1], 1)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        try:
            code, output = self.run_check()
            self.assertEqual(code, 1, output)
            for what, path, how, planted, finding in CASES:
                with self.subTest(what):
                    self.assertIn(finding, output)
        finally:
            for full, original in originals.items():
                if original is None:
                    os.remove(full)
                else:
                    with open(full, "w", encoding="utf-8") as out:
                        out.write(original)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=ROOT)
    arguments, rest = parser.parse_known_args()
    CheckLayersTest.root = os.path.abspath(arguments.root)
    unittest.main(argv=[sys.argv[0]] + rest)
