#!/usr/bin/env python3
"""The set-up scripts as a fresh machine meets them.

The package tools (dpkg-query, apt-get, sudo, id) and the build tools (cmake,
ctest) are stand-ins first on PATH: they answer from a small package state
and record every call, so a case shows what the scripts asked for and in
which order, without touching the machine.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

STUBS = {
    # ${db:Status-Status} of a package: "installed", "config-files" for one
    # removed with its configuration left, or dpkg's own failure when it has
    # never been installed.
    "dpkg-query": r"""#!/bin/bash
echo "dpkg-query $*" >>"$FAKE_LOG"
status=0
for a in "$@"; do
    case "$a" in
        -f=*) fmt=${a#-f=} ;;
        -*) ;;
        *)
            if /bin/grep -qx "$a" "$FAKE_STATE/installed"; then s=installed
            elif /bin/grep -qx "$a" "$FAKE_STATE/config-files"; then s=config-files
            else echo "dpkg-query: no packages found matching $a" >&2; status=1; continue
            fi
            out=${fmt//'${Package}'/$a}
            printf '%b' "${out//'${db:Status-Status}'/$s}" ;;
    esac
done
exit $status
""",
    "apt-get": r"""#!/bin/sh
echo "apt-get $*" >>"$FAKE_LOG"
[ "$1" = update ] && exit 0
[ -e "$FAKE_STATE/apt-fails" ] && { echo "E: Unable to locate package" >&2; exit 100; }
[ -e "$FAKE_STATE/apt-installs-nothing" ] && exit 0
shift
while [ $# -gt 0 ]; do
    case "$1" in
        -o) shift ;;
        -*) ;;
        *) echo "$1" >>"$FAKE_STATE/installed" ;;
    esac
    shift
done
""",
    "id": r"""#!/bin/sh
echo "$FAKE_UID"
""",
    "sudo": r"""#!/bin/sh
echo "sudo $*" >>"$FAKE_LOG"
[ "$1" = -n ] && shift
exec "$@"
""",
    # The build: configure leaves a cache, a build leaves two programs that
    # behave as the program and the simulator do towards scripts/run.
    "cmake": r"""#!/bin/sh
echo "cmake $*" >>"$FAKE_LOG"
case "$1" in
    -S) /bin/mkdir -p "$4" && : >"$4/CMakeCache.txt" && : >"$4/build.ninja" ;;
    --build)
        /bin/mkdir -p "$2/bin"
        printf '#!/bin/sh\necho "zr5remote $*" >>"%s"\n' "$FAKE_LOG" >"$2/bin/zr5remote"
        printf '#!/bin/sh\necho /dev/null\nexec /bin/sleep 30\n' >"$2/bin/zr5-board-sim"
        /bin/chmod +x "$2/bin/zr5remote" "$2/bin/zr5-board-sim" ;;
esac
""",
    "ctest": r"""#!/bin/sh
echo "ctest $*" >>"$FAKE_LOG"
""",
}

# Real programs the scripts may use besides the stand-ins.
PASS_THROUGH = [
    "bash", "env", "dirname", "nproc", "mktemp", "rm", "sleep", "tail", "cat", "awk", "grep"]


def package_list(name):
    out = subprocess.run(
        ["bash", "-c", '. "$1/scripts/lib.sh"; printf "%s\\n" "${' + name + '[@]}"', "-", ROOT],
        check=True, capture_output=True, text=True).stdout
    return out.split()


class Machine:
    """A scratch folder with the stand-ins and the package state."""

    def __init__(self, installed, config_files=(), uid=0, sudo=True, apt=""):
        self.dir = tempfile.TemporaryDirectory(prefix="zr5-scripts-")
        base = self.dir.name
        self.bin = os.path.join(base, "bin")
        self.state = os.path.join(base, "state")
        self.log = os.path.join(base, "calls.log")
        self.build = os.path.join(base, "build")
        os.makedirs(self.bin)
        os.makedirs(self.state)
        open(self.log, "w").close()
        for name, text in STUBS.items():
            if name == "sudo" and not sudo:
                continue
            path = os.path.join(self.bin, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        for name in PASS_THROUGH:
            os.symlink(shutil.which(name), os.path.join(self.bin, name))
        with open(os.path.join(self.state, "installed"), "w") as f:
            f.write("".join(p + "\n" for p in installed))
        with open(os.path.join(self.state, "config-files"), "w") as f:
            f.write("".join(p + "\n" for p in config_files))
        if apt:
            open(os.path.join(self.state, apt), "w").close()
        self.uid = uid

    def run(self, script, *args):
        env = {
            "PATH": self.bin,
            "HOME": self.dir.name,
            "FAKE_LOG": self.log,
            "FAKE_STATE": self.state,
            "FAKE_UID": str(self.uid),
            "ZR5_BUILD_DIR": self.build,
            "QT_QPA_PLATFORM": "offscreen",
        }
        result = subprocess.run(["bash", os.path.join(ROOT, "scripts", script), *args],
                                env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=60)
        with open(self.log) as f:
            calls = [line.rstrip("\n") for line in f]
        return result, calls


def install_requests(calls):
    """The packages of each 'apt-get install' call, in order."""
    requests = []
    for call in calls:
        words = call.split()
        if words[:2] == ["apt-get", "install"]:
            packages, skip = [], False
            for w in words[2:]:
                if skip:
                    skip = False
                elif w == "-o":
                    skip = True
                elif not w.startswith("-"):
                    packages.append(w)
            requests.append(packages)
    return requests


def first_index(calls, prefix):
    return next((i for i, c in enumerate(calls) if c.startswith(prefix)), None)


class PackageCheckTest(unittest.TestCase):
    def test_missing_packages_are_installed_before_the_build(self):
        packages = package_list("ZR5_PACKAGES")
        all_but = lambda *gone: [p for p in packages if p not in gone]
        # script, installed, left as config-files, uid, sudo present, apt-get
        # behaviour, exit code, expected install request, stderr text, builds
        cases = [
            ("nothing missing", "test", packages, [], 0, True, "", 0, None, "", True),
            ("one missing", "test", all_but("avrdude"), [], 0, True, "", 0,
             ["avrdude"], "installing missing packages: avrdude", True),
            ("one missing, scripts/run", "run", all_but("xvfb"), [], 0, True, "", 0,
             ["xvfb"], "installing missing packages: xvfb", True),
            ("removed with its configuration left", "test", all_but("qt6-base-dev", "xauth"),
             ["xauth"], 0, True, "", 0, ["qt6-base-dev", "xauth"], "", True),
            ("install fails", "test", all_but("avrdude"), [], 0, True, "apt-fails", 1,
             ["avrdude"], "apt-get install failed for: avrdude", False),
            ("install reports success but installs nothing", "test", all_but("xvfb"), [], 0,
             True, "apt-installs-nothing", 1, ["xvfb"],
             "still missing after apt-get install: xvfb", False),
            ("no root and no sudo", "test", all_but("avrdude"), [], 1000, False, "", 1, None,
             "missing packages (avrdude) and no sudo; install them as root: "
             "apt-get install avrdude", False),
            ("no root, with sudo", "test", all_but("avrdude"), [], 1000, True, "", 0,
             ["avrdude"], "", True),
        ]
        for (name, script, installed, config_files, uid, sudo, apt, code, request, message,
             builds) in cases:
            with self.subTest(name):
                machine = Machine(installed, config_files, uid, sudo, apt)
                result, calls = machine.run(script)
                log = "\n".join(calls) + "\n--- stderr:\n" + result.stderr
                self.assertEqual(result.returncode, code, log)
                self.assertIn(message, result.stderr)
                requests = install_requests(calls)
                self.assertEqual(requests, [request] if request else [], log)
                configure = first_index(calls, "cmake -S")
                self.assertEqual(configure is not None, builds, log)
                if request and builds:
                    self.assertLess(first_index(calls, "apt-get install"), configure, log)
                if request and uid != 0:
                    # Without a terminal sudo must not wait for a password.
                    self.assertIsNotNone(first_index(
                        calls, "sudo -n env DEBIAN_FRONTEND=noninteractive apt-get install"), log)
                if builds and script == "test":
                    self.assertIsNotNone(first_index(calls, "ctest --output-on-failure"), log)
                if builds and script == "run":
                    self.assertIn("zr5remote --port /dev/null", calls, log)


# Shell words that are not programs.
SHELL_WORDS = set("""
    if then else elif fi case esac for while until do done in function select time
    break continue return exit export local declare readonly shift set unset trap wait
    kill read printf echo cd pwd test true false command mapfile eval exec source type
    getopts umask ulimit shopt alias let hash jobs : .
""".split())

# Used only when present (the scripts say what to do without them).
OPTIONAL = {"sudo"}

# Programs of packages that only scripts/package installs, so that a machine
# which ran scripts/test alone may lack them; dpkg knows only installed files.
PACKAGING_PROGRAMS = {"appstreamcli": "appstream", "dpkg-shlibdeps": "dpkg-dev", "file": "file"}


def command_words(text):
    """Words in command position in a bash script: a rough reading that
    follows quotes, comments, arrays, redirections and $( ) nesting well
    enough for these scripts."""
    words = []
    stack = ["code"]
    i, n = 0, len(text)
    at_command = True
    while i < n:
        c = text[i]
        mode = stack[-1]
        if mode == "sq":
            if c == "'":
                stack.pop()
            i += 1
            continue
        if text.startswith("$(", i):
            # Code again, inside quotes or not.
            stack.append("code")
            at_command = True
            i += 2
            continue
        if mode in ("dq", "dq-cmd"):
            if c == "\\":
                i += 2
                continue
            if c == '"':
                stack.pop()
                # "${sudo[@]}" env ... : a quoted expansion that names the program.
                at_command = mode == "dq-cmd"
            i += 1
            continue
        if c == "#" and (i == 0 or text[i - 1] in " \t\n;("):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if c == "'":
            stack.append("sq")
            at_command = False
            i += 1
            continue
        if c == '"':
            stack.append("dq-cmd" if at_command and text.startswith('"${', i) else "dq")
            at_command = False
            i += 1
            continue
        if text.startswith("((", i):
            i = text.index("))", i) + 2
            continue
        if c == ")":
            # The end of a command substitution, or of a case pattern.
            if len(stack) > 1:
                stack.pop()
                at_command = False
            else:
                at_command = True
            i += 1
            continue
        if c in "<>":
            while i < n and text[i] in "<>&":
                i += 1
            if text.startswith("(", i):
                continue
            at_command = False
            continue
        if c in "\n;|&(!{}":
            at_command = at_command if c == "\n" and text[i - 1:i] == "\\" else True
            i += 1
            continue
        if c in " \t\\":
            i += 1
            continue
        m = re.match(r"[^\s;|&()<>'\"]+", text[i:])
        word = m.group(0)
        i += len(word)
        if word.endswith("=") and text.startswith("(", i):
            i = text.index(")", i) + 1  # an array's elements
            continue
        if not at_command:
            continue
        if word in ("then", "do", "else", "if", "while", "until", "time", "env"):
            continue
        if "=" in word and not word.startswith("-"):
            continue  # an assignment before the program
        if word.startswith(("$", "-", "[", "*")):
            at_command = False  # a variable, a test or a case pattern
            continue
        if word == "command" and text[i:].lstrip().startswith("-v"):
            i = text.index("-v", i) + 2
            continue
        words.append(word)
        at_command = False
    return words


def script_interpreter(text):
    """The program a script's first line names: "bash" for #!/usr/bin/env
    bash, the path itself for #!/usr/bin/python3; bash for a file without
    one, which the others source."""
    if not text.startswith("#!"):
        return "bash"
    words = text[2:].split("\n", 1)[0].split()
    if os.path.basename(words[0]) == "env" and len(words) > 1:
        return words[1]
    if os.path.basename(words[0]) in ("bash", "sh"):
        return os.path.basename(words[0])
    return words[0]


def dependencies(packages):
    """The packages the given ones depend on directly: installed with them."""
    out = subprocess.run(["dpkg-query", "-W", "-f=${Pre-Depends}, ${Depends}\n", *packages],
                         capture_output=True, text=True).stdout
    return {alternative.split()[0].split(":")[0]
            for line in out.splitlines() for item in line.split(",") if item.strip()
            for alternative in item.split("|")[:1]}


def packages_of(programs):
    """The Debian package of each program found on PATH (None when not
    found), asked of dpkg in one call: each search reads every file list."""
    paths = {}
    for program in programs:
        path = shutil.which(program)
        if path:
            # /bin and /usr/bin are one folder on Debian 12; dpkg knows one name.
            real = os.path.realpath(path)
            paths[program] = {path, real} | {p.replace("/usr/bin/", "/bin/")
                                               for p in (path, real)}
    owner = {}
    if paths:
        out = subprocess.run(["dpkg-query", "-S", *sorted(set().union(*paths.values()))],
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            if ": " in line and not line.startswith("diversion"):
                package, path = line.split(": ", 1)
                owner[path] = package.split(",")[0].split(":")[0].strip()
    return {program: next((owner[p] for p in sorted(paths.get(program, ())) if p in owner), None)
            for program in programs}


def base_system(package):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Priority} ${Essential}", package],
                         capture_output=True, text=True).stdout.split()
    return bool(out) and (out[0] in ("required", "important") or "yes" in out[1:])


class PackageListTest(unittest.TestCase):
    def test_reader_finds_commands_in_code_only(self):
        text = ('x=$(cd "$(dirname "$0")" && pwd)  # nproc here is a comment\n'
                'zr5_die "a text\n   spanning lines"\n'
                'case "$1" in\n  -h|--help) usage ;;\nesac\n'
                'foo | bar && env A=1 baz -v\n'
                'command -v qux >/dev/null || FOO=1 quux\n')
        self.assertEqual(command_words(text),
                         ["cd", "dirname", "pwd", "zr5_die", "case", "usage", "esac", "foo",
                          "bar", "baz", "qux", "quux"])

    def test_every_program_the_scripts_start_is_in_the_package_list(self):
        if shutil.which("dpkg-query") is None:
            self.skipTest("not a Debian machine")
        listed = set(package_list("ZR5_PACKAGES") + package_list("ZR5_PACKAGING_PACKAGES"))
        # What a fresh machine has besides the base system.
        listed |= {"git", "cmake", "g++", "python3"}
        scripts = [os.path.join(ROOT, "scripts", f) for f in sorted(os.listdir(
            os.path.join(ROOT, "scripts")))] + [os.path.join(ROOT, ".ci", "run")]
        functions = set()
        programs = {}
        for path in scripts:
            with open(path) as f:
                text = f.read()
            interpreter = script_interpreter(text)
            if interpreter not in ("bash", "sh"):
                # A script in another language: its interpreter is what it starts.
                programs.setdefault(interpreter, os.path.relpath(path, ROOT))
                continue
            functions |= set(re.findall(r"^\s*([A-Za-z_][\w-]*)\s*\(\)", text, re.M))
            for word in command_words(text):
                programs.setdefault(word, os.path.relpath(path, ROOT))
        programs = {p: w for p, w in programs.items()
                    if p not in SHELL_WORDS and p not in functions and p not in OPTIONAL}
        owners = packages_of(programs)
        installed_with = dependencies(sorted(listed))
        problems = []
        for program, where in sorted(programs.items()):
            package = owners[program] or PACKAGING_PROGRAMS.get(program)
            if package is None:
                problems.append(f"{where} starts '{program}', which no installed package has")
            elif package not in listed and package not in installed_with \
                    and not base_system(package):
                problems.append(f"{where} starts '{program}' from package {package}, "
                                "which ZR5_PACKAGES does not name")
        self.assertEqual(problems, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
