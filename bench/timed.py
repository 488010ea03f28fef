#!/usr/bin/env python3
"""timed.py OUT COMMAND...: runs COMMAND and writes "elapsed peak-KiB user system" to OUT,
as /usr/bin/time -f "%e %M %U %S" does, but to the tenth of a millisecond: a run of well
under a second, timed to the hundredth, cannot show a difference of a few per cent."""
import os
import subprocess
import sys
import time

start = time.perf_counter()
child = subprocess.Popen(sys.argv[2:])
# The child's own usage: the interpreter may have had children of its own before.
_, status, usage = os.wait4(child.pid, 0)
elapsed = time.perf_counter() - start
child.returncode = os.waitstatus_to_exitcode(status)
with open(sys.argv[1], "w", encoding="ascii") as out:
    out.write("%.4f %d %.4f %.4f\n" % (elapsed, usage.ru_maxrss, usage.ru_utime, usage.ru_stime))
sys.exit(child.returncode)
