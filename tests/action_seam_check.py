#!/usr/bin/env python3
"""No action reaches the system by path: outside the cleaner's gate and the
two removals that go through folders it opened, the action code (cleaner,
command line, window, duplicates, history) calls no removal, rename, unlink
or Recycle Bin move of the seam, the C library, the C++ library or Qt.
Every such step must go through cleaner/gate.h (act_on_item, or open_item,
judge_item and act_on_opened)."""
import os
import sys

import source_patterns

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


def main():
    files = []
    for folder in ACTION_FOLDERS:
        for rel, path in source_patterns.sources(os.path.join(ROOT, folder)):
            if f"{folder}/{rel}" not in GATE_FILES:
                files.append((f"src/{folder}/{rel}", path))
    failures = source_patterns.check(FORBIDDEN, MUST_CATCH, MUST_PASS, files, "outside the gate")
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
