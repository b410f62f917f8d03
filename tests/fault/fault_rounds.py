"""Fault rounds against the real program: each kind of fault again and again, each round checked for what
the user would lose. Prints one line per kind, "<kind>: N tried, N kept", and exits 1 when any round lost
something.

    /usr/bin/python3 tests/fault/fault_rounds.py --build-dir build [--rounds 30] [--only NAME ...]

Kinds: save-at-exit (a save, then the window closed at once while another program holds the data file),
unreadable-box (the box with the chosen data source cannot be read: only the file the user picks opens),
starts-at-once (10 starts at the same moment: exactly one runs), kill-during-write (kill -9 while a
quote refresh writes 3,000 rows: the file whole and the write all or nothing), kill-after-save (kill -9
right after a save was confirmed: the save is there), kill-stores (kill -9 right after a setting changed:
both stores still readable)."""

import argparse
import collections
import os
import random
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import pelomar_e2e  # noqa: E402
from pelomar_e2e import FakeHttpServer, Session, settled  # noqa: E402
from reliability_support import (FileLock, box_readable_again, box_unreadable, close_async,  # noqa: E402
                                 open_new_stock, service_answers, sql_write)
from stock_edit_support import quote_body, quote_record  # noqa: E402


def kill9(app):
    app.proc.send_signal(signal.SIGKILL)
    app.proc.wait(30)


def round_save_at_exit(s, srv, n):
    sql_write(s, "DELETE FROM stock_items WHERE code = 'sh600519'")
    app = s.start()
    app.find(contains="股票0 ")
    open_new_stock(app, srv)
    with FileLock(s.data_file, 1.5):
        app.click(app.find("push button", "保存"))
        time.sleep(0.05)
        close_async(s)
    code = app.wait_exit(40)
    kept = s.sql("SELECT count(*) FROM stock_items WHERE code = 'sh600519' AND op_delete = 0") == [(1,)]
    return kept and code == 0


def round_unreadable_box(s, srv, n):
    documents = s.path("Documents")
    other = os.path.join(documents, "pelomar_other.db")
    before = open(other, "rb").read()
    box = box_unreadable(s)
    try:
        app = s.start()
        app.find(contains="无法读取已选的数据源", timeout=15)
        app.click(settled(app, "push button", "pelomar_mine.db"))
        app.find(contains="甲股票 ", timeout=15)
        code = app.close()
    finally:
        box_readable_again(s, box)
    untouched = open(other, "rb").read() == before
    return code == 0 and untouched and not os.path.exists(s.data_file)


def round_starts_at_once(s, srv, n):
    env = s.program_env()
    env["QT_QPA_PLATFORM"] = "offscreen"
    procs = [subprocess.Popen([os.path.join(s.build_dir, "pelomar"), "pelomar://open#/use?n=%d" % i], env=env,
                              cwd=s.home, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for i in range(10)]
    end = time.monotonic() + 60
    while sum(p.poll() is None for p in procs) > 1 and time.monotonic() < end:
        time.sleep(0.02)
    time.sleep(0.3)
    running = [p for p in procs if p.poll() is None]
    handed = [p for p in procs if p.poll() is not None]
    ok = len(running) == 1 and all(p.returncode == 0 for p in handed)
    for p in running:
        p.terminate()
        p.wait(30)
        ok = ok and p.returncode == 0
    return ok


def round_kill_during_write(s, srv3000, n):
    sql_write(s, "UPDATE stock_items SET current_price = '1.00'")
    srv3000.requests.clear()
    app = s.start()
    # The first refresh asks for the quotes 500 ms after the list's first frame, then writes 3,000 rows.
    end = time.monotonic() + 30
    while not any(r.startswith("/q=") for r in srv3000.requests) and time.monotonic() < end:
        time.sleep(0.02)
    time.sleep(random.uniform(0.0, 0.6))
    kill9(app)
    whole = s.sql("PRAGMA integrity_check") == [("ok",)]
    prices = dict(s.sql("SELECT current_price, count(*) FROM stock_items GROUP BY current_price"))
    all_or_nothing = prices in ({"1.00": 3000}, {"9.90": 3000})
    OUTCOMES["written whole" if prices == {"9.90": 3000} else "not written" if prices == {"1.00": 3000} else "torn"] += 1
    return whole and all_or_nothing


def round_kill_after_save(s, srv, n):
    code = "sh600519"
    sql_write(s, "DELETE FROM stock_items WHERE code = ?", (code,))
    app = s.start()
    app.find(contains="股票0 ")
    open_new_stock(app, srv)
    app.click(app.find("push button", "保存"))
    app.wait_toast("保存成功", timeout=10)
    kill9(app)
    return s.sql("SELECT count(*) FROM stock_items WHERE code = ?", (code,)) == [(1,)] and s.sql(
        "PRAGMA integrity_check") == [("ok",)]


def round_kill_stores(s, srv, n):
    app = s.start()
    app.find(contains="股票0 ")
    # A sort change writes the box at once.
    toggle = (app.query("push button", "升序") + app.query("push button", "降序"))[0]
    app.click(toggle)
    time.sleep(random.uniform(0.0, 0.2))
    kill9(app)
    try:
        s.stores()
        return True
    except Exception:
        return False


def prepare_sources(s):
    import sqlite3
    for name, stocks in (("mine", ["甲股票", "乙股票"]), ("other", ["丙股票"])):
        path = s.path("Documents", "pelomar_%s.db" % name)
        if os.path.exists(path):
            continue
        con = sqlite3.connect(s.data_file)
        con.execute("VACUUM INTO ?", (path,))
        con.close()
        con = sqlite3.connect(path)
        con.execute("DELETE FROM stock_items")
        for i, nm in enumerate(stocks):
            con.execute("INSERT INTO stock_items (market_type, code, name) VALUES ('sh', ?, ?)", ("sh60000%d" % i, nm))
        con.commit()
        con.close()


OUTCOMES = collections.Counter()

KINDS = ["save-at-exit", "unreadable-box", "starts-at-once", "kill-during-write", "kill-after-save", "kill-stores"]


def run_kind(kind, build_dir, rounds):
    """One kind of fault in this process (one display, bus and home); whether every round kept all."""
    pelomar_e2e._private_bus()
    tried = kept = 0
    with Session(build_dir, "fault_" + kind.replace("-", "_")) as s:
        answers = service_answers()
        if kind == "kill-during-write":
            records = [quote_record("sh6%05d" % i, "股票%d" % i, "9.90") for i in range(3000)]
            answers = {"/q=": (200, quote_body(*records), "text/plain")}
            s.seed(stocks=3000)
            sql_write(s, "UPDATE stock_items SET code = 'sh6' || substr('00000' || (id - 1), -5)")
        else:
            s.seed(stocks=1)
        with FakeHttpServer(answers) as srv:
            s.seed(prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url})
            if kind == "unreadable-box":
                prepare_sources(s)
                os.rename(s.data_file, s.data_file + ".away")
            step = globals()["round_" + kind.replace("-", "_")]
            for n in range(rounds):
                tried += 1
                try:
                    ok = step(s, srv, n)
                except Exception as e:  # a round that could not be driven counts as lost
                    print("  %s round %d: %s" % (kind, n, e), flush=True)
                    ok = False
                    for app in s.apps:
                        if app.proc.poll() is None:
                            app.proc.kill()
                kept += ok
                if not ok:
                    print("  %s round %d lost something" % (kind, n), flush=True)
                s.apps = [a for a in s.apps if a.proc.poll() is None]
    detail = " (%s)" % ", ".join("%d %s" % (v, k) for k, v in sorted(OUTCOMES.items())) if OUTCOMES else ""
    print("%s: %d tried, %d kept%s" % (kind, tried, kept, detail), flush=True)
    return kept == tried


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default=os.path.join(HERE, "..", "..", "build"))
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--only", nargs="*", default=KINDS)
    args = parser.parse_args()
    if len(args.only) == 1:
        sys.exit(0 if run_kind(args.only[0], args.build_dir, args.rounds) else 1)
    # Each kind in a process of its own: a session's accessibility bus is the process's.
    failed = False
    for kind in args.only:
        r = subprocess.run([sys.executable, os.path.abspath(__file__), "--build-dir", args.build_dir, "--rounds",
                            str(args.rounds), "--only", kind])
        failed = failed or r.returncode != 0
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
