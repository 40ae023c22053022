import sys, time, subprocess
import rediv_session as rs
import main_window as mw
PROGRAM, SITE = sys.argv[1], sys.argv[2]
rs.run_in_dbus_session()
with rs.Session(PROGRAM, SITE, site_latency_ms=300) as s:
    s.start_to_the_start_page()
    s.log_in_by_hand("Nocny Marek")
    for box in ("CheckBox2", "CheckBox3"):
        s.click_client(*mw.box_point(box)); s.move_pointer_to_screen(1250, 40); time.sleep(1)
    time.sleep(15)
    ended = s.site.end_sessions()
    rs.wait_for("login view", lambda: [v for v in s.site.views("login") if v["seq"] > ended["seq"]], 40, 0.5)
    time.sleep(3)
    step = s.site.last_seq()
    rs.wait_for("walker", lambda: [v for v in s.site.views("login") if v["seq"] > step and v["return_to"].startswith("/Game/Social")], 40, 0.3)
    time.sleep(1)
    defs = rs.load_practice_site(SITE)
    field, button = defs.LOGIN_NAME_FIELD.client_centre, defs.LOGIN_BUTTON.client_centre
    t0 = s.site.now()
    s.click_client(*field); print("clicked field", round(s.site.now() - t0, 2), flush=True)
    rs.wait_for("press", lambda: [p for p in s.site.presses(step) if p["page"] == "login" and p["x"] == 700], 10, 0.2)
    print("press seen", round(s.site.now() - t0, 2), flush=True)
    s.type_text("Marek"); print("typed", round(s.site.now() - t0, 2), flush=True)
    subprocess.run(["import", "-window", "root", "-crop", "900x450+30+170", "/tmp/site_dbg/q1.png"], env=s.env)
    s.click_client(*button); print("clicked button", round(s.site.now() - t0, 2), flush=True)
    time.sleep(0.5)
    subprocess.run(["import", "-window", "root", "-crop", "900x450+30+170", "/tmp/site_dbg/q2.png"], env=s.env)
    time.sleep(3)
    subprocess.run(["import", "-window", "root", "-crop", "900x450+30+170", "/tmp/site_dbg/q3.png"], env=s.env)
    for e in s.site.events():
        if e["seq"] > step and e["kind"] not in ("release",):
            print(round(e["time"] - t0, 2), e["kind"], e["page"], e.get("path", "")[:70], e.get("x"), e.get("y"), e.get("user"))
    print(s.program_stdout()[-1200:])
