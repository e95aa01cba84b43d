// The page around the game: checks for WebGL 2, shows the download, keeps /data (progress)
// in IndexedDB, passes the page's query to the game as options and keeps the browser's own
// gestures (scrolling, zooming, the context menu) off the canvas.
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const status = document.getElementById("status");
  const bar = document.querySelector("#bar > div");
  const message = document.getElementById("message");
  const opened = performance.now();

  function showMessage(text) {
    loading.style.display = "none";
    message.textContent = text;
    message.style.display = "block";
  }

  // The browser's gestures stay off the game.
  for (const type of ["touchmove", "gesturestart", "gesturechange", "dblclick", "contextmenu"])
    document.addEventListener(type, (e) => e.preventDefault(), {passive: false});

  const probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    showMessage("stepback needs WebGL 2, which this browser does not offer (or has turned off). " +
                "Try a current Chrome, Firefox or Safari, or turn on hardware acceleration.");
    window.stepback = {failed: "no WebGL 2"};
    return;
  }

  // ?stage=3&fixed-dt -> --stage 3 --fixed-dt. Only options that change how this page plays are
  // taken from a link: none that names files or folders (where progress is kept, what is read).
  const pageOptions = {"stage": true, "seed": true, "dt": true, "fixed-dt": false, "no-ads": false, "events": false};
  const args = [];
  for (const [key, value] of new URLSearchParams(location.search)) {
    if (!Object.prototype.hasOwnProperty.call(pageOptions, key)) {
      console.warn(`stepback: page option "${key}" ignored`);
      continue;
    }
    args.push("--" + key);
    if (pageOptions[key]) args.push(value);
  }

  // frames: the time between frames; work: the time the game's own frame took (ms).
  const page = {opened: opened, firstFrame: null, frames: [], work: [], failed: null, syncs: 0, syncErrors: 0};
  window.stepback = page;

  let syncing = false, again = false;
  function syncStore() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      page.syncs++;
      if (err) { page.syncErrors++; console.error("stepback: progress not copied to browser storage", err); }
      if (again) { again = false; syncStore(); }
    });
  }
  page.syncIdle = () => !syncing && !again;

  let last = null, frameStart = null;
  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + "%";
      if (text) status.textContent = text.startsWith("Downloading") ? "Loading…" : text;
    },
    preRun: [function () {
      // A page's embedder (the browser tests) may lay files down before the game starts: a
      // player's own services settings, say. Nothing in the page's address can.
      if (typeof window.stepbackBeforeRun === "function") window.stepbackBeforeRun(FS);
      FS.mkdir("/data");
      FS.mount(IDBFS, {}, "/data");
      addRunDependency("stepback-data");
      FS.syncfs(true, (err) => {
        if (err) console.error("stepback: saved progress not read from browser storage", err);
        removeRunDependency("stepback-data");
      });
    }],
    stepbackSyncStore: syncStore,
    stepbackFailed: (text) => { page.failed = text; showMessage("stepback could not start: " + text); },
    stepbackBeforeFrame: (frame) => {
      const now = performance.now();
      if (frame === 1 && page.firstFrame === null) {
        page.firstFrame = now - opened;
        loading.style.display = "none";
      }
      if (last !== null && page.frames.length < 100000) page.frames.push(now - last);
      last = now;
      frameStart = now;
      if (page.beforeFrame) page.beforeFrame(frame);
    },
    stepbackAfterFrame: () => {
      if (frameStart !== null && page.work.length < 100000) page.work.push(performance.now() - frameStart);
    },
    onAbort: (what) => { page.failed = String(what); showMessage("stepback stopped: " + what); },
  };

  // Sound may start only from a gesture, and a touch is one at its end, not its start.
  // Emscripten's own resume of SDL's audio context listens for touchstart, mousedown and keydown
  // alone, and a touch the game takes brings no mousedown after it: on a touch screen the sound
  // would never start. So the context is resumed here at the end of any touch, click or key.
  const resumeSound = () => {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === "suspended") context.resume().catch(() => {});
  };
  for (const type of ["touchend", "pointerup", "mouseup", "keydown"])
    document.addEventListener(type, resumeSound, {capture: true, passive: true});

  document.addEventListener("visibilitychange", () => {
    if (Module._stepback_pause) Module._stepback_pause(document.hidden ? 1 : 0);
  });
  window.addEventListener("pagehide", () => { if (Module._stepback_pause) Module._stepback_pause(1); });

  const script = document.createElement("script");
  script.src = "stepback.js";
  script.onerror = () => showMessage("stepback could not be downloaded.");
  document.body.appendChild(script);
})();
