#!/usr/bin/env python3
"""Generates the function table of a shared library loaded on first use.

A list file names the library and, one a line, each function of it that the
code calls, under a name of our own:

  # comment
  describe   the Unicode library       how failure texts name the library
  namespace  mirvel::unicode_library   where the table and its loader go
  include    unicode/uchar.h           the library's header (the types)
  define     CURL_DISABLE_TYPECHECK    a macro set before the headers
  char_type  u_charType                our name, the library's name

The output header declares `struct Functions`, whose members are the
library's functions under our names, and `load(library)`, which opens the
named library and looks up every one of them: the table, or why it cannot be
used ("<describe> cannot be loaded: <reason>", "<describe> <library> lacks
<function>"). The library's name is looked up as its header spells it after
macro expansion, so a library that renames its functions by version (ICU's
u_charType is u_charType_72) is bound by the names the build's header gives.

  function_table.py LIST OUTPUT
"""

import os
import re
import sys

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")


def fail(list_path, number, message):
    sys.exit(f"{list_path}:{number}: {message}")


def read_list(list_path):
    settings = {"describe": None, "namespace": None}
    includes, defines, functions = [], [], []
    with open(list_path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            key, _, value = line.partition(" ")
            value = value.strip()
            if not value:
                fail(list_path, number, f"'{key}' needs a value")
            if key in settings:
                settings[key] = value
            elif key == "include":
                includes.append(value)
            elif key == "define":
                defines.append(value)
            elif IDENTIFIER.match(key) and IDENTIFIER.match(value):
                if any(ours == key for ours, _ in functions):
                    fail(list_path, number, f"'{key}' is named twice")
                functions.append((key, value))
            else:
                fail(list_path, number, f"not a setting or a function: {line}")
    for key, value in settings.items():
        if value is None:
            sys.exit(f"{list_path}: no '{key}' line")
    if not functions:
        sys.exit(f"{list_path}: no function")
    return settings, includes, defines, functions


def header(list_name, settings, includes, defines, functions):
    describe = settings["describe"]
    lines = [
        f"// Generated from {list_name} by function_table.py: edit the list, not this file.",
        "#pragma once",
        "",
    ]
    lines += [f"#define {d}" for d in defines]
    lines += [f"#include <{i}>" for i in includes]
    lines += [
        "",
        "#include <string>",
        "#include <variant>",
        "",
        '#include "velmora/shared_library.hpp"',
        "",
        f"namespace {settings['namespace']} {{",
        "",
        f"// The functions of {describe} that this project calls, under names of its own.",
        "struct Functions {",
    ]
    lines += [f"  decltype(&{theirs}) {ours} = nullptr;" for ours, theirs in functions]
    lines += [
        "};",
        "",
        "// Opens the named library and looks up every function of the table; why the",
        "// library cannot be used otherwise.",
        "inline std::variant<Functions, std::string> load(const char* library) {",
        "  auto opened = velmora::shared_library::open(library);",
        "  if (auto* reason = std::get_if<std::string>(&opened)) {",
        f'    return "{describe} cannot be loaded: " + *reason;',
        "  }",
        "  velmora::shared_library::Binder binder(std::get<void*>(opened));",
        "  Functions f;",
    ]
    lines += [f"  binder.take(f.{ours}, VELMORA_SYMBOL_NAME({theirs}));"
              for ours, theirs in functions]
    lines += [
        "  if (binder.missing() != nullptr) {",
        f'    return std::string("{describe} ") + library + " lacks " + binder.missing();',
        "  }",
        "  return f;",
        "}",
        "",
        f"}}  // namespace {settings['namespace']}",
        "",
    ]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: function_table.py LIST OUTPUT")
    list_path, output = sys.argv[1:]
    text = header(os.path.basename(list_path), *read_list(list_path))
    os.makedirs(os.path.dirname(output) or ".", exist_ok=True)
    # Rewritten only when it changes, so its users do not recompile for nothing.
    if os.path.exists(output):
        with open(output, encoding="utf-8") as old:
            if old.read() == text:
                return
    with open(output, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main()
