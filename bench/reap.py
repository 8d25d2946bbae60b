#!/usr/bin/env python3
"""Runs a command and, once it has ended, ends every process it left behind.

  reap.py COMMAND [ARGS...]

This process becomes the subreaper of all it starts (PR_SET_CHILD_SUBREAPER): a daemon
that leaves its parent (the session bus an X program starts for itself, the
accessibility bus's launcher) still has this process as its parent, and is asked to end
(SIGTERM, then SIGKILL) when the command is done. What was ended is said on standard
error. The exit status is the command's.
"""

import ctypes
import os
import signal
import sys
import time

PR_SET_CHILD_SUBREAPER = 36


def descendants():
    """The processes below this one, found through the parents the system gives."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [os.getpid()]
    while todo:
        for pid in children.get(todo.pop(), []):
            found.append(pid)
            todo.append(pid)
    return found


def name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return str(pid)


def reap_exited():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("reap.py: cannot collect the processes left behind", file=sys.stderr)
    pid = os.fork()
    if pid == 0:
        try:
            os.execvp(sys.argv[1], sys.argv[1:])
        finally:
            os._exit(127)
    # Ctrl+C reaches the command through the terminal; this process waits for it.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTERM, lambda *_: os.kill(pid, signal.SIGTERM))
    status = 0
    while True:
        try:
            done, status = os.waitpid(-1, 0)
        except ChildProcessError:
            break
        if done == pid:
            break
    ended = []
    for sig in (signal.SIGTERM, signal.SIGKILL):
        left = descendants()
        if not left:
            break
        ended = ended or [f"{name(p)} ({p})" for p in left]
        for p in left:
            try:
                os.kill(p, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and descendants():
            reap_exited()
            time.sleep(0.05)
    reap_exited()
    if ended:
        print("reap.py: ended what was left running: " + ", ".join(ended), file=sys.stderr)
    sys.exit(os.waitstatus_to_exitcode(status) if status else 0)


if __name__ == "__main__":
    main()
