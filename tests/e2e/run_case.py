#!/usr/bin/env python3
"""Runs one end-to-end case folder through the mirvel host and compares.

Usage: run_case.py MIRVEL CASE_FOLDER

A case folder holds:
  cmd              the arguments after the program name, on one line, split as a
                   shell would (quotes allowed, no expansion)
  setup/           optional: copied into the work folder before the run (symbolic
                   links copied as links)
  chmod            optional: lines "PATH MODE", PATH relative to the work folder,
                   MODE in octal, applied after setup/ is copied
  env              optional: lines "NAME=VALUE" added to the environment
                   ("NAME=" sets the empty value)
  stdin            optional: fed to standard input (otherwise it is empty)
  expected_stdout  optional: the exact standard output (absent: empty)
  expected_stderr  optional: the exact standard error (absent: empty); a failure
                   prints the error text and then its category, each on a line
  expected_status  optional: the exit status (default: 1 when expected_stderr
                   exists, otherwise 0)
  expected_files/  optional: afterwards the work folder holds exactly these files
                   with these bytes; when absent it must hold exactly what setup/
                   put there, so a failed run leaves nothing behind
  expected_parts/  optional: expected_parts/NAME/PART holds the exact bytes of entry PART
                   of the ZIP file NAME that the run leaves in the work folder (its other
                   entries are not compared); NAME then needs no copy in expected_files/

In cmd, env, expected_stdout and expected_stderr, {case} stands for the case
folder and {tmp} for the work folder (a fresh empty folder per run).

Run as root, the host runs without the capabilities that override file
permissions, so permission cases behave as for any user.
"""

import os
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile
import zipfile

def read_optional(path, default=None):
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        return f.read()


def substitute(data, case, tmp):
    return data.replace(b"{case}", case.encode()).replace(b"{tmp}", tmp.encode())


def snapshot(folder):
    """Maps each file below the folder (relative path) to its bytes."""
    files = {}
    for root, dirs, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            try:
                with open(path, "rb") as f:
                    files[rel] = f.read()
            except OSError as error:
                files[rel] = ("unreadable: %s" % error).encode()
    return files


def make_accessible(folder):
    for root, dirs, names in os.walk(folder):
        for name in dirs + names:
            path = os.path.join(root, name)
            if not os.path.islink(path):
                os.chmod(path, stat.S_IRWXU)


def host_prefix():
    if os.geteuid() == 0 and shutil.which("setpriv"):
        return ["setpriv", "--bounding-set=-dac_override,-dac_read_search"]
    return []


def package_problems(tmp, parts_folder):
    """Compares the listed entries of each package named in parts_folder."""
    problems = []
    packages = sorted(os.listdir(parts_folder)) if os.path.isdir(parts_folder) else []
    for package in packages:
        expected = snapshot(os.path.join(parts_folder, package))
        try:
            with zipfile.ZipFile(os.path.join(tmp, package)) as archive:
                for part in sorted(expected):
                    try:
                        actual = archive.read(part)
                    except KeyError:
                        problems.append("package %s lacks %s\n" % (package, part))
                        continue
                    if actual != expected[part]:
                        problems.append("part %s of %s differs\n" % (part, package) +
                                        show("actual", actual))
        except (OSError, zipfile.BadZipFile) as error:
            problems.append("package %s unreadable: %s\n" % (package, error))
    return packages, problems


def show(label, data):
    return "%s:\n%s\n" % (label, data.decode("utf-8", "backslashreplace"))


def run(mirvel, case):
    case = os.path.abspath(case)
    tmp = tempfile.mkdtemp(prefix="mirvel-e2e-")
    try:
        setup = os.path.join(case, "setup")
        if os.path.isdir(setup):
            shutil.copytree(setup, tmp, dirs_exist_ok=True, symlinks=True)
        before = snapshot(tmp)
        for line in read_optional(os.path.join(case, "chmod"), b"").decode().splitlines():
            if line.strip():
                path, mode = line.split()
                os.chmod(os.path.join(tmp, path), int(mode, 8))

        command = substitute(read_optional(os.path.join(case, "cmd")), case, tmp).decode()
        args = [mirvel] + shlex.split(command)
        env = dict(os.environ)
        env.pop("TAVLORE_FORCE_ERROR", None)
        env_text = substitute(read_optional(os.path.join(case, "env"), b""), case, tmp)
        for line in env_text.decode().splitlines():
            if line.strip():
                name, _, value = line.partition("=")
                env[name] = value

        stdin = read_optional(os.path.join(case, "stdin"), b"")
        result = subprocess.run(host_prefix() + args, input=stdin, capture_output=True,
                                env=env, cwd=tmp, timeout=100)

        expected_stderr = read_optional(os.path.join(case, "expected_stderr"))
        expected_stdout = substitute(read_optional(os.path.join(case, "expected_stdout"), b""),
                                     case, tmp)
        status_text = read_optional(os.path.join(case, "expected_status"))
        expected_status = int(status_text) if status_text else (1 if expected_stderr else 0)
        expected_stderr = substitute(expected_stderr or b"", case, tmp)

        make_accessible(tmp)
        expected_folder = os.path.join(case, "expected_files")
        expected_files = snapshot(expected_folder) if os.path.isdir(expected_folder) else before
        actual_files = snapshot(tmp)
        packages, problems = package_problems(tmp, os.path.join(case, "expected_parts"))
        for package in packages:
            if package in actual_files:
                expected_files[package] = actual_files[package]

        if result.returncode != expected_status:
            problems.append("exit status %d, expected %d\n" % (result.returncode, expected_status))
        if result.stdout != expected_stdout:
            problems.append(show("stdout", result.stdout) + show("expected stdout", expected_stdout))
        if result.stderr != expected_stderr:
            problems.append(show("stderr", result.stderr) + show("expected stderr", expected_stderr))
        for name in sorted(set(expected_files) | set(actual_files)):
            if name not in actual_files:
                problems.append("missing file %s\n" % name)
            elif name not in expected_files:
                problems.append("unexpected file %s\n" % name)
            elif actual_files[name] != expected_files[name]:
                problems.append("file %s differs\n" % name + show("actual", actual_files[name]))
        print("command: " + " ".join(shlex.quote(a) for a in args))
        for problem in problems:
            print(problem)
        return 1 if problems else 0
    finally:
        make_accessible(tmp)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: run_case.py MIRVEL CASE_FOLDER")
    sys.exit(run(sys.argv[1], sys.argv[2]))
