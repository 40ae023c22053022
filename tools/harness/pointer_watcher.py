"""tools/harness/c/hands_off.c on one X client, from start to finish(): where
the pointer stood, the client's own pointer requests, and every pointer
event the server processed. The program's path is REDIV_HANDS_OFF, which
the build sets for the tests that use it."""

import os
import subprocess

from processes import start_process, stop_process


class PointerWatcher:
    def __init__(self, env, client_resource, program=None):
        program = program or os.environ.get("REDIV_HANDS_OFF", "")
        self.process = start_process([program, str(client_resource)], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        line = self.process.stdout.readline().decode()
        if line.strip() != "READY":
            raise AssertionError("the pointer watcher did not start: %r %s" % (line, self.process.stderr.read()))

    def finish(self):
        """Its report: samples and seconds, "at" (point: samples), the
        client's "fake_input" and "warp" requests, and "events" (type, x, y)."""
        self.process.terminate()
        out, err = self.process.communicate(timeout=30)
        stop_process(self.process)
        report = {"at": {}, "events": []}
        for line in out.decode().splitlines():
            fields = line.split()
            if fields[0] == "SAMPLES":
                report["samples"], report["seconds"] = int(fields[1]), float(fields[3])
            elif fields[0] == "AT":
                report["at"][(int(fields[1]), int(fields[2]))] = int(fields[3])
            elif fields[0] in ("FAKE_INPUT", "WARP"):
                report[fields[0].lower()] = int(fields[1])
            elif fields[0] == "EV":
                report["events"].append((int(fields[1]), int(fields[2]), int(fields[3])))
        if "samples" not in report:
            raise AssertionError("the pointer watcher said nothing: %s" % err.decode())
        return report
