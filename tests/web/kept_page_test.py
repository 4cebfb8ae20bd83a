#!/usr/bin/python3
"""The kept game can be trusted: headless chromium on a copy of build/web served by the web
tests' host with its faults. One page run each:
  damaged  844 x 390 at ratio 1 (the pictures of scale 1). A first visit with the program,
           the pictures and the tune's composer cut to half (their lengths saying whole): one
           line names the damage; then a visit with whole files plays and every kept file is
           whole. Kept copies damaged (the program, a module, the tune, the page): the next
           visit online mends them; offline, a damaged program is said as such. A tune that
           cannot be made: the line names the cause, wraps in the narrowest side column, the
           Sound button says none.
  update   390 x 844 at ratio 2. A kept game, then a new build laid half over it (its page and
           worker, the program and pictures missing): online the new page is tried and sends
           the player to the kept game, which plays offline too. Then the new build whole, its
           page answering late: the kept page plays, the new build takes over once it is kept
           whole, and plays offline. On a second host whose storage holds 1 MB: a quiet line
           says the next visit needs the network, and the game plays.
  offline  390 x 844 at ratio 3. A first visit asks the host for each file once (the worker
           keeps what the page downloaded); the second visit offline plays, and the exit button
           and Play again bring a new game; on a line that takes every request and never answers
           the kept page answers at once, the first frame comes as with no line at all, and the
           game plays.
  newer    390 x 844 at ratio 3. Newer builds laid while the game plays, the page looking when
           the line comes back: one laid half is never offered and the kept game stays; one
           laid whole is offered once kept whole ("A new version is ready — play it", a button
           of 44 px or more in a live region) while the game plays on, and taken, it plays.
Usage: kept_page_test.py damaged|update|offline|newer <build/web folder> [<screenshots folder>]"""
import collections
import hashlib
import os
import shutil
import sys
import tempfile
import time

from selenium.common.exceptions import TimeoutException

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import builds  # noqa: E402
import chromium  # noqa: E402
import field  # noqa: E402
import game_page_test  # noqa: E402
from phone import save, started, tap_client, tap_element  # noqa: E402

SHOTS = [None]  # the folder for screenshots, when given
CUT = ("chainballs.wasm", "chainballs-1x.data", "tune.wasm")

# Every kept entry of every cache: {cache: [[address, size, SHA-256, the proof kept beside it, first 12 bytes]]}.
READ_CACHES = """
const done = arguments[0];
const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, '0')).join('');
(async () => {
  const out = {};
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    out[name] = [];
    for (const request of await cache.keys()) {
      const response = await cache.match(request);
      const bytes = await response.arrayBuffer();
      out[name].push([request.url.replace(location.origin + '/', ''), bytes.byteLength,
                      hex(await crypto.subtle.digest('SHA-256', bytes)), response.headers.get('X-Chainballs-SHA256'),
                      String.fromCharCode(...new Uint8Array(bytes.slice(0, 12)))]);
    }
  }
  return out;
})().then(done, (e) => done(String(e)));
"""

# Cuts a kept entry to half, its headers kept (the tune's proof among them).
DAMAGE = """
const [address, done] = arguments;
(async () => {
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    const hit = await cache.match(address);
    if (!hit) continue;
    const bytes = await hit.arrayBuffer();
    await cache.put(address, new Response(bytes.slice(0, bytes.byteLength >> 1), {headers: hit.headers}));
    return true;
  }
  return false;
})().then(done, (e) => done(String(e)));
"""


# Counts the page's requests to keep its storage for good.
PERSIST_SPY = ("(function (s) { if (!s) return; var ask = s.persist.bind(s);"
               " s.persist = function () { window.persistAsked = (window.persistAsked || 0) + 1; return ask(); }; })"
               "(navigator.storage);")


def first_script(b, js):
    """Runs js first in every page the browser loads from now (the page's bytes untouched: the
    worker proves them); returns its id for Page.removeScriptToEvaluateOnNewDocument."""
    return b.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": js})["identifier"]


def kept_files(b):
    return b.driver.execute_async_script(READ_CACHES)


def sha256(site_dir, path):
    with open(os.path.join(site_dir, path), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def broken_entries(kept, site_dir):
    """The kept entries that are not the build's bytes (the tune: not its proof, or no WAV file)."""
    broken = []
    for rows in kept.values():
        for address, size, digest, proof, head in rows:
            path = address.split("?")[0]
            if path == "tune.wav":
                whole = digest == proof and head.startswith("RIFF") and head.endswith("WAVE") and size > 1000000
            else:
                whole = os.path.isfile(os.path.join(site_dir, path)) and digest == sha256(site_dir, path)
            if not whole:
                broken.append("%s (%d bytes)" % (address, size))
    return broken


def wait_until_kept(b, build, names, site_dir=None, timeout=40):
    """Waits until build's cache alone holds names (addresses without the id), each whole when
    site_dir is given; returns the caches."""
    wanted = "chainballs-" + build
    deadline = time.monotonic() + timeout
    while True:
        kept = kept_files(b)
        held = {row[0] for row in kept.get(wanted, [])} if isinstance(kept, dict) else set()
        if (list(kept) == [wanted] and all((n if "?" in n or n == "index.html" else n + "?v=" + build) in held
                                           for n in names)
                and not (site_dir and broken_entries(kept, site_dir))) or time.monotonic() > deadline:
            return kept
        time.sleep(0.5)


def status(b):
    return b.script("return document.getElementById('status').textContent")


def wait_for_failure(b, timeout=60):
    return b.wait_for("(document.getElementById('status') || {}).className === 'failed' && "
                      "document.getElementById('status').textContent", timeout=timeout)


def visit(b, site, offline=False):
    site.offline = offline
    b.line(offline=offline)
    b.load("about:blank")
    b.load(site.base + "index.html")


def plays(b, checks, what):
    """Whether the game reached its field with balls on it."""
    running = started(b, 60)
    image = field.wait_for_field(b, timeout=30) if running else None
    if image is None:
        save(SHOTS[0], "kept-not-playing-%s.png" % what.replace(" ", "-").replace(",", ""), b.screenshot())
    return checks.expect(image is not None and len(field.balls(image)) >= 1,
                         "%s: a game plays (%s, %d balls; status %r; build %s)"
                         % (what, "started" if running else "not started", len(field.balls(image)) if image else 0,
                            status(b),
                            b.script("return window.chainballsPage && chainballsPage.build")))


def worker_active(b):
    return b.wait_for("navigator.serviceWorker.controller && navigator.serviceWorker.controller.state === 'activated'",
                      timeout=40)


# ---- damaged ------------------------------------------------------------------------------

def damaged(site_dir, shots_dir, checks):
    game = ("chainballs.js", "chainballs.wasm", "chainballs-1x.data.js", "chainballs-1x.data", "tune.js", "tune.wasm",
            "index.html")
    with chromium.serve_site(site_dir, compress=True) as site, chromium.Browser() as b:
        b.emulate_phone(844, 390, 1)
        build = builds.build_id(site_dir)
        site.faults = {name: "cut" for name in CUT}
        visit(b, site)
        said = wait_for_failure(b)
        save(shots_dir, "kept-damaged-download.png", b.screenshot())
        checks.expect(bool(said) and "arrives damaged" in said and any(n in said for n in CUT),
                      "files cut short are said damaged, by name (%r)" % said)
        kept = kept_files(b)
        checks.expect(not broken_entries(kept, site_dir), "nothing cut is kept (%s)" % broken_entries(kept, site_dir))

        site.faults = {}
        visit(b, site)
        if not plays(b, checks, "then with whole files"):
            return
        worker_active(b)
        kept = wait_until_kept(b, build, game, site_dir)
        checks.expect(not broken_entries(kept, site_dir) and len(kept.get("chainballs-" + build, [])) >= len(game) + 1,
                      "every kept file is whole (%d kept; not whole: %s)"
                      % (sum(len(v) for v in kept.values()), broken_entries(kept, site_dir)))

        # Storage damaged under the kept game: the program, a module of the page, the tune, the page.
        damage = ["chainballs.wasm?v=" + build, "page/start.js?v=" + build, "tune.wav?v=" + build, "index.html"]
        cut = [b.driver.execute_async_script(DAMAGE, address) for address in damage]
        visit(b, site)
        plays(b, checks, "kept copies damaged, online")
        kept = wait_until_kept(b, build, game + ("tune.wav",), site_dir)
        checks.expect(cut == [True] * len(damage) and not broken_entries(kept, site_dir)
                      and len(kept.get("chainballs-" + build, [])) >= len(game) + 1,
                      "damaged kept copies %s mend themselves (not whole: %s)" % (cut, broken_entries(kept, site_dir)))

        b.driver.execute_async_script(DAMAGE, "chainballs.wasm?v=" + build)
        visit(b, site, offline=True)
        said = wait_for_failure(b)
        save(shots_dir, "kept-damaged-offline.png", b.screenshot())
        checks.expect(said == "The kept copy of chainballs.wasm was damaged and this device is offline: "
                              "reload once it is online to fetch it again.",
                      "offline, a damaged kept program is said as such (%r)" % said)
        visit(b, site)
        plays(b, checks, "back online")
        tune_cause(b, site, shots_dir, checks, build)


def tune_cause(b, site, shots_dir, checks, build):
    """A tune that cannot be made (no worker for it): the game plays silent, the line names the
    cause and wraps inside the narrowest side column; the Sound button says there is none."""
    b.driver.execute_async_script("const [build, done] = arguments; caches.open('chainballs-' + build)"
                                  ".then((c) => c.delete('tune.wav?v=' + build)).then(done);", build)
    stub = first_script(b, "window.Worker = function () {"
                           " throw new RangeError('WebAssembly.Memory(): could not allocate memory'); };")
    b.emulate_phone(817, 506, 1)
    visit(b, site)
    if not plays(b, checks, "without a tune"):
        return
    b.next_frames(3)
    save(shots_dir, "kept-no-tune-narrow.png", b.screenshot())
    line = b.script("var r = document.getElementById('report'), s = document.getElementById('side');"
                    "var a = r.getBoundingClientRect(), c = s.getBoundingClientRect();"
                    "return [r.textContent, r.scrollWidth <= r.clientWidth && a.right <= c.right, Math.round(c.width)];")
    mute = b.script("var m = document.getElementById('mute'); return [m.textContent, m.disabled];")
    checks.expect(line[0] == "No music this time: the tune could not be made "
                             "(RangeError: WebAssembly.Memory(): could not allocate memory)."
                  and line[1] and mute == ["Sound: none", True],
                  "a tune that cannot be made: %r, inside the %d-px column: %s; the Sound button %s"
                  % (line[0], line[2], line[1], mute))
    b.cdp("Page.removeScriptToEvaluateOnNewDocument", {"identifier": stub})


def settle_worker(b):
    """Asks the browser to look for a new worker; waits for its install to end: 'redundant' (it
    failed), 'activated', or 'none' (no new worker)."""
    return b.driver.execute_async_script("""
        const done = arguments[0];
        navigator.serviceWorker.getRegistration().then(async (r) => {
          await r.update().catch(() => {});
          const w = r.installing || r.waiting;
          if (!w) return done('none');
          const over = () => ['redundant', 'activated'].includes(w.state);
          if (over()) return done(w.state);
          w.addEventListener('statechange', () => { if (over()) done(w.state); });
        }).catch((e) => done(String(e)));""")


# ---- update -------------------------------------------------------------------------------

def update(site_dir, shots_dir, checks):
    with chromium.serve_site(site_dir, compress=True) as site, chromium.Browser() as b:
        b.emulate_phone(390, 844, 2)
        old = builds.build_id(site_dir)
        spy = first_script(b, PERSIST_SPY)
        visit(b, site)
        if not plays(b, checks, "the first build"):
            return
        worker_active(b)
        wait_until_kept(b, old, ("chainballs.wasm", "chainballs-2x.data", "index.html"))
        checks.expect(b.wait_for("window.persistAsked", timeout=10) == 1,
                      "once the game is kept the browser is asked to keep it for good (asked %s times)"
                      % b.script("return window.persistAsked"))
        b.cdp("Page.removeScriptToEvaluateOnNewDocument", {"identifier": spy})

        # Half laid: the new page and worker on the host, the program and pictures not yet.
        new = builds.lay_new_build(site_dir, "half")
        site.faults = {name: "missing" for name in ("chainballs.wasm", "chainballs-2x.data", "chainballs-2x.data.js")}
        asked = len(site.requests)
        visit(b, site)
        plays(b, checks, "the new build half laid, online")
        tried = [p for p in site.requests[asked:] if p.endswith("?v=" + new)]
        shown = b.script("return chainballsPage.build")
        save(shots_dir, "kept-half-laid.png", b.screenshot())
        checks.expect(shown == old and "/page/start.js?v=" + new in tried and "/chainballs.wasm?v=" + new in tried,
                      "online the new build's page is tried, and where its files do not come the kept build plays "
                      "(%s; asked for %s)" % (shown, tried))
        checks.expect(settle_worker(b) == "redundant", "the half-laid build's worker does not take over")
        visit(b, site, offline=True)
        plays(b, checks, "the new build half laid, offline")
        checks.expect(b.script("return chainballsPage.build") == old,
                      "offline the kept build plays (%s)" % b.script("return chainballsPage.build"))

        # The new build whole, its page answering late: the kept page plays while the new build is
        # kept whole, which then takes over and plays offline.
        site.faults = {"index.html": 5}
        visit(b, site)
        plays(b, checks, "the new build whole, its page late")
        late = b.script("return chainballsPage.build")
        kept = wait_until_kept(b, new, ("chainballs.js", "chainballs.wasm", "chainballs-2x.data.js",
                                        "chainballs-2x.data", "tune.js", "tune.wasm", "index.html"))
        checks.expect(late == old and list(kept) == ["chainballs-" + new] and not broken_entries(kept, site_dir),
                      "the kept page plays while the new build is kept whole, then alone (%s; %s)"
                      % (late, {k: len(v) for k, v in kept.items()}))
        site.faults = {}
        visit(b, site, offline=True)
        plays(b, checks, "the new build, offline")
        checks.expect(b.script("return chainballsPage.build") == new, "offline the new build plays")
        site.offline = False
        b.line()
    storage_refused(site_dir, shots_dir, checks)


def storage_refused(site_dir, shots_dir, checks):
    """Storage of 1 MB: the game plays, and a quiet line says the next visit needs the network."""
    with chromium.serve_site(site_dir, compress=True) as site, chromium.Browser() as b:
        b.emulate_phone(390, 844, 2)
        b.cdp("Storage.overrideQuotaForOrigin", {"origin": site.base.rstrip("/"), "quotaSize": 1000000})
        first_script(b, PERSIST_SPY)
        visit(b, site)
        plays(b, checks, "storage of 1 MB")
        said = b.wait_for("document.getElementById('note').textContent", timeout=40)
        save(shots_dir, "kept-no-room.png", b.screenshot())
        checks.expect(said == "This browser has no room to keep chainballs, so the next visit needs the network."
                      and not b.script("return window.persistAsked"),
                      "storage of 1 MB: the player is told (%r), nothing asked to be kept for good" % said)


# ---- offline -------------------------------------------------------------------------------

def offline(site_dir, shots_dir, checks):
    """A first visit asks for each file once, the page's downloads kept by the worker without
    asking again; a second visit with the network off plays, the exit button and Play again
    bring a new game; a visit on a line that takes every request and never answers starts as
    one with no line at all."""
    with chromium.serve_site(site_dir, compress=True) as site, chromium.Browser() as b:
        b.emulate_phone(390, 844, 3)
        build = builds.build_id(site_dir)
        visit(b, site)
        if not plays(b, checks, "the first visit"):
            return
        worker_active(b)
        kept = wait_until_kept(b, build, GAME_2X + ("tune.wav",), site_dir)
        # The worker is registered (its script asked for) once the page has its files: from then on
        # nothing asked for already may be asked for again, nor anything twice. (Before it, the
        # keeper worker's own modules may be asked for while the page's preloads of them are on
        # the way: the page's business, not the keeping's.)
        registered = site.requests.index("/sw.js") if "/sw.js" in site.requests else len(site.requests)
        page = collections.Counter(site.requests[:registered])
        worker = collections.Counter(p for p in site.requests[registered:] if not p.startswith("/sw.js"))
        again = {p: page[p] + n for p, n in worker.items() if page[p] or n > 1}
        tune = [row for row in kept.get("chainballs-" + build, []) if row[0] == "tune.wav?v=" + build]
        checks.expect(whole_game(kept, build, hashes(site_dir)) and len(page) >= len(GAME_2X) and not again
                      and tune and not broken_entries(kept, site_dir),
                      "a first visit asks for each file once, the game kept whole with the tune it composed (%d files "
                      "before the worker, %d after; asked again: %s; the tune %s)"
                      % (len(page), len(worker), again, [row[1:4] for row in tune]))

        visit(b, site, offline=True)
        played = plays(b, checks, "the second visit, offline")
        offline_frame = b.script("return window.chainballsPage && chainballsPage.load.firstFrame") or 0
        if played:
            save(shots_dir, "kept-offline.png", b.screenshot())
            game_page_test.play_again(b, checks, tap_client(b), lambda: tap_element(b, "again"), "tapped, offline",
                                      lambda: save(shots_dir, "kept-offline-ended.png", b.screenshot()))
        site.offline = False
        b.line()
        silent_line_visit(b, site, checks, offline_frame)


def silent_line_visit(b, site, checks, offline_frame):
    """A line that takes every request and never answers (a captive portal, a lift): the kept
    page answers at once (it waited 3 s for the network), the first frame comes no later than
    with no line at all (offline_frame, ms; within a second: a busy machine's spread), and the
    game plays. The time itself is bench/web/first-frame's."""
    b.load("about:blank")  # nothing of the last visit left to answer for this one
    site.go_silent()
    b.driver.set_page_load_timeout(10)
    try:
        try:
            b.load(site.base + "index.html")
        except TimeoutException:
            pass  # checked below
        first = started(b, 10)
        answered = b.script("return performance.getEntriesByType('navigation')[0].responseStart")
        image = field.wait_for_field(b) if first else None
        checks.expect(bool(first) and answered <= 1000 and first <= offline_frame + 1000 and image is not None
                      and len(field.balls(image)) >= 1,
                      "on a line that never answers the kept page answers at %d ms (1000 at most) and the first frame "
                      "comes at %s ms (with no line at all %d ms; a second more at most), the field with %d balls "
                      "(the line held %s)"
                      % (answered, first and round(first), offline_frame, len(field.balls(image)) if image else 0,
                         sorted(set(site.silent_requests))))
    finally:
        site.answer()
        b.driver.set_page_load_timeout(300)


# ---- newer --------------------------------------------------------------------------------

OFFER = "A new version is ready \u2014 play it"


def line_back(b):
    """The line drops and comes back while the game plays (the page looks for a newer build once
    it has been back for 10 s)."""
    b.line(offline=True)
    time.sleep(0.3)
    b.line()


def offered(b):
    """The offer of a newer build as the page shows it: [text, shown, height, inside the viewport,
    in a live region], or None while hidden."""
    return b.script("""
        const e = document.getElementById('newer');
        if (e.hidden || !e.offsetParent) return null;
        const r = e.getBoundingClientRect();
        return [e.textContent, true, Math.round(r.height),
                r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth,
                !!e.closest('[role=status]')];""")


def newer(site_dir, shots_dir, checks):
    """Newer builds laid while the player plays. Half laid (the program and pictures missing),
    its worker keeps nothing and the player is never offered it. Whole, the player is offered it
    once it is kept whole, the game playing on meanwhile; taken, it plays, kept alone."""
    with chromium.serve_site(site_dir, compress=True) as site, chromium.Browser() as b:
        b.emulate_phone(390, 844, 3)
        old = builds.build_id(site_dir)
        visit(b, site)
        if not plays(b, checks, "the first build"):
            return
        worker_active(b)
        wait_until_kept(b, old, ("chainballs.wasm", "chainballs-2x.data", "tune.wav", "index.html"))
        b.script("window.chainballsTestSamePage = true;")

        old_files = hashes(site_dir)
        half = builds.lay_new_build(site_dir, "half")
        site.faults = {name: "missing" for name in ("chainballs.wasm", "chainballs-2x.data", "chainballs-2x.data.js")}
        asked = len(site.requests)
        line_back(b)
        tried = wait_for_request(site, asked, "/chainballs.wasm?v=" + half)
        time.sleep(3)  # time to take over, were it to
        kept = kept_files(b)
        whole = whole_game(kept, old, old_files)
        worker = settle_worker(b)
        checks.expect(tried and offered(b) is None and whole and worker == "redundant",
                      "a newer build laid half is looked for (%s), never offered (%s) nor taking over (its worker %s), "
                      "and the kept one stays whole (%s: %s)"
                      % (tried, offered(b), worker, whole, {k: len(v) for k, v in kept.items()}))

        site.faults = {}
        line_back(b)
        shown = b.wait_for("!document.getElementById('newer').hidden", timeout=40)
        kept = kept_files(b)
        offer = offered(b)
        save(shots_dir, "kept-newer-offered.png", b.screenshot())
        new = builds.build_id(site_dir)
        checks.expect(bool(shown) and offer is not None and offer[0] == OFFER and offer[2] >= 44 and offer[3]
                      and offer[4] and whole_game(kept, new, hashes(site_dir)),
                      "a newer build laid whole is offered once it is kept whole (%s: %s; kept %s)"
                      % ("offered" if shown else "not offered", offer, {k: len(v) for k, v in kept.items()}))
        same = b.script("return [window.chainballsTestSamePage === true, chainballsPage.build]")
        image = field.shot(b)
        checks.expect(same == [True, old] and field.field_shown(image) and len(field.balls(image)) >= 1,
                      "the game plays on while the newer build is offered, the page not reloaded (%s)" % same)
        if not shown:
            return
        tap_element(b, "newer")
        if plays(b, checks, "the newer build, taken"):
            kept = wait_until_kept(b, new, GAME_2X)
            checks.expect(b.script("return chainballsPage.build") == new and offered(b) is None
                          and list(kept) == ["chainballs-" + new],
                          "taken, the newer build plays (%s), offered no more, kept alone (%s)"
                          % (b.script("return chainballsPage.build"), list(kept)))


# The files of the game at scale 2, by their names.
GAME_2X = ("chainballs.js", "chainballs.wasm", "chainballs-2x.data.js", "chainballs-2x.data", "host.js", "tune.js",
           "tune.wasm", "index.html", "page/start.js", "page.css")


def hashes(site_dir):
    """{path: SHA-256} of every file a site serves (a build's, before a newer one is laid over it)."""
    return {os.path.relpath(os.path.join(top, name), site_dir): sha256(top, name)
            for top, _, names in os.walk(site_dir) for name in names}


def whole_game(kept, build, proofs):
    """Whether build's cache holds every file of the game at scale 2, each the build's (proofs:
    its hashes)."""
    rows = kept.get("chainballs-" + build, []) if isinstance(kept, dict) else []
    held = {row[0]: row[2] for row in rows}
    return all(held.get(n if n == "index.html" else n + "?v=" + build) == proofs[n] for n in GAME_2X)


def wait_for_request(site, since, path, timeout=30):
    """Whether the host was asked for path after its first since requests."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if path in site.requests[since:]:
            return True
        time.sleep(0.2)
    return False


def main():
    run, folder = sys.argv[1], sys.argv[2]
    shots_dir = sys.argv[3] if len(sys.argv) > 3 else None
    if shots_dir:
        os.makedirs(shots_dir, exist_ok=True)
    SHOTS[0] = shots_dir
    checks = field.Checks(run + ": ")
    site_dir = tempfile.mkdtemp(prefix="chainballs-site-")
    try:
        shutil.copytree(folder, site_dir, dirs_exist_ok=True)
        {"damaged": damaged, "update": update, "offline": offline, "newer": newer}[run](site_dir, shots_dir, checks)
    finally:
        shutil.rmtree(site_dir, ignore_errors=True)
    return checks.status()


if __name__ == "__main__":
    sys.exit(main())
