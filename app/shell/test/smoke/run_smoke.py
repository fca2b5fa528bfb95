#!/usr/bin/env python3
"""Starts a smoke build of tavlore on a virtual display with a private
session bus, with a Markdown file as its argument and every user folder in a
temporary one, and checks what its page saw and that it ended cleanly with
"app_stopped" queued. Exits 77 (skipped) without xvfb-run or dbus-run-session.

Usage: run_smoke.py TAVLORE_SMOKE_PROGRAM
       run_smoke.py --page EMBEDDED_PAGE_DIR TAVLORE_PAGE_SMOKE_PROGRAM
The second form checks the real page, started once with a document (and
another opened by its path typed into the open chooser, with no GTK critical
logged), once
with a path that names nothing, and twice with a file it cannot open, whose
error it reports, once with an https handler and once without one: the build embeds the page from
EMBEDDED_PAGE_DIR, and the check is skipped when that is not the page's build
output (app/ui/dist was absent when tavlore was configured).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SETTINGS = {"wrap_paragraphs", "lists_style", "indent_style", "code_blocks_style",
            "preserve_html", "media_path", "citation_style"}


def main():
    if not shutil.which("xvfb-run") or not shutil.which("dbus-run-session"):
        print("xvfb-run or dbus-run-session missing: skipped")
        return 77
    checks_of = check
    if sys.argv[1] == "--page":
        page_dir = sys.argv[2]
        if not os.path.exists(os.path.join(page_dir, "index.html")) or os.path.basename(page_dir.rstrip("/")) != "dist":
            print(f"skipped: tavlore embeds the placeholder page ({page_dir}), as app/ui/dist was absent when it "
                  "was configured; build the page with scripts/test-ui, then configure again")
            return 77
        checks_of = check_page
        sys.argv[1:3] = []
    program = os.path.abspath(sys.argv[1])
    runs = [("doc.md", checks_of, True)]
    if checks_of is check_page:
        runs += [("missing.md", check_page_missing, True), ("notes.txt", check_page_report_opened, True),
                 ("notes.txt", check_page_report_failed, False)]
    failed = 0
    for argument, checks_of_run, opener in runs:
        failed += run_once(program, argument, checks_of_run, opener)
    return 1 if failed else 0


def run_once(program, argument, checks_of, opener=True):
    """Runs the program with the argument in fresh temporary folders, with or without a
    handler of https addresses; the number of failed checks."""
    with tempfile.TemporaryDirectory(prefix="tavlore-smoke-") as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                   XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/runtime",
                   NO_AT_BRIDGE="1", GTK_A11Y="none",
                   # Core pointer events, which the test build's simulated clicks are.
                   GDK_CORE_DEVICE_EVENTS="1")
        env.pop("DISPLAY", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        for key in ("MIRVEL_TELEMETRY_HOST", "MIRVEL_TELEMETRY_KEY"):
            env.pop(key, None)
        os.mkdir(f"{home}/runtime", 0o700)
        os.makedirs(f"{home}/config")
        os.makedirs(f"{home}/data/applications")
        if opener:
            add_opener(home)
        with open(f"{home}/doc.md", "w") as f:
            f.write("# Document\n\nGiven on the command line, with $x^2$.\n")
        with open(f"{home}/typed.md", "w") as f:
            f.write("# Typed\n\nIts path typed into the open chooser.\n")
        with open(f"{home}/notes.txt", "w") as f:
            f.write("Not a kind of file that opens.\n")
        # A guard against a hang, not a time budget: the start takes seconds.
        try:
            run = subprocess.run(["xvfb-run", "-a", "dbus-run-session", "--", program, argument], cwd=home,
                                 env=env, capture_output=True, text=True, timeout=240, start_new_session=True)
        except subprocess.TimeoutExpired as e:
            print("tavlore did not end; its output:\n", e.stdout, e.stderr)
            return 1
        print(run.stdout)
        checks = checks_of(run, home)
        failures = [name for name, ok in checks if not ok]
        for failure in failures:
            print("FAILED:", failure)
        if failures:
            print(run.stderr[-4000:])
        print(f"{argument}: {len(checks) - len(failures)} passed, {len(failures)} failed")
        return len(failures)


def add_opener(home):
    """The desktop's default handler of https, http and mailto addresses in the
    temporary folders: a script that notes each address in opened.txt."""
    script = f"{home}/opener.sh"
    with open(script, "w") as f:
        f.write('#!/bin/sh\necho "$1" >> "$(dirname "$0")/opened.txt"\n')
    os.chmod(script, 0o755)
    os.makedirs(f"{home}/data/applications", exist_ok=True)
    with open(f"{home}/data/applications/tavlore-smoke-opener.desktop", "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Smoke opener\nNoDisplay=true\n"
                f"Exec={script} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/mailto;\n")
    os.makedirs(f"{home}/config", exist_ok=True)
    with open(f"{home}/config/mimeapps.list", "w") as f:
        f.write("[Default Applications]\n" + "".join(
            f"x-scheme-handler/{s}=tavlore-smoke-opener.desktop\n" for s in ("https", "http", "mailto")))


def opened_urls(home):
    """What the system's opener was handed, once its handlers have run."""
    path = f"{home}/opened.txt"
    for _ in range(50):
        if os.path.exists(path):
            break
        time.sleep(0.1)
    return open(path).read().split() if os.path.exists(path) else []


def reports_of(run):
    return [json.loads(line[len("report "):]) for line in run.stdout.splitlines() if line.startswith("report ")]


def queued_events(home):
    queue = f"{home}/data/Tavlore/telemetry.jsonl"
    return [json.loads(line)["data"]["baseData"]["name"] for line in open(queue)] if os.path.exists(queue) else []


def ended_cleanly(run, home, reports):
    """The checks every smoke run makes of how it ended."""
    return [
        ("exit status 0", run.returncode == 0),
        ("one report from the page", len(reports) == 1),
        ("the launch and the stop are queued in order",
         [e for e in queued_events(home) if e in ("app_launched", "app_stopped")] == ["app_launched", "app_stopped"]),
    ]


def check_page(run, home):
    """The real page: each check as (what it checks, whether it holds)."""
    reports = reports_of(run)
    report = reports[0] if reports else {}
    answered = run.stdout.splitlines()
    return ended_cleanly(run, home, reports) + [
        ("the page declared itself ready", "answer frontend_ready ok" in answered),
        ("the page opened the command-line document", "answer open_file_path ok" in answered),
        ("the toolbar holds its five actions and Settings",
         report.get("toolbar") == ["Open", "Paste Markdown", "Save as Markdown", "Save as DOCX", "Settings"]),
        ("the toolbar names the document", report.get("fileName") == "doc.md"),
        ("the document is on the paper", report.get("heading") == "Document"),
        ("its formula is typeset", report.get("formula") == "x^2"),
        ("KaTeX's fonts are loaded", {"KaTeX_Main", "KaTeX_Math"} <= set(report.get("katexFonts", []))),
        ("no console error, failure or policy refusal", report.get("problems") == []),
        ("Settings' tooltip shows on hover, and is gone over the dialog its click opened",
         [line for line in answered if line.startswith("tooltips ")] == ["tooltips 1", "tooltips 0"]),
        ("a path typed at once into the open chooser opens that document",
         report.get("typed") == {"fileName": "typed.md", "heading": "Typed"}),
        ("no Gtk-CRITICAL on the standard error", "Gtk-CRITICAL" not in run.stderr),
    ]


def check_page_missing(run, home):
    """The real page started with a path that names nothing."""
    reports = reports_of(run)
    report = reports[0] if reports else {}
    answered = run.stdout.splitlines()
    return ended_cleanly(run, home, reports) + [
        ("the page asked to open the missing path", any(a.startswith("answer open_file_path fail") for a in answered)),
        ("the error dialog says the file is missing",
         report.get("error") == "The file could not be found. It may have been moved or deleted."),
        ("no document is on the paper", report.get("heading") is None),
    ]


REPORT_ADDRESS = "https://tavlore.app/error/?message=Unsupported+file+type%3A+txt&version=desktop"


def check_page_report(run, home):
    """The real page started with a file it cannot open, whose error it reports: the checks
    of both runs and the report it saw."""
    reports = reports_of(run)
    report = reports[0] if reports else {}
    return ended_cleanly(run, home, reports) + [
        ("the error dialog shows the failure", report.get("error") == "Unsupported file type: txt"),
        ("the error dialog offers a report", report.get("reportable") is True),
    ], report


def check_page_report_opened(run, home):
    """The report with an https handler: the handler has the report's address."""
    checks, report = check_page_report(run, home)
    return checks + [
        ("the report address went to the system's opener", opened_urls(home) == [REPORT_ADDRESS]),
        ("the dialog tells of no failure", report.get("reportFailure") is None),
    ]


def check_page_report_failed(run, home):
    """The report without an https handler: the dialog says so and shows the address."""
    checks, report = check_page_report(run, home)
    return checks + [
        ("the dialog says the report page could not be opened",
         str(report.get("reportFailure")).startswith("The report page could not be opened: ")),
        ("the dialog shows the report address", report.get("reportAddress") == REPORT_ADDRESS),
    ]


def check(run, home):
    """The smoke page: each check as (what it checks, whether it holds)."""
    reports = reports_of(run)
    report = reports[0] if reports else {}
    parsed = report.get("parsed", {})
    blocks = json.loads(parsed["value"])["blocks"] if parsed.get("ok") else []
    return ended_cleanly(run, home, reports) + [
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
        ("each new-window button was clicked and no window was made",
         report.get("newWindowClicks") == [True, True, True]),
        ("only the https new window went to the system's opener",
         opened_urls(home) == ["https://example.invalid/error/?message=smoke"]),
    ]


if __name__ == "__main__":
    sys.exit(main())
