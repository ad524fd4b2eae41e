#!/usr/bin/env python3
"""The window starts no thread of its own: outside src/app/shell/, where its
one job runner lives, no code of the window starts, detaches or asks for a
thread (the C++ library, Qt, the C library, the system, or the engines' own
start_detached). Every background job goes through the runner."""
import os
import sys

import source_patterns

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


def main():
    files = [(f"src/app/{rel}", path) for rel, path in source_patterns.sources(
        ROOT, lambda rel: rel.startswith(RUNNER_FOLDER + "/"))]
    failures = source_patterns.check(FORBIDDEN, MUST_CATCH, MUST_PASS, files,
                                     "outside the job runner")
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
