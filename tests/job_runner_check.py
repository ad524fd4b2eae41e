#!/usr/bin/env python3
"""The window starts no thread of its own: outside src/app/shell/, where its
one job runner lives, no code of the window starts, detaches or asks for a
thread (the C++ library, Qt, the C library, the system, or the engines' own
start_detached). Every background job goes through the runner."""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "app")
RUNNER_FOLDER = "shell"

FORBIDDEN = [
    (r"\bstd::(thread|jthread|async)\b", "a thread of the C++ library"),
    (r"#\s*include\s*<(thread|pthread\.h|process\.h)>", "a thread header"),
    (r"\.\s*detach\s*\(\s*\)", "a detached thread"),
    (r"\bQThread\s*(::\s*create\b|\s*[*&]?\s*\w+\s*[({;=])|\bQThreadPool\b|\bQtConcurrent\b",
     "a Qt thread"),
    (r"\b(pthread_create|_beginthreadex?|CreateThread)\s*\(", "a system thread"),
    (r"\b(start_detached|run_job)\s*\(", "a worker started past the runner"),
]
COMPILED = [(re.compile(p), why) for p, why in FORBIDDEN]

# What the patterns must catch, and what they must let through.
MUST_CATCH = [
    "std::thread([queue] { work(); }).detach();",
    "std::thread worker(work);",
    "std::jthread worker(work);",
    "auto done = std::async(std::launch::async, work);",
    "#include <thread>",
    "worker.detach();",
    "QThread* thread = QThread::create(work);",
    "QThreadPool::globalInstance()->start(task);",
    "QtConcurrent::run(work);",
    "pthread_create(&id, nullptr, run, nullptr);",
    "if (!start_detached([q] { q->post(1); }))",
    "run_job([q] { work(*q); });",
]
MUST_PASS = [
    "if (QThread::currentThread() == application->thread()) {",
    "#include <QThread>",
    "shell_.jobs.run(JobEffect::reads, nullptr, [q] { work(*q); });",
    "if (!jobs_.start(JobEffect::reads, nullptr, [q] { q->post(1); }))",
    "// never a detached thread",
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
    for base, _, names in os.walk(ROOT):
        rel_base = os.path.relpath(base, ROOT).replace(os.sep, "/")
        if rel_base == RUNNER_FOLDER or rel_base.startswith(RUNNER_FOLDER + "/"):
            continue
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(base, name)
            rel = os.path.relpath(path, ROOT).replace(os.sep, "/")
            checked += 1
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    for why in offences(line):
                        failures.append(f"src/app/{rel}:{number}: {why} outside the job "
                                        f"runner: {line.strip()}")
    if checked == 0:
        failures.append("no window code was found to check")
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
