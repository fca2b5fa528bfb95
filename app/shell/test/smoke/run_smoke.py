#!/usr/bin/env python3
"""Starts the smoke build of tavlore on a virtual display with a private
session bus, with a Markdown file as its argument and every user folder in a
temporary one, and checks what its page saw and that it ended cleanly with
"app_stopped" queued. Exits 77 (skipped) without xvfb-run or dbus-run-session.

Usage: run_smoke.py TAVLORE_SMOKE_PROGRAM
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

SETTINGS = {"wrap_paragraphs", "lists_style", "indent_style", "code_blocks_style",
            "preserve_html", "media_path", "citation_style"}


def main():
    if not shutil.which("xvfb-run") or not shutil.which("dbus-run-session"):
        print("xvfb-run or dbus-run-session missing: skipped")
        return 77
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="tavlore-smoke-") as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                   XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/runtime",
                   NO_AT_BRIDGE="1", GTK_A11Y="none")
        env.pop("DISPLAY", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        for key in ("MIRVEL_TELEMETRY_HOST", "MIRVEL_TELEMETRY_KEY"):
            env.pop(key, None)
        os.mkdir(f"{home}/runtime", 0o700)
        with open(f"{home}/doc.md", "w") as f:
            f.write("# Document\n\nGiven on the command line.\n")
        # A guard against a hang, not a time budget: the start takes seconds.
        try:
            run = subprocess.run(["xvfb-run", "-a", "dbus-run-session", "--", program, "doc.md"], cwd=home,
                                 env=env, capture_output=True, text=True, timeout=240, start_new_session=True)
        except subprocess.TimeoutExpired as e:
            print("tavlore did not end; its output:\n", e.stdout, e.stderr)
            return 1
        print(run.stdout)
        checks = check(run, home)
        failures = [name for name, ok in checks if not ok]
        for failure in failures:
            print("FAILED:", failure)
        if failures:
            print(run.stderr[-4000:])
        print(f"{len(checks) - len(failures)} passed, {len(failures)} failed")
        return 1 if failures else 0


def check(run, home):
    """Each check as (what it checks, whether it holds)."""
    reports = [line[len("report "):] for line in run.stdout.splitlines() if line.startswith("report ")]
    report = json.loads(reports[0]) if reports else {}
    parsed = report.get("parsed", {})
    blocks = json.loads(parsed["value"])["blocks"] if parsed.get("ok") else []
    queue = f"{home}/data/Tavlore/telemetry.jsonl"
    events = [json.loads(line)["data"]["baseData"]["name"] for line in open(queue)] if os.path.exists(queue) else []
    return [
        ("exit status 0", run.returncode == 0),
        ("one report from the page", len(reports) == 1),
        ("the command-line path reached the page unchanged",
         report.get("opened") == {"event": "open-file", "id": 1, "payload": "doc.md"}),
        ("get_settings answered the seven settings",
         report.get("settings", {}).get("ok") and set(report["settings"]["value"]) == SETTINGS),
        ("parse_markdown answered Pandoc JSON text", bool(blocks) and blocks[0]["t"] == "Header"),
        ("a missing argument is refused by the dispatcher",
         str(report.get("missingArgument", {}).get("error", "")).startswith(
             "invalid args `markdown` for command `parse_markdown`")),
        ("an unknown command is not found",
         report.get("unknown") == {"ok": False, "error": "Command getSettings not found"}),
        ("the version is the configuration's", report.get("version") == {"ok": True, "value": "4.8.1"}),
        ("the window title is readable", report.get("title") == {"ok": True, "value": "Tavlore"}),
        ("setting the title is refused",
         report.get("setTitle") == {"ok": False, "error": "Command plugin:window|set_title not allowed by ACL"}),
        ("opening a path is refused",
         report.get("openPath") == {"ok": False, "error": "Command plugin:opener|open_path not allowed by ACL"}),
        ("a file URL is outside the opener's scope",
         report.get("openFileUrl") == {"ok": False, "error": "Not allowed to open url file:///etc/hostname"}),
        ("a message without the page's token is refused",
         report.get("forgedToken") == {"ok": True, "value": {"ok": False,
                                                             "error": "Command get_settings not allowed by ACL"}}),
        ("the content security policy blocks inline scripts", report.get("inlineScriptRan") is False),
        ("the page did not navigate away", report.get("location") == "tavlore://localhost/"),
        ("the window kept its title", report.get("titleAfter") == {"ok": True, "value": "Tavlore"}),
        ("the launch and the stop are queued in order",
         [e for e in events if e in ("app_launched", "app_stopped")] == ["app_launched", "app_stopped"]),
    ]


if __name__ == "__main__":
    sys.exit(main())
