#!/usr/bin/env python3
"""reaper.py PIDFILE PROGRAM [ARGS...]: runs PROGRAM as the child of a subreaper
and writes the program's process id to PIDFILE.

Processes the program starts and leaves behind (the web host's helpers end
after the host itself) are handed to this process instead of init and waited
for here, so their CPU time ends up in this process's cutime/cstime and
proctree.py (PROCTREE_REAPER=<this pid>) counts every process of the tree to
its end. A TERM is passed on to the program; this ends when every descendant
has ended.
"""
import ctypes
import os
import signal
import sys

PR_SET_CHILD_SUBREAPER = 36

libc = ctypes.CDLL(None, use_errno=True)
libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
child = os.fork()
if child == 0:
    os.execv(sys.argv[2], sys.argv[2:])
with open(sys.argv[1], "w") as f:
    f.write("%d\n" % child)
signal.signal(signal.SIGTERM, lambda *_: os.kill(child, signal.SIGTERM))
status = 0
while True:
    try:
        pid, st = os.wait()
    except ChildProcessError:
        break
    except InterruptedError:
        continue
    if pid == child:
        status = os.waitstatus_to_exitcode(st)
sys.exit(status if status >= 0 else 1)
