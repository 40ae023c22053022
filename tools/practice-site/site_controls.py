"""The test controls under /__control/ (loopback clients only): end every
session (now, or at the program's Nth press, with the page loaded again if
asked), take the site away for a while (refusing connections, or taking them
and never answering), or make its pages answer 5xx."""

import ipaddress
import json
import re

from site_addresses import CONTROL_PATHS, CONTROL_PREFIX, FRIENDS_VARIANTS, ClientError, parse_query


MAX_OUTAGE_S = 3600     # the longest window a test control opens


class ControlRoutes:
    """The request handler's part that answers the test controls."""

    def _control(self, path, query):
        if not ipaddress.ip_address(self.client_address[0].split("%")[0]).is_loopback:
            raise ClientError(403, "Sterowanie tylko z tego komputera.")
        if path not in CONTROL_PATHS:
            raise ClientError(404, "Nie ma takiego sterowania: %s" % path)
        if self.command != "POST":
            raise ClientError(405, "Ten adres przyjmuje tylko POST.", headers=[("Allow", "POST")])
        params = parse_query(query)
        if path == CONTROL_PREFIX + "friends-page":
            variant = params.get("variant", "")
            if variant not in FRIENDS_VARIANTS:
                raise ClientError(400, "Parametr variant: full albo light.")
            self.site.friends_variant = variant
            self._respond_json(200, {"ok": True, "event": self.site.record.add("friends_variant", "control", None,
                                                                               variant=variant)})
            return
        if path == CONTROL_PREFIX + "end-sessions":
            if "at_press" in params or "reload" in params:
                at_press = params.get("at_press", "")
                if not re.fullmatch(r"[1-9][0-9]{0,3}", at_press):
                    raise ClientError(400, "Parametr at_press: od 1 do 9999.")
                if params.get("reload", "1") != "1":
                    raise ClientError(400, "Parametr reload: tylko 1.")
                self.site.end_sessions_at_press(int(at_press), "reload" in params)
                entry = self.site.record.add("sessions_end_armed", "control", None, at_press=int(at_press),
                                             reload="reload" in params)
                self._respond_json(200, {"ok": True, "event": entry})
                return
            ended = self.site.sessions.end_all()
            entry = self.site.record.add("sessions_ended", "control", None, sessions=ended)
            self._respond_json(200, {"ok": True, "event": entry})
            return
        seconds = params.get("seconds", "")
        if not re.fullmatch(r"[0-9]{1,4}(\.[0-9]{1,3})?", seconds) or float(seconds) > MAX_OUTAGE_S:
            raise ClientError(400, "Parametr seconds: od 0 do %d sekund." % MAX_OUTAGE_S)
        seconds = float(seconds)
        if path == CONTROL_PREFIX + "fail":
            status = params.get("status", "500")
            if not re.fullmatch(r"5[0-9][0-9]", status):
                raise ClientError(400, "Parametr status: kod 5xx.")
            self.site.fail_for(seconds, int(status))
            entry = self.site.record.add("failing", "control", None, seconds=seconds, status=int(status))
            self._respond_json(200, {"ok": True, "event": entry})
            return
        mode = params.get("mode", "")
        if mode not in ("refuse", "hang"):
            raise ClientError(400, "Parametr mode: refuse albo hang.")
        entry = self.site.record.add("away", "control", None, seconds=seconds, mode=mode)
        if mode == "hang":
            self.site.hang_for(seconds)
            self._respond_json(200, {"ok": True, "event": entry})
            return
        # The answer goes out first; then the listening socket closes.
        self.close_connection = True
        self._respond(200, json.dumps({"ok": True, "event": entry}, ensure_ascii=False).encode("utf-8"),
                      "application/json", close=True)
        self.wfile.flush()
        self.server.refuse_for(seconds)
