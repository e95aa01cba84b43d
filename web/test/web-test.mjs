// The web build in a real browser (headless Chromium driven by puppeteer-core):
//   1. stage 1's shipped solution, played as touches on the canvas, clears the stage;
//   2. the progress survives closing the browser: a new browser on the same profile opens the
//      game on stage 2;
//   3. the title and stage 1 look like the desktop build's (screenshots of the same frame,
//      compared at a coarse scale: the same layout, not the same pixels);
//   4. on a phone-sized screen the game draws at device pixels and follows a turn to landscape;
//   5. the promotion tile shows the clip's moving pictures (the WebM copy played by a <video>
//      element into the tile's texture), and stands still when the game does;
//   6. the sound starts at the first touch: the page's audio context waits, suspended, until then;
//   7. the services reach a real host (a small server here on a loopback address): the remote
//      settings and the access report arrive, and a 404, a timeout and an answer that does not
//      allow the page (CORS) are each taken as a failure;
//   8. progress made while the store's copies to browser storage are held back is copied when the
//      page is hidden, and is there after the browser is killed without an unload;
//   9. the page's frame time is reported, as are the first frame and the download sizes.
//
//   STEPBACK_WEB_NODE=DIR node web/test/web-test.mjs --root REPO --web DIR [--desktop EXE] [--out DIR] [--stages 1,2,...]
// Prints one line per check and "N passed, N failed" last; exits non-zero when one failed.
import {spawn, execFileSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import {createRequire} from "node:module";

// puppeteer-core lives outside the repository, in the folder scripts/web-test.sh installs it to.
const nodeDir = process.env.STEPBACK_WEB_NODE || "/var/cache/stepback-web/node";
const puppeteer = createRequire(path.join(nodeDir, "package.json"))("puppeteer-core");

const opts = {root: process.cwd(), web: "", desktop: "", out: "", stages: "1", chromium: "", tile: "1"};
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, "");
  if (!(key in opts)) { console.error(`web-test: unknown option ${process.argv[i]}`); process.exit(2); }
  opts[key] = process.argv[i + 1];
}
opts.web = opts.web || path.join(opts.root, "build/web/web");
opts.desktop = opts.desktop || path.join(opts.root, "build/release/app/stepback");
opts.out = opts.out || fs.mkdtempSync(path.join(os.tmpdir(), "stepback-web-test-"));
fs.mkdirSync(opts.out, {recursive: true});

function findChromium() {
  if (opts.chromium) return opts.chromium;
  if (process.env.STEPBACK_CHROMIUM) return process.env.STEPBACK_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try { return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim(); } catch {}
  }
  throw new Error("no chromium on PATH (set STEPBACK_CHROMIUM)");
}

// Browser profiles made by this run, removed at its end.
const tempDirs = [];
function tempDir(prefix) {
  const d = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  tempDirs.push(d);
  return d;
}

const results = [];
function check(name, ok, detail) {
  results.push(ok);
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}

// The page's server, on a free loopback port.
async function startServer() {
  const child = spawn(process.execPath, [path.join(opts.root, "web/serve.mjs"), opts.web, "0"],
                      {stdio: ["ignore", "pipe", "inherit"]});
  const url = await new Promise((resolve, reject) => {
    child.stdout.once("data", (d) => resolve(d.toString().trim()));
    child.once("exit", (code) => reject(new Error(`server exited with ${code}`)));
  });
  return {child, url};
}

async function launch(profile, extra = []) {
  // Sound may start unasked, unless the caller sets a policy of its own.
  const autoplay = extra.some((a) => a.startsWith("--autoplay-policy")) ? [] : ["--autoplay-policy=no-user-gesture-required"];
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-quic", "--no-first-run",
                ...autoplay, ...extra];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({executablePath: findChromium(), headless: true, userDataDir: profile, args,
                           defaultViewport: {width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true}});
}

async function openGame(browser, url, log) {
  const page = await browser.newPage();
  page.on("console", (m) => { if (log) log.push(m.text()); });
  page.on("pageerror", (e) => { if (log) log.push("pageerror: " + e.message); });
  await page.goto(url);
  return page;
}

const status = (page) => page.evaluate(() =>
  window.Module && Module.calledRun ? JSON.parse(Module.UTF8ToString(Module._stepback_status())) : null);

async function waitFor(page, what, predicate, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await status(page);
    const failed = await page.evaluate(() => window.stepback && window.stepback.failed);
    if (failed) throw new Error(`${what}: the page failed: ${failed}`);
    if (last && predicate(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${what}: not reached in ${timeoutMs / 1000} s (last status ${JSON.stringify(last)})`);
}

// Sends a pointer script's events as touches on the canvas, each just before its frame (the
// browser delivers them to the game's input as it does a finger's).
async function scheduleTouches(page, events) {
  await page.evaluate((events) => {
    const canvas = document.getElementById("canvas");
    let at = {x: 0.5, y: 0.5}, down = false, next = 0;
    const send = (type, e) => {
      const r = canvas.getBoundingClientRect();
      const touch = new Touch({identifier: 1, target: canvas, clientX: r.left + at.x * r.width,
                               clientY: r.top + at.y * r.height, radiusX: 4, radiusY: 4, force: 1});
      const list = type === "touchend" ? [] : [touch];
      canvas.dispatchEvent(new TouchEvent(type, {touches: list, targetTouches: list, changedTouches: [touch],
                                                 bubbles: true, cancelable: true, composed: true}));
    };
    window.stepback.beforeFrame = (frame) => {
      while (next < events.length && events[next].frame <= frame) {
        const e = events[next++];
        if (e.x !== undefined) at = {x: e.x, y: e.y};
        if (e.type === "down") { send("touchstart"); down = true; }
        else if (e.type === "move" && down) send("touchmove");
        else if (e.type === "up" && down) { send("touchend"); down = false; }
      }
    };
  }, events);
}

// Mean difference (0..255) of two PNGs scaled down to 54 x 96, decoded by the browser itself.
async function layoutDifference(browser, a, b) {
  const page = await browser.newPage();
  const diff = await page.evaluate(async (a, b) => {
    const load = (src) => new Promise((res, rej) => { const i = new Image(); i.onload = () => res(i); i.onerror = rej; i.src = src; });
    const pixels = async (src) => {
      const c = document.createElement("canvas"); c.width = 54; c.height = 96;
      const g = c.getContext("2d"); g.imageSmoothingQuality = "high";
      g.drawImage(await load(src), 0, 0, 54, 96);
      return g.getImageData(0, 0, 54, 96).data;
    };
    const [pa, pb] = [await pixels(a), await pixels(b)];
    let sum = 0, n = 0;
    for (let i = 0; i < pa.length; i += 4) for (let k = 0; k < 3; ++k) { sum += Math.abs(pa[i + k] - pb[i + k]); ++n; }
    return sum / n;
  }, "data:image/png;base64," + fs.readFileSync(a).toString("base64"),
     "data:image/png;base64," + fs.readFileSync(b).toString("base64"));
  await page.close();
  return diff;
}

function desktopShot(args, file) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "stepback-web-desktop-"));
  execFileSync("bash", [path.join(opts.root, "scripts/with-display.sh"), opts.desktop, "--data-dir", data,
                        "--fixed-dt", "--no-ads", ...args, "--screenshot", file],
               {stdio: ["ignore", "ignore", "inherit"], env: {...process.env, SDL_AUDIODRIVER: "dummy"}});
  fs.rmSync(data, {recursive: true, force: true});
}

async function webShot(browser, url, frame, file) {
  const page = await openGame(browser, url);
  await waitFor(page, "the page's game", (s) => s.frame >= 0, 30000);
  await page.evaluate((f) => Module._stepback_hold(f), frame);
  await waitFor(page, `frame ${frame}`, (s) => s.frame >= frame, 60000);
  await new Promise((r) => setTimeout(r, 300));
  await page.screenshot({path: file});
  await page.close();
}


// The services' hosts, on this machine: port 3000 (the access report's port on the development
// host) of a loopback address of its own, so a server already on 127.0.0.1:3000 is never in the
// way. Each path answers as `routes` says: a JSON text (200), "404", "hang" (never answered) or
// "nocors" (200 without the header that allows the page).
async function startServicesHost() {
  const seen = [];
  let routes = {};
  const server = http.createServer((req, res) => {
    let body = "";
    req.on("data", (d) => { body += d; });
    req.on("end", () => {
      const path = req.url.split("?")[0];
      seen.push({method: req.method, path, origin: req.headers.origin || "", body});
      const route = routes[path] || "404";
      const allow = {"Access-Control-Allow-Origin": req.headers.origin || "*"};
      if (route === "hang") return;
      if (route === "404") res.writeHead(404, {...allow, "Content-Type": "text/plain"}).end("not here\n");
      else if (route === "nocors") res.writeHead(200, {"Content-Type": "application/json"}).end("{}");
      else res.writeHead(200, {...allow, "Content-Type": "application/json"}).end(route);
    });
  });
  for (let n = 2; ; ++n) {
    const host = `127.0.0.${n}`;
    try {
      await new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(3000, host, () => { server.off("error", reject); resolve(); });
      });
      return {host, seen, route: (r) => { routes = r; seen.length = 0; },
              close: () => { server.closeAllConnections(); server.close(); }};
    } catch (e) {
      if (e.code !== "EADDRINUSE" || n >= 40) throw e;
    }
  }
}

// A page whose player has their own services settings (laid down before the game starts, where
// a player's ~/.config/stepback/services.json would be).
async function openWithServices(browser, url, settings, log) {
  const page = await browser.newPage();
  page.on("console", (m) => log.push(m.text()));
  await page.evaluateOnNewDocument((text) => {
    window.stepbackBeforeRun = (FS) => {
      FS.mkdirTree("/home/web_user/.config/stepback");
      FS.writeFile("/home/web_user/.config/stepback/services.json", text);
    };
  }, JSON.stringify(settings));
  await page.goto(url);
  return page;
}

// The game's log file and a file of its data folder, as the page holds them ("" when missing).
const gameFile = (page, file) => page.evaluate((file) => {
  try { return FS.readFile(file, {encoding: "utf8"}); } catch { return ""; }
}, file);

async function waitForLog(page, pattern, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let text = "";
  while (Date.now() < end) {
    text = await gameFile(page, "/data/stepback.log");
    if (pattern.test(text)) return text;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`the game's log never said ${pattern} (it holds: ${text.split("\n").slice(-6).join(" | ")})`);
}

// The promotion tile's texture as the GL device holds it: a digest of its pixels and how bright
// it is. The framebuffer bindings are put back as they were, between two of the game's frames.
const readTile = (page) => page.evaluate(() => {
  const entries = Module.stepbackVideos ? Object.values(Module.stepbackVideos.list) : [];
  const e = entries.find((x) => x.texture);
  if (!e) return null;
  const gl = GLctx, w = e.video.videoWidth, h = e.video.videoHeight;
  const draw = gl.getParameter(gl.DRAW_FRAMEBUFFER_BINDING), read = gl.getParameter(gl.READ_FRAMEBUFFER_BINDING);
  const fb = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, GL.textures[e.texture], 0);
  const px = new Uint8Array(w * h * 4);
  gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
  gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, draw);
  gl.bindFramebuffer(gl.READ_FRAMEBUFFER, read);
  gl.deleteFramebuffer(fb);
  let hash = 0, sum = 0;
  for (let i = 0; i < px.length; ++i) { hash = (hash * 31 + px[i]) >>> 0; sum += px[i]; }
  return {hash, mean: sum / px.length, uploads: e.uploads, loop: e.video.loop, paused: e.video.paused,
          time: e.video.currentTime, entries: entries.length, size: `${w}x${h}`};
});

// Mean difference (0..255) of two PNG files of the same size, decoded by the browser.
async function pictureDifference(browser, a, b) {
  const page = await browser.newPage();
  const d = await page.evaluate(async (a, b) => {
    const load = (src) => new Promise((res, rej) => { const i = new Image(); i.onload = () => res(i); i.onerror = rej; i.src = src; });
    const pixels = async (src) => {
      const img = await load(src);
      const c = document.createElement("canvas"); c.width = img.width; c.height = img.height;
      const g = c.getContext("2d"); g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const [pa, pb] = [await pixels(a), await pixels(b)];
    let sum = 0, n = 0;
    for (let i = 0; i < pa.length; i += 4) for (let k = 0; k < 3; ++k) { sum += Math.abs(pa[i + k] - pb[i + k]); ++n; }
    return sum / n;
  }, "data:image/png;base64," + fs.readFileSync(a).toString("base64"),
     "data:image/png;base64," + fs.readFileSync(b).toString("base64"));
  await page.close();
  return d;
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };

async function main() {
  const server = await startServer();
  const base = server.url;
  const profile = tempDir("stepback-web-profile-");
  const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(opts.web, f)), {level: 6}).length;
  console.log(`web-test: page ${base}, gzipped wasm ${(gz("stepback.wasm") / 1e6).toFixed(2)} MB, ` +
              `assets ${(gz("stepback.data") / 1e6).toFixed(2)} MB`);
  let browser = await launch(profile);
  try {
    // 1. Every listed stage's solution as touches, each stage in a page of its own.
    const stages = opts.stages.split(",").map(Number).filter((n) => n > 0);
    for (const slot of stages) {
      const name = `stage${String(slot).padStart(2, "0")}.json`;
      const script = JSON.parse(fs.readFileSync(path.join(opts.root, "assets/stages/solutions", name), "utf8"));
      const log = [];
      const page = await openGame(browser, `${base}?stage=${slot}&fixed-dt`, log);
      try {
        await waitFor(page, "the game scene", (s) => s.scene.startsWith("InGameScene"), 30000);
        await scheduleTouches(page, script.events);
        const last = script.events[script.events.length - 1].frame;
        const s = await waitFor(page, `stage ${slot} cleared`, (s) => s.clears > 0 && s.stage === slot + 1,
                                Math.max(60000, (last + 600) / 60 * 1000 * 4));
        check(`stage ${slot}: its solution played as touches clears it`, true, `frame ${s.frame}`);
        if (slot === stages[stages.length - 1]) {
          const work = await page.evaluate(() => window.stepback.work.slice(60));
          console.log(`web-test: time in the game's frame median ${median(work).toFixed(2)} ms, ` +
                      `95th percentile ${[...work].sort((a, b) => a - b)[Math.floor(work.length * 0.95)].toFixed(2)} ms`);
          const frames = await page.evaluate(() => window.stepback.frames.slice(60));
          const first = await page.evaluate(() => window.stepback.firstFrame);
          console.log(`web-test: frame interval median ${median(frames).toFixed(2)} ms, ` +
                      `95th percentile ${[...frames].sort((a, b) => a - b)[Math.floor(frames.length * 0.95)].toFixed(2)} ms ` +
                      `over ${frames.length} frames; first frame ${first.toFixed(0)} ms after the page opened (the stage loaded before it)`);
          await waitFor(page, "progress copied to browser storage", () => true, 1000);
          await page.waitForFunction(() => window.stepback.syncs > 0 && window.stepback.syncIdle(), {timeout: 10000});
        }
      } catch (e) {
        check(`stage ${slot}: its solution played as touches clears it`, false, e.message);
        fs.writeFileSync(path.join(opts.out, `stage${slot}-console.log`), log.join("\n"));
        await page.screenshot({path: path.join(opts.out, `stage${slot}-failed.png`)});
      }
      await page.close();
    }

    // 2. A new browser on the same profile: the game goes on from the stage after the last clear.
    await browser.close();
    browser = await launch(profile);
    const expected = stages[stages.length - 1] + 1;
    try {
      const page = await openGame(browser, base);
      // The game scene numbers its stage once its start routine has read the store.
      const s = await waitFor(page, "the game scene after the splash",
                              (s) => s.scene.startsWith("InGameScene") && s.stage > 0, 60000);
      const first = await page.evaluate(() => window.stepback.firstFrame);
      console.log(`web-test: first frame of the start scene ${first.toFixed(0)} ms after the page opened`);
      // The stage number shown (after stage 30 the slot is a random draw, the number goes on).
      check("progress survives closing the browser", s.stage === expected,
            `opened on stage ${s.stage} (slot ${s.curStage}), expected ${expected}`);
      await page.close();
    } catch (e) {
      check("progress survives closing the browser", false, e.message);
    }

    // A phone's screen: the game draws at device pixels, and follows the page when it turns.
    try {
      const page = await browser.newPage();
      await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
      await page.goto(`${base}?stage=1&fixed-dt`);
      const canvasSize = () => page.evaluate(() => {
        const c = document.getElementById("canvas");
        return `${c.width}x${c.height} at ${c.clientWidth}x${c.clientHeight}`;
      });
      const s = await waitFor(page, "the game scene", (s) => s.scene.startsWith("InGameScene"), 30000);
      const portrait = await canvasSize();
      await page.setViewport({width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
      // Thirty frames and a second: a page that draws fast gets its resize a little later.
      await new Promise((r) => setTimeout(r, 1000));
      await waitFor(page, "frames after the turn", (t) => t.frame > s.frame + 30, 30000);
      const landscape = await canvasSize();
      check("a phone's screen: drawn at device pixels, and follows the page when it turns",
            portrait === "1170x2532 at 390x844" && landscape === "219x390 at 219x390",
            `portrait ${portrait}, landscape ${landscape}`);
      await page.close();
    } catch (e) {
      check("a phone's screen: drawn at device pixels, and follows the page when it turns", false, e.message);
    }

    // A browser without WebGL 2 gets a plain message instead of a broken page.
    {
      const bare = await launch(tempDir("stepback-web-profile-"), ["--disable-webgl2"]);
      try {
        const page = await bare.newPage();
        await page.goto(base);
        await page.waitForFunction(() => window.stepback && window.stepback.failed, {timeout: 15000});
        const shown = await page.evaluate(() => {
          const m = document.getElementById("message");
          return getComputedStyle(m).display !== "none" ? m.textContent : "";
        });
        check("without WebGL 2 the page says so", /WebGL 2/.test(shown) && !(await page.evaluate(() => !!window.Module)),
              shown.slice(0, 60));
      } catch (e) {
        check("without WebGL 2 the page says so", false, e.message);
      } finally {
        await bare.close();
      }
    }

    // The promotion tile plays its clip: the tile's texture takes new pictures from the <video>
    // element and the tile on screen changes with them; with the game held, both stand still.
    const tileCheck = async () => {
      const page = await openGame(browser, `${base}?fixed-dt&no-ads`);
      try {
        const t = await waitFor(page, "the title", (s) => s.scene.startsWith("InGameScene") && s.frame >= 420, 90000);
        const tile = {x: 20, y: 297, width: 70, height: 66};  // inside the tile's frame on a 540 x 960 page
        const shot = async (name) => {
          const file = path.join(opts.out, `tile-${name}.png`);
          await page.screenshot({path: file, clip: tile});
          return file;
        };
        await page.waitForFunction(() => Module.stepbackVideos && Object.values(Module.stepbackVideos.list).some((e) => e.uploads > 2),
                                   {timeout: 30000});
        const a = await readTile(page), shotA = await shot("a");
        await new Promise((r) => setTimeout(r, 1000));
        await waitFor(page, "a second later", (s) => s.frame >= t.frame + 60, 30000);
        // The clip's ball bounces to and fro, so one later picture may catch it where it was: look
        // a few times, a little apart, for the tile on screen to have changed.
        let b = null, shotB = null, moved = 0;
        for (let i = 0; i < 8 && !(moved > 1); ++i) {
          if (i) await new Promise((r) => setTimeout(r, 150));
          b = await readTile(page);
          shotB = await shot(`b${i}`);
          moved = Math.max(moved, await pictureDifference(browser, shotA, shotB));
        }
        const now = await status(page);
        await page.evaluate((f) => Module._stepback_hold(f), now.frame + 2);
        await waitFor(page, "the game held", (s) => s.frame >= now.frame + 2, 10000);
        // (Soon after the hold: a canvas left undrawn for seconds may be dropped by the browser.)
        await new Promise((r) => setTimeout(r, 100));
        const c = await readTile(page), shotC = await shot("c");
        await new Promise((r) => setTimeout(r, 300));
        const d = await readTile(page), shotD = await shot("d");
        const held = await pictureDifference(browser, shotC, shotD);
        const conditions = !(a && b && c && d) ? {[`the tile's texture read back (${[a, b, c, d].map((x) => (x ? "ok" : "none")).join(" ")})`]: false} : {
          "one clip": a.entries === 1, "240x240": a.size === "240x240", "looping": a.loop, "playing": !b.paused,
          "not dark": a.mean > 20, "a new picture": a.hash !== b.hash, "more uploads": b.uploads > a.uploads,
          "the tile on screen changed": moved > 1, "held: the same picture": c.hash === d.hash,
          "held: no uploads": c.uploads === d.uploads, "held: the tile on screen still": held < 0.01,
        };
        const failed = Object.keys(conditions).filter((k) => !conditions[k]);
        return [failed.length === 0,
              `texture ${a && a.size}, ${a && a.uploads} -> ${b && b.uploads} pictures, tile on screen ` +
              `${moved.toFixed(1)} apart over a second and ${held.toFixed(2)} over 0.3 s with the game held (${shotA})` +
              (failed.length ? `; not met: ${failed.join(", ")}` : "")];
      } finally {
        await page.close();
      }
    };
    if (opts.tile !== "0") {
      // Headless timing (a held canvas left undrawn, the ball's bounce caught where it was) can
      // spoil one look: a second look on a fresh page decides, and both are reported.
      const name = "the promotion tile plays its clip (WebM through a <video> element into the tile's texture)";
      let first;
      try { first = await tileCheck(); } catch (e) { first = [false, e.message]; }
      if (first[0]) check(name, true, first[1]);
      else {
        let second;
        try { second = await tileCheck(); } catch (e) { second = [false, e.message]; }
        check(name, second[0], `${second[1]} (first look: ${first[1]})`);
      }
    }

    // The page's sound waits for the first touch, as browsers ask: the game's audio context is
    // suspended until then, and the audio backend resumes it at the touch. Everything read from
    // the page here goes without a user gesture (puppeteer's own evaluate counts as one).
    {
      const strict = await launch(tempDir("stepback-web-profile-"), ["--autoplay-policy=document-user-activation-required"]);
      try {
        const page = await openGame(strict, `${base}?no-ads`);
        const cdp = await page.createCDPSession();
        const quiet = async (expression) =>
          (await cdp.send("Runtime.evaluate", {expression, returnByValue: true, userGesture: false})).result.value;
        const frame = "window.Module && Module.calledRun ? JSON.parse(Module.UTF8ToString(Module._stepback_status())).frame : -1";
        const state = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'";
        const until = async (what, expression, ok, timeoutMs) => {
          const end = Date.now() + timeoutMs;
          let v;
          while (Date.now() < end) {
            if (ok(v = await quiet(expression))) return v;
            await new Promise((r) => setTimeout(r, 100));
          }
          throw new Error(`${what}: not reached (last ${v})`);
        };
        await until("the start scene running", frame, (f) => f >= 30, 30000);
        const before = await quiet(state);
        const activeBefore = await quiet("navigator.userActivation.hasBeenActive");
        const box = await quiet("(() => { const r = document.getElementById('canvas').getBoundingClientRect(); " +
                                "return {x: r.left + r.width / 2, y: r.top + r.height * 0.7}; })()");
        await page.touchscreen.tap(box.x, box.y);
        const after = await until("the audio context running", state, (v) => v === "running", 10000).catch(() => quiet(state));
        check("the sound starts at the first touch", !activeBefore && before === "suspended" && after === "running",
              `audio context ${before} before the touch, ${after} after it`);
      } catch (e) {
        check("the sound starts at the first touch", false, e.message);
      } finally {
        await strict.close();
      }
    }

    // The services against a real host: the remote settings and the daily access report go to a
    // small server on this machine, which answers each case as listed.
    {
      const host = await startServicesHost();
      const origin = new URL(base).origin;
      const cases = [
        {what: "an answer: the remote settings are taken and the access report is sent",
         routes: {"/settings": JSON.stringify({UI_Arrow_Inactive: false, webTest: 7}), "/client/access": "{}"},
         source: "/settings", timeout: 10, log: [/\[SUNDIAL\] SUCCESSFUL: 200/], cached: true},
        {what: "a 404 and a timeout are failures",
         routes: {"/client/access": "hang"}, source: "/missing", timeout: 1,
         log: [/remote settings: fetch failed \(HTTP status 404\)/, /\[SUNDIAL\] ERROR: 0/], cached: false},
        {what: "an answer that does not allow the page (CORS) is a failure",
         routes: {"/settings": "nocors", "/client/access": "404"}, source: "/settings", timeout: 10,
         log: [/remote settings: fetch failed \(.*CORS\)/, /\[SUNDIAL\] ERROR: 404/], cached: false},
      ];
      try {
        for (const c of cases) {
          host.route(c.routes);
          const context = await browser.createBrowserContext();  // storage of its own: today's report not yet sent
          const log = [];
          try {
            const page = await openWithServices(context, base + "?no-ads", {
              remote_settings: {source: `http://${host.host}:3000${c.source}`, timeout_seconds: c.timeout},
              access_report: {development_host: host.host, timeout_seconds: c.timeout},
            }, log);
            let text = "";
            for (const pattern of c.log) text = await waitForLog(page, pattern, 30000);
            await waitFor(page, "the game scene", (s) => s.scene.startsWith("InGameScene"), 60000);
            const cache = await gameFile(page, "/data/remote-settings-cache.json");
            const asked = host.seen.find((r) => r.method === "GET" && r.path === c.source);
            const report = host.seen.find((r) => r.method === "POST" && r.path === "/client/access");
            const ok = asked && asked.origin === origin && report && report.origin === origin &&
                       /(^|&)package_name=com\.orvane\.stepback(&|$)/.test(report.body) && /(^|&)idfv=[0-9a-f]{32}(&|$)/.test(report.body) &&
                       /"webTest":7/.test(cache) === c.cached;
            check(`services: ${c.what}`, ok,
                  `${host.seen.map((r) => r.method + " " + r.path).join(", ")}; sent from ${asked && asked.origin}; ` +
                  `cache ${cache ? cache.slice(0, 60) : "none"}`);
            if (!ok) fs.writeFileSync(path.join(opts.out, "services-log.txt"), text + "\n" + log.join("\n"));
            await page.close();
          } catch (e) {
            check(`services: ${c.what}`, false, e.message);
          } finally {
            await context.close();
          }
        }
      } finally {
        host.close();
      }
    }

    // Progress is copied to browser storage when the page is hidden: the copies after each save
    // are held back here, the stage cleared, the page hidden, and the browser killed with no
    // unload; a new browser on the profile opens on the next stage.
    {
      const profile2 = tempDir("stepback-web-profile-");
      let killed = await launch(profile2);
      try {
        const page = await openGame(killed, `${base}?stage=1&fixed-dt&no-ads`);
        await waitFor(page, "the game scene", (s) => s.scene.startsWith("InGameScene"), 30000);
        await page.evaluate(() => {
          const copy = Module.stepbackSyncStore;
          window.stepback.held = 0;
          Module.stepbackSyncStore = () => { if (window.stepback.allowCopies) copy(); else window.stepback.held++; };
        });
        // A copy already under way when the hold began is let finish first.
        await page.waitForFunction(() => window.stepback.syncIdle(), {timeout: 10000});
        const syncsBefore = await page.evaluate(() => window.stepback.syncs);
        const script = JSON.parse(fs.readFileSync(path.join(opts.root, "assets/stages/solutions/stage01.json"), "utf8"));
        await scheduleTouches(page, script.events);
        await waitFor(page, "stage 1 cleared", (s) => s.clears > 0 && s.stage === 2, 120000);
        await page.waitForFunction(() => window.stepback.held > 0, {timeout: 10000});
        const copiedBeforeHiding = (await page.evaluate(() => window.stepback.syncs)) - syncsBefore;
        await page.evaluate(() => {
          window.stepback.allowCopies = true;
          Object.defineProperty(document, "hidden", {value: true, configurable: true});
          Object.defineProperty(document, "visibilityState", {value: "hidden", configurable: true});
          document.dispatchEvent(new Event("visibilitychange"));
        });
        await page.waitForFunction((n) => window.stepback.syncs > n && window.stepback.syncIdle(), {timeout: 10000}, syncsBefore);
        const proc = killed.process();
        const gone = new Promise((r) => proc.once("exit", r));
        proc.kill("SIGKILL");
        await gone;
        killed = await launch(profile2);
        const again = await openGame(killed, base);
        const s = await waitFor(again, "the game scene after the splash", (s) => s.scene.startsWith("InGameScene") && s.stage > 0, 60000);
        check("progress is copied out when the page is hidden, and survives a kill", copiedBeforeHiding === 0 && s.stage === 2,
              `${copiedBeforeHiding} copies before hiding; reopened on stage ${s.stage}, expected 2`);
      } catch (e) {
        check("progress is copied out when the page is hidden, and survives a kill", false, e.message);
      } finally {
        await killed.close().catch(() => {});
      }
    }

    // 3. The same frames on the desktop build and in the page.
    if (fs.existsSync(opts.desktop)) {
      for (const [what, query, args, frame] of [["title", "?fixed-dt&no-ads", [], 420],
                                                ["stage 1", "?stage=1&fixed-dt&no-ads", ["--stage", "1"], 200]]) {
        const tag = what.replace(" ", "");
        const desk = path.join(opts.out, `${tag}-desktop.png`), web = path.join(opts.out, `${tag}-web.png`);
        try {
          desktopShot([...args, "--frames", String(frame)], desk);
          const fresh = await launch(tempDir("stepback-web-profile-"));
          try { await webShot(fresh, base + query, frame, web); } finally { await fresh.close(); }
          const d = await layoutDifference(browser, desk, web);
          check(`${what}: the page looks like the desktop build`, d < 4, `mean difference ${d.toFixed(1)} of 255 (${web})`);
        } catch (e) {
          check(`${what}: the page looks like the desktop build`, false, e.message);
        }
      }
    } else {
      check("desktop screenshots", false, `no desktop build at ${opts.desktop}`);
    }
  } finally {
    await browser.close();
    server.child.kill();
    for (const d of tempDirs) fs.rmSync(d, {recursive: true, force: true});
  }
  const failed = results.filter((r) => !r).length;
  console.log(`web-test: ${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error("web-test:", e); process.exit(1); });
