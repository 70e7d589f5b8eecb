#!/usr/bin/env python3
"""Plays the browser build in headless Chromium and checks what a player would see.

web_test.py PAGE_FOLDER OUT_FOLDER [--native ZUNO_BINARY]

1. Serves PAGE_FOLDER on loopback (with the headers that let the page run threads).
2. Plays ?autoplay&turns=40&seed=3&report, reads the report the page writes (#report) and its
   console, and checks it: a run in progress, 40 turns, no error.
3. Takes a screenshot of the canvas (OUT_FOLDER/canvas.png) and checks that it shows a picture.
4. Opens the page again with the same browser profile (?frames=300&report, nobody playing) and
   checks that the saved run came back: the same level and ball count.
5. Opens it in a browser that lacks WebAssembly, then IndexedDB, and checks that it says so.
6. With --native, plays the same run with the desktop program and says where the two differ.

Chromium is driven over its DevTools protocol on a pipe, so nothing but Python and Chromium is
needed. Exits 0 when every check holds, 1 otherwise."""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zlib

CHROMIUM_FLAGS = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--remote-debugging-pipe", "--enable-unsafe-swiftshader", "--window-size=540,1170",
                  "--lang=en-US"]


def _as_descriptors_3_and_4(read_end, write_end):
    # Copied out of the way first: either end may already be 3 or 4, and a descriptor given to
    # itself would stay closed on exec.
    a, b = os.dup(read_end), os.dup(write_end)
    os.dup2(a, 3)
    os.dup2(b, 4)


class Browser:
    """One Chromium, one page, spoken to as JSON messages separated by NUL bytes on two pipes."""

    def __init__(self, profile):
        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        if not chromium:
            raise SystemExit("web-test: chromium is not installed")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        flags = list(CHROMIUM_FLAGS)
        # Chromium will not start as root with its sandbox on; players never run it as root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        self._process = subprocess.Popen(
            [chromium, *flags, f"--user-data-dir={profile}", "about:blank"],
            # The protocol's pipes are the browser's descriptors 3 and 4.
            close_fds=False, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=(None if os.environ.get("WEB_TEST_VERBOSE") else subprocess.DEVNULL),
            preexec_fn=lambda: _as_descriptors_3_and_4(to_browser_r, from_browser_w))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._answers = {}
        self._events = []
        self._lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self._session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.call("Runtime.enable", session=True)
        self.call("Page.enable", session=True)

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                break
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                with self._lock:
                    if "id" in message:
                        self._answers[message["id"]] = message
                    else:
                        self._events.append(message)
                    self._lock.notify_all()

    def call(self, method, session=False, timeout=60, **params):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params}
        if session:
            message["sessionId"] = self._session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        with self._lock:
            if not self._lock.wait_for(lambda: ident in self._answers, timeout):
                raise RuntimeError(f"Chromium did not answer {method}")
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error']}")
        return answer.get("result", {})

    def console_lines(self):
        with self._lock:
            lines = []
            for event in self._events:
                if event.get("method") == "Runtime.consoleAPICalled":
                    args = event["params"].get("args", [])
                    lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
                elif event.get("method") == "Runtime.exceptionThrown":
                    details = event["params"]["exceptionDetails"]
                    text = details.get("exception", {}).get("description", details.get("text", ""))
                    # The program's end unwinds as an exception of its own kind.
                    if not text.startswith("ExitStatus"):
                        lines.append("ZUNO_ERROR " + text)
            return lines

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression, returnByValue=True,
                           awaitPromise=True)
        return result.get("result", {}).get("value")

    def open(self, url):
        with self._lock:
            self._events.clear()
        self.call("Page.navigate", session=True, url=url)

    def page_without(self, name, url, limit=30):
        """Opens the page with the browser's global `name` taken away; the page's status line."""
        script = self.call("Page.addScriptToEvaluateOnNewDocument", session=True,
                           source=f"Object.defineProperty(window, '{name}', {{value: undefined}});")["identifier"]
        try:
            self.open(url)
            end = time.time() + limit
            while time.time() < end:
                text = self.evaluate("document.getElementById('status') && "
                                     "document.getElementById('status').textContent")
                if text and text.startswith("Zuno Bricks"):
                    return text
                time.sleep(0.25)
            return None
        finally:
            self.call("Page.removeScriptToEvaluateOnNewDocument", session=True, identifier=script)

    def wait_for_exit(self, limit):
        end = time.time() + limit
        while time.time() < end:
            code = self.evaluate("document.getElementById('report') && document.getElementById('report').dataset.exit")
            if code is not None:
                return int(code)
            if any(line.startswith("ZUNO_ERROR") for line in self.console_lines()):
                return None
            time.sleep(0.25)
        return None

    def screenshot_of_canvas(self, path):
        box = self.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                            " return [r.x, r.y, r.width, r.height]; })()")
        shot = self.call("Page.captureScreenshot", session=True, format="png",
                         clip={"x": box[0], "y": box[1], "width": box[2], "height": box[3], "scale": 1})
        with open(path, "wb") as out:
            out.write(base64.b64decode(shot["data"]))
        return len(colours_of_png(base64.b64decode(shot["data"])))

    def close(self):
        try:
            self.call("Browser.close", timeout=5)
        except Exception:
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()


def colours_of_png(data):
    """The set of colours of an 8-bit RGB or RGBA PNG (what Chromium's screenshots are)."""
    chunks, pos = [], 8
    width = height = kind = 0
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        tag, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, kind = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big"), body[9]
        elif tag == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    step = 4 if kind == 6 else 3
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    previous = bytearray(stride)
    colours = set()
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind_of_filter, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind_of_filter == 1:
                row[i] = (row[i] + left) & 255
            elif kind_of_filter == 2:
                row[i] = (row[i] + up) & 255
            elif kind_of_filter == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind_of_filter == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        if y % 8 == 0:
            for x in range(0, stride, step * 8):
                colours.add(bytes(row[x:x + 3]))
        previous = row
    return colours


def serve(folder):
    here = os.path.dirname(os.path.abspath(__file__))
    server = subprocess.Popen([sys.executable, os.path.join(here, "..", "..", "scripts", "web-serve"), folder, "0"],
                              stdout=subprocess.PIPE, text=True)
    address = server.stdout.readline().strip()
    if not address.startswith("http://127.0.0.1:"):
        server.kill()
        raise SystemExit("web-test: the page server did not start")
    return server, address


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    page, out = sys.argv[1], sys.argv[2]
    native = sys.argv[sys.argv.index("--native") + 1] if "--native" in sys.argv else None
    os.makedirs(out, exist_ok=True)
    failures = []

    def check(ok, what):
        print(("ok    " if ok else "FAIL  ") + what, flush=True)
        if not ok:
            failures.append(what)

    server, address = serve(page)
    profile = tempfile.mkdtemp(prefix="zuno-web-profile-")
    browser = Browser(profile)
    try:
        started = time.time()
        browser.open(address + "?autoplay&turns=40&seed=3&report")
        code = browser.wait_for_exit(600)
        lines = browser.console_lines()
        with open(os.path.join(out, "console.txt"), "w") as log:
            log.write("\n".join(lines) + "\n")
        errors = [line for line in lines if line.startswith("ZUNO_ERROR")]
        check(code == 0, f"the autoplayed run ends with exit code 0 (got {code}, {time.time() - started:.1f} s)")
        check(not errors, "no error on the page's console" + (": " + errors[0][:300] if errors else ""))
        report = browser.evaluate("document.getElementById('report').textContent")
        first = json.loads(report) if report else {}
        with open(os.path.join(out, "report.json"), "w") as f:
            json.dump(first, f, indent=2)
        check(first.get("turns") == 40, f"the report counts 40 turns (got {first.get('turns')})")
        check(first.get("state") in ("GAMEPLAY", "GAMEOVER", "CONTINUE", "CHECKPOINT"),
              f"the report's state is one of a run (got {first.get('state')})")
        check(isinstance(first.get("level"), int) and first.get("level", 0) > 0, f"a level was reached ({first.get('level')})")
        colours = browser.screenshot_of_canvas(os.path.join(out, "canvas.png"))
        check((colours or 0) > 20, f"the canvas shows a picture ({colours} colours in a sample)")

        # The same browser profile again: the saved run comes back.
        browser.open(address + "?frames=300&report")
        code = browser.wait_for_exit(300)
        report = browser.evaluate("document.getElementById('report').textContent")
        second = json.loads(report) if report else {}
        with open(os.path.join(out, "report-reloaded.json"), "w") as f:
            json.dump(second, f, indent=2)
        check(code == 0, f"the reloaded page ends with exit code 0 (got {code})")
        for key in ("level", "ammo", "record", "stars"):
            check(second.get(key) == first.get(key), f"after the reload the {key} is the saved one "
                                                      f"({second.get(key)} against {first.get(key)})")
        browser.screenshot_of_canvas(os.path.join(out, "canvas-reloaded.png"))

        # A browser without WebAssembly, or without lasting storage, is told so in words.
        for lacking, hide in (("WebAssembly", "WebAssembly"), ("storage (IndexedDB)", "indexedDB")):
            said = browser.page_without(hide, address)
            check(said is not None and "cannot run here" in said and lacking in said,
                  f"a page without {hide} says what it lacks ({said!r})")
    finally:
        browser.close()
        server.kill()
        shutil.rmtree(profile, ignore_errors=True)

    if native:
        with tempfile.TemporaryDirectory() as save:
            path = os.path.join(out, "report-native.json")
            subprocess.run([native, "--headless", "--autoplay", "--turns", "40", "--seed", "3", "--save-dir", save,
                            "--report", path], stderr=subprocess.DEVNULL, check=False)
            with open(path) as f:
                desktop = json.load(f)
        parted = [k for k in desktop if k != "wall_seconds" and desktop[k] != first.get(k)]
        print("same report as the desktop program" if not parted else
              "the desktop program's report differs in: " + ", ".join(parted) +
              " (the C libraries' sin, cos and atan2 differ in the last bit now and then)")

    print("web-test: " + ("every check holds" if not failures else f"{len(failures)} check(s) failed"))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
