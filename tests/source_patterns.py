"""What the source checks share: patterns that must never stand in some of
the program's files, checked first against lines they must catch and lines
they must let through, so that a pattern that stops matching fails too."""
import os
import re


def sources(root, skip=lambda rel: False):
    """Every C++ source below `root`, as (its path from `root`, its path),
    but those `skip` names."""
    for base, _, names in os.walk(root):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(base, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            if not skip(rel):
                yield rel, path


def check(forbidden, must_catch, must_pass, files, where):
    """The failures of `files` ((label, path) pairs) against the patterns of
    `forbidden` ((regex, why) pairs), each said as happening `where`."""
    compiled = [(re.compile(p), why) for p, why in forbidden]

    def offences(line):
        code = line.split("//", 1)[0]
        return [why for pattern, why in compiled if pattern.search(code)]

    failures = [f"the check misses: {line}" for line in must_catch if not offences(line)]
    failures += [f"the check wrongly flags: {line}" for line in must_pass if offences(line)]
    checked = 0
    for label, path in files:
        checked += 1
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                for why in offences(line):
                    failures.append(f"{label}:{number}: {why} {where}: {line.strip()}")
    if checked == 0:
        failures.append("no code was found to check")
    return failures
