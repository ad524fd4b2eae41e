#!/usr/bin/env python3
"""No action reaches the system by path: outside the cleaner's gate and the
two removals that go through folders it opened, the action code (cleaner,
command line, window, duplicates, history) calls no removal, rename, unlink
or Recycle Bin move of the seam, the C library, the C++ library or Qt.
Every such step must go through cleaner/gate.h (act_on_item, or open_item,
judge_item and act_on_opened)."""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
ACTION_FOLDERS = ["cleaner", "cli", "app", "duplicates", "history"]
# The gate itself, the permanent removal it calls with an opened folder, and
# the clearing and bin emptying, which act through folders they opened and
# judge what they meet with the gate's kept_inside.
GATE_FILES = {"cleaner/gate.cpp", "cleaner/permanent_delete.h", "cleaner/permanent_delete.cpp",
              "cleaner/cleaner.cpp"}

FORBIDDEN = [
    (r"\bmove_to_recycle_bin\s*\(", "a Recycle Bin move"),
    (r"\bdelete_permanently\s*\(", "a permanent removal"),
    (r"\.\s*remove\s*\(\s*[^)\s]", "a removal through a folder or by name"),
    (r"\.\s*empty\s*\(\s*[^)\s]", "a folder emptied with rules"),
    (r"\b(unlink|unlinkat|rmdir|rename|renameat2?|remove_all|removeRecursively|moveToTrash|"
     r"rmpath|mkpath)\s*\(", "a system call by path"),
    (r"(::|\b)remove\s*\(\s*[\"a-zA-Z_]", "a removal by path"),
    (r"\b(std::)?(filesystem|fs)::", "the C++ file-system library"),
    (r"#\s*include\s*<(filesystem|unistd\.h|fcntl\.h|sys/[a-z]+\.h|windows\.h)>",
     "a header that reaches the system by path"),
]
COMPILED = [(re.compile(p), why) for p, why in FORBIDDEN]

# What the patterns must catch, and what they must let through.
MUST_CATCH = [
    "platform::move_to_recycle_bin(path, env);",
    "item.folder.move_to_recycle_bin(item.name, env);",
    "delete_permanently(path);",
    "folder.remove(name, rules);",
    "trash.info.remove(entry.name);",
    "folder.empty(rules);",
    "::unlink(path.c_str());",
    "rename(a.c_str(), b.c_str());",
    "std::remove(path.c_str());",
    "std::filesystem::remove_all(p);",
    "fs::remove(p);",
    "QFile::remove(name);",
    "QDir(path).removeRecursively();",
    "QFile::moveToTrash(name);",
    "#include <filesystem>",
    "#include <unistd.h>",
]
MUST_PASS = [
    "cleaner::ItemAction::delete_permanently,",
    "hooks_.remove();",
    "if (list.empty())",
    "std::erase_if(batch, [&](const std::string& path) {",
    "std::remove_if(a.begin(), a.end(), pred);",
    "const cleaner::ActionOutcome outcome = cleaner::act_on_item(path, action, false, env, rules);",
    "#include <cstdio>",
    "#include <QFile>",
]


def offences(line):
    code = line.split("//", 1)[0]
    return [why for pattern, why in COMPILED if pattern.search(code)]


def main():
    failures = []
    for line in MUST_CATCH:
        if not offences(line):
            failures.append(f"the check misses: {line}")
    for line in MUST_PASS:
        if offences(line):
            failures.append(f"the check wrongly flags: {line}")
    checked = 0
    for folder in ACTION_FOLDERS:
        for base, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, name)
                rel = os.path.relpath(path, ROOT).replace(os.sep, "/")
                checked += 1
                if rel in GATE_FILES:
                    continue
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        for why in offences(line):
                            failures.append(f"src/{rel}:{number}: {why} outside the gate: "
                                            f"{line.strip()}")
    if checked == 0:
        failures.append("no action code was found to check")
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
