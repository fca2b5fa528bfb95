#!/usr/bin/env python3
"""Validates the packages the host writes against the ECMA-376 schemas.

Usage: validate_schema.py MIRVEL CASES_FOLDER SAMPLE.md PROJECT_FOLDER

The schemas are those of shared/corpus/ooxml-xsd beside the project folder (or
beside its parent, for a worktree); without them, or without xmllint, the test
is skipped.

Writes the sample, every case that expects a package (one with
expected_parts/) and every case's input.md through the host, then validates
each XML part of each package with xmllint against the transitional schema of
its kind. The schemas know nothing of markup compatibility, so each part is
first read as a consumer that understands only the schemas' namespaces would
read it: the mc:Ignorable attribute goes, and with it the elements and
attributes of the namespaces it lists; of an mc:AlternateContent only the
mc:Fallback's content stays. The core properties are not validated: their
schema imports the Dublin Core schemas from the network.
"""

import io
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"

# The schema of each root element, by its namespace and local name.
SCHEMAS = {
    ("http://schemas.openxmlformats.org/package/2006/content-types", "Types"):
        "opc-xsd/opc-contentTypes.xsd",
    ("http://schemas.openxmlformats.org/package/2006/relationships", "Relationships"):
        "opc-xsd/opc-relationships.xsd",
    ("http://schemas.openxmlformats.org/officeDocument/2006/extended-properties", "Properties"):
        "shared-documentPropertiesExtended.xsd",
    ("http://schemas.openxmlformats.org/officeDocument/2006/custom-properties", "Properties"):
        "shared-documentPropertiesCustom.xsd",
    ("http://schemas.openxmlformats.org/drawingml/2006/main", "theme"): "dml-main.xsd",
}
NOT_VALIDATED = {("http://schemas.openxmlformats.org/package/2006/metadata/core-properties",
                  "coreProperties")}


def split(tag):
    namespace, _, local = tag[1:].partition("}")
    return namespace, local


def ignorable_namespaces(raw):
    """The namespaces that the root's mc:Ignorable names, by their prefixes."""
    namespaces = {}
    for event, item in ET.iterparse(raw, events=("start-ns",)):
        prefix, uri = item
        namespaces.setdefault(prefix, uri)
    raw.seek(0)
    root = ET.parse(raw).getroot()
    prefixes = root.get("{%s}Ignorable" % MC, "").split()
    return root, {namespaces[p] for p in prefixes if p in namespaces}


def strip(element, ignorable):
    """Removes what a consumer of the schemas' namespaces would ignore."""
    for name in list(element.attrib):
        if name.startswith("{") and split(name)[0] in ignorable | {MC}:
            del element.attrib[name]
    children = []
    for child in element:
        namespace, local = split(child.tag)
        if namespace == MC and local == "AlternateContent":
            fallback = child.find("{%s}Fallback" % MC)
            children.extend(list(fallback) if fallback is not None else [])
        elif namespace not in ignorable:
            children.append(child)
    element[:] = children
    for child in element:
        strip(child, ignorable)


def schema_of(root):
    key = split(root.tag)
    if key in NOT_VALIDATED:
        return None
    if key[0] == W:
        return "wml.xsd"
    return SCHEMAS.get(key, "unknown")


def validate(package, schemas, work):
    problems = []
    with zipfile.ZipFile(package) as archive:
        for name in archive.namelist():
            if not (name.endswith(".xml") or name.endswith(".rels")):
                continue
            data = io.BytesIO(archive.read(name))
            root, ignorable = ignorable_namespaces(data)
            schema = schema_of(root)
            if schema is None:
                continue
            if schema == "unknown":
                problems.append("%s: %s has no schema (root %s)" % (package, name, root.tag))
                continue
            strip(root, ignorable)
            path = os.path.join(work, "part.xml")
            ET.ElementTree(root).write(path, encoding="UTF-8", xml_declaration=True)
            result = subprocess.run(["xmllint", "--nonet", "--noout", "--schema",
                                     os.path.join(schemas, schema), path],
                                    capture_output=True, text=True)
            if result.returncode != 0:
                errors = [line for line in result.stderr.splitlines()
                          if not line.endswith(" validates")][:20]
                problems.append("%s: %s is not valid against %s:\n  %s" %
                                (os.path.basename(package), name, schema, "\n  ".join(errors)))
    return problems


def jobs_of(mirvel, cases, sample, work):
    jobs = [("sample", [mirvel, "write", sample, os.path.join(work, "sample.docx"),
                        os.path.dirname(sample)])]
    for name in sorted(os.listdir(cases)):
        case = os.path.join(cases, name)
        if os.path.isdir(os.path.join(case, "expected_parts")):
            tmp = os.path.join(work, name)
            if os.path.isdir(os.path.join(case, "setup")):
                shutil.copytree(os.path.join(case, "setup"), tmp)
            else:
                os.makedirs(tmp)
            with open(os.path.join(case, "cmd")) as f:
                args = shlex.split(f.read().replace("{case}", case).replace("{tmp}", tmp))
            args[2] = os.path.join(work, name + ".docx")
            jobs.append((name, [mirvel] + args))
        source = os.path.join(case, "input.md")
        if os.path.exists(source):
            jobs.append((name + "-input", [mirvel, "write", source,
                                           os.path.join(work, name + "-input.docx"), case]))
    return jobs


def schema_folder(project):
    for up in ("..", os.path.join("..", "..")):
        folder = os.path.join(project, up, "shared", "corpus", "ooxml-xsd")
        if os.path.exists(os.path.join(folder, "wml.xsd")):
            return os.path.abspath(folder)
    return None


def main(mirvel, cases, sample, project):
    mirvel, cases, sample = (os.path.abspath(p) for p in (mirvel, cases, sample))
    schemas = schema_folder(project)
    if shutil.which("xmllint") is None or schemas is None:
        print("xmllint or the schemas are missing: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="mirvel-xsd-")
    try:
        problems = []
        count = 0
        for name, args in jobs_of(mirvel, cases, sample, work):
            result = subprocess.run(args, capture_output=True, cwd=work)
            package = os.path.join(work, name + ".docx")
            if result.returncode != 0:
                # Inputs the host refuses (null bytes) write no package.
                if not name.endswith("-input"):
                    problems.append("%s: the host failed: %s" % (name, result.stderr.decode()))
                continue
            count += 1
            problems += validate(package, schemas, work)
        for problem in problems:
            print(problem)
        print("%d packages validated" % count)
        return 1 if problems else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
