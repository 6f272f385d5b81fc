#!/usr/bin/env python3
"""The two checks CI runs on the sources, each on a small tree of its own:
scripts/check-layers on include directions, scripts/check-format on
formatting."""

import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPTS = os.path.join(ROOT, "scripts")


def write_tree(base, files):
    for path, text in files.items():
        full = os.path.join(base, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def includes(*names):
    return "".join(f"#include {n}\n" if n[0] in "<\"" else f'#include "{n}"\n' for n in names)


# A small tree with a header in each library, the simulator's two kinds of
# header and one of the test helpers.
LIBRARY_HEADERS = {
    "link/TLink.h": "",
    "protocol/TZr5Com.h": includes("TLink.h"),
    "board/TConnection.h": includes("TZr5Com.h"),
    "pages/TPageTable.h": includes("TZr5Com.h"),
    "update/TFpgaUpdate.h": includes("TConnection.h", "TPageTable.h"),
    "production/TProduction.h": includes("TFpgaUpdate.h"),
    "sim/BoardEngine.h": "",
    "sim/TSimulatorProcess.h": "",
    "tests/support/TestLink.h": "",
}

# Qt's include folder as far as the cases need it.
QT_HEADERS = {"QtCore/QString": "", "QtCore/QObject": "", "QtWidgets/QWidget": "",
              "QtGui/QColor": "", "QtTest/QTest": ""}


class LayerCheckTest(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory(prefix="zr5-layers-") as base:
            tree = os.path.join(base, "tree")
            qt = os.path.join(base, "qt")
            write_tree(tree, {**LIBRARY_HEADERS, **files})
            write_tree(qt, QT_HEADERS)
            return subprocess.run(
                [os.path.join(SCRIPTS, "check-layers"), "--root", tree, "--qt-include", qt],
                capture_output=True, text=True, timeout=60)

    def test_includes_against_the_directions(self):
        # name, files added to the tree, the wrong-way lines expected (empty:
        # the check passes)
        cases = [
            ("every library including downwards", {
                "production/TProduction.cpp": includes(
                    "TProduction.h", "TFpgaUpdate.h", "TConnection.h", "TPageTable.h",
                    "TZr5Com.h", "TLink.h"),
                "ctl/TCtlRunner.cpp": includes("TProduction.h", "BoardEngine.h"),
                "sim/SimBoardPort.cpp": includes("BoardEngine.h", "TLink.h"),
            }, []),
            ("a library including upwards", {
                "protocol/TZr5Com.cpp": includes("TZr5Com.h", "TConnection.h"),
            }, ["protocol/TZr5Com.cpp:2: protocol/ may not include board/TConnection.h"]),
            ("pages and board beside each other", {
                "pages/TPageTable.cpp": includes("TConnection.h"),
                "board/TConnection.cpp": includes("TPageTable.h"),
            }, ["board/TConnection.cpp:1: board/ may not include pages/TPageTable.h",
                "pages/TPageTable.cpp:1: pages/ may not include board/TConnection.h"]),
            ("the simulator reading the program's pages", {
                "sim/BoardEngine.cpp": includes("BoardEngine.h", "TLink.h", "TPageTable.h"),
            }, ["sim/BoardEngine.cpp:3: sim/ may not include pages/TPageTable.h"]),
            ("the window with the simulator process only", {
                "app/TProgram.cpp": includes("TSimulatorProcess.h", "BoardEngine.h"),
            }, ["app/TProgram.cpp:2: app/ may not include sim/BoardEngine.h"]),
            ("a library including a test helper", {
                "board/TConnection.cpp": includes("TestLink.h"),
            }, ["board/TConnection.cpp:1: board/ may not include tests/support/TestLink.h"]),
            ("the window's folders, each including downwards", {
                "app/widgets/TStringGrid.h": includes("TPageTable.h"),
                "app/ports/TConsole.h": includes("TStringGrid.h"),
                "app/pages/TOrganPage.h": includes("TConsole.h", "TStringGrid.h"),
                "app/window/TMainMenu.h": includes("TOrganPage.h"),
                "app/flows/TPageReadSend.h": includes("TMainMenu.h", "TOrganPage.h",
                                                      "window/TMainMenu.h"),
                "app/TForm1.h": includes("TPageReadSend.h", "TMainMenu.h", "TConsole.h"),
                "app/main.cpp": includes("TForm1.h", "TSimulatorProcess.h"),
            }, []),
            ("the window's folders, including upwards", {
                "app/widgets/TStringGrid.h": includes("TOrganPage.h"),
                "app/pages/TOrganPage.h": includes("TPageReadSend.h"),
                "app/flows/TPageReadSend.h": includes("TForm1.h"),
                "app/window/TMainMenu.h": includes("TPageReadSend.h"),
                "app/ports/TConsole.h": includes("TMainMenu.h"),
                "app/TForm1.h": "",
            }, ["app/flows/TPageReadSend.h:1: app/flows/ may not include app/TForm1.h",
                "app/pages/TOrganPage.h:1: app/pages/ may not include app/flows/TPageReadSend.h",
                "app/ports/TConsole.h:1: app/ports/ may not include app/window/TMainMenu.h",
                "app/widgets/TStringGrid.h:1: app/widgets/ may not include app/pages/TOrganPage.h",
                "app/window/TMainMenu.h:1: app/window/ may not include app/flows/TPageReadSend.h"]),
            ("a header name in two layers", {
                "link/Names.h": "", "board/Names.h": "",
                "board/TConnection.cpp": includes("Names.h"),
                "update/TFpgaUpdate.cpp": includes("Names.h"),
            }, ['update/TFpgaUpdate.cpp:1: "Names.h" is ambiguous: board/Names.h, link/Names.h']),
            ("Qt beyond Qt Core outside the window", {
                "board/TConnection.cpp": includes("<QString>", "<QObject>", "<QWidget>"),
                "ctl/TCtlHost.cpp": includes("<QtWidgets/QWidget>", "<QtCore/QString>"),
                "pages/TPageTable.cpp": includes("<QColor>"),
                "app/TForm1.cpp": includes("<QWidget>", "<QColor>"),
            }, ["board/TConnection.cpp:3: board/ may use QtCore only, not QtWidgets (<QWidget>)",
                "ctl/TCtlHost.cpp:1: ctl/ may use QtCore only, not QtWidgets "
                "(<QtWidgets/QWidget>)",
                "pages/TPageTable.cpp:1: pages/ may use QtCore only, not QtGui (<QColor>)"]),
            ("tests mirroring the libraries", {
                "tests/board/tst_connection.cpp": includes(
                    "TConnection.h", "TZr5Com.h", "TestLink.h", "BoardEngine.h", "<QTest>",
                    "TFpgaUpdate.h", "<QWidget>"),
                "tests/app/tst_app_grids.cpp": includes("TProduction.h", "TestLink.h",
                                                        "<QWidget>"),
                "tests/support/TestLink.cpp": includes("TestLink.h", "TConnection.h",
                                                       "BoardEngine.h"),
            }, ["tests/board/tst_connection.cpp:6: tests/board/ may not include "
                "update/TFpgaUpdate.h",
                "tests/board/tst_connection.cpp:7: tests/board/ may use QtCore and QtTest only, "
                "not QtWidgets (<QWidget>)"]),
            ("sources outside every layer", {
                "session/TSession.cpp": includes("TLink.h"),
                "bench/bench_upload.cpp": includes("TForm1.h"),
                "tests/install/tst_install.cpp": includes("TForm1.h"),
                "app/TForm1.h": "",
            }, ["session/TSession.cpp: in no layer; name its folder in scripts/check-layers"]),
            ("names that are no file of the tree", {
                "board/TConnection.cpp": includes("ZR5Version.h", "<vector>", "<memory>"),
            }, []),
            ("includes that are no include", {
                "board/TConnection.cpp": '// #include "TPageTable.h"\n'
                                         'const char* k = "#include \\"TPageTable.h\\"";\n',
            }, []),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                result = self.run_check(files)
                report = result.stdout + "\n--- stderr:\n" + result.stderr
                found = [line.split(" (from ")[0] for line in result.stdout.splitlines()
                         if ": " in line and "files checked" not in line]
                self.assertEqual(sorted(found), sorted(expected), report)
                self.assertEqual(result.returncode, 1 if expected else 0, report)

    def test_missing_layer_folders_count_as_empty(self):
        # Only link/ and an app/ without its folders: nothing else exists.
        with tempfile.TemporaryDirectory(prefix="zr5-layers-") as tree:
            write_tree(tree, {"link/TLink.h": "", "app/main.cpp": includes("TLink.h")})
            result = subprocess.run([os.path.join(SCRIPTS, "check-layers"), "--root", tree],
                                    capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn("2 files checked", result.stdout)


class FormatCheckTest(unittest.TestCase):
    FORMATTED = "int f()\n{\n    return 1;\n}\n"
    UNFORMATTED = "int  f( ) {return 1;}\n"

    def repository(self, files):
        """A git checkout with the check, its library, the format rules and
        the given files, all tracked."""
        base = tempfile.TemporaryDirectory(prefix="zr5-format-")
        repo = base.name
        os.makedirs(os.path.join(repo, "scripts"))
        for name in ("check-format", "lib.sh"):
            shutil.copy2(os.path.join(SCRIPTS, name), os.path.join(repo, "scripts", name))
        shutil.copy2(os.path.join(ROOT, ".clang-format"), repo)
        write_tree(repo, files)
        subprocess.run(["git", "init", "-q", repo], check=True)
        subprocess.run(["git", "-C", repo, "add", "."], check=True)
        return base

    def check(self, repo, *args):
        return subprocess.run(["bash", os.path.join(repo, "scripts", "check-format"), *args],
                              capture_output=True, text=True, timeout=120)

    def test_differences_are_listed_and_fail(self):
        # name, tracked files, exit status, files listed as differing
        cases = [
            ("all formatted", {"a/A.cpp": self.FORMATTED, "a/A.h": self.FORMATTED}, 0, []),
            ("one differs", {"a/A.cpp": self.FORMATTED, "b/B.h": self.UNFORMATTED}, 1,
             ["b/B.h"]),
            ("both kinds differ", {"a/A.cpp": self.UNFORMATTED, "b/B.h": self.UNFORMATTED,
                                   "c/C.cpp": self.FORMATTED}, 1, ["a/A.cpp", "b/B.h"]),
        ]
        for name, files, status, listed in cases:
            with self.subTest(name):
                with self.repository(files) as repo:
                    result = self.check(repo)
                    report = result.stdout + "\n--- stderr:\n" + result.stderr
                    self.assertEqual(result.returncode, status, report)
                    if listed:
                        self.assertEqual(result.stdout.split(), listed, report)
                        self.assertIn(f"{len(listed)} of {len(files)} files differ",
                                      result.stderr)

    def test_untracked_and_other_files_are_not_judged(self):
        with self.repository({"a/A.cpp": self.FORMATTED}) as repo:
            write_tree(repo, {"build/moc_A.cpp": self.UNFORMATTED,
                              "a/notes.txt": self.UNFORMATTED})
            result = self.check(repo)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_fix_formats_what_differs(self):
        with self.repository({"a/A.cpp": self.UNFORMATTED, "b/B.h": self.FORMATTED}) as repo:
            self.assertEqual(self.check(repo, "--fix").returncode, 0)
            with open(os.path.join(repo, "a", "A.cpp")) as f:
                self.assertEqual(f.read(), self.FORMATTED)
            result = self.check(repo)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_broken_style_is_no_pass(self):
        with self.repository({"a/A.cpp": self.FORMATTED}) as repo:
            with open(os.path.join(repo, ".clang-format"), "a") as f:
                f.write("NoSuchOption: [\n")
            result = self.check(repo)
            self.assertNotEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn("clang-format failed", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
