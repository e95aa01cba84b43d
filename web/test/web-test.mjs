// The web build in a real browser (headless Chromium driven by puppeteer-core):
//   1. stage 1's shipped solution, played as touches on the canvas, clears the stage;
//   2. the progress survives closing the browser: a new browser on the same profile opens the
//      game on stage 2;
//   3. the title and stage 1 look like the desktop build's (screenshots of the same frame,
//      compared at a coarse scale: the same layout, not the same pixels);
//   4. on a phone-sized screen the game draws at device pixels and follows a turn to landscape;
//   5. the page's frame time is reported, as are the first frame and the download sizes.
//
//   STEPBACK_WEB_NODE=DIR node web/test/web-test.mjs --root REPO --web DIR [--desktop EXE] [--out DIR] [--stages 1,2,...]
// Prints one line per check and "N passed, N failed" last; exits non-zero when one failed.
import {spawn, execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import {createRequire} from "node:module";

// puppeteer-core lives outside the repository, in the folder scripts/web-test.sh installs it to.
const nodeDir = process.env.STEPBACK_WEB_NODE || "/var/cache/stepback-web/node";
const puppeteer = createRequire(path.join(nodeDir, "package.json"))("puppeteer-core");

const opts = {root: process.cwd(), web: "", desktop: "", out: "", stages: "1", chromium: ""};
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
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-quic", "--no-first-run",
                "--autoplay-policy=no-user-gesture-required", ...extra];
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
