// The page around the game: the canvas at the device's pixel ratio, the settings file, sound
// after the first touch, the page's life (pagehide), the service worker for offline play and
// the test hook window.telvanor. The game itself is telvanor.js and telvanor.wasm.
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const notice = document.getElementById("notice");

  function showNotice(text) {
    notice.textContent = text;
    notice.style.display = "block";
  }

  // The canvas's pixels are the device's: its CSS size times the pixel ratio.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
  }
  window.addEventListener("resize", fitCanvas);
  window.addEventListener("orientationchange", fitCanvas);
  fitCanvas();

  // No page gestures while playing: no pinch zoom, double-tap zoom, text selection, menu.
  for (const type of ["gesturestart", "dblclick", "contextmenu", "selectstart"]) {
    document.addEventListener(type, function (event) { event.preventDefault(); });
  }
  document.addEventListener("touchmove", function (event) { event.preventDefault(); },
                            {passive: false});

  // Browsers keep sound off until the player touches the page.
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  const audio = {context: AudioContextType ? new AudioContextType() : null, clips: {}};
  function resumeSound() {
    if (audio.context && audio.context.state !== "running") {
      audio.context.resume().catch(function () {});
    }
  }
  for (const type of ["touchend", "pointerdown", "keydown"]) {
    window.addEventListener(type, resumeSound, {capture: true});
  }

  // settings.json beside the page: {"analytics": {"collector": ADDRESS},
  // "privacy": {"baseAddress": ADDRESS}}, every key optional. A bad file stops the page with
  // one message, as a bad settings file stops the window.
  function webAddress(value) {
    return typeof value === "string" && /^https?:\/\/[^\s"\\]+$/.test(value);
  }
  function checkSettings(settings) {
    const known = {analytics: ["collector"], privacy: ["baseAddress"]};
    if (settings === null || typeof settings !== "object" || Array.isArray(settings)) {
      return "settings.json: not a JSON object";
    }
    for (const table of Object.keys(settings)) {
      if (!(table in known)) return "settings.json: unknown table " + table;
      const values = settings[table];
      if (values === null || typeof values !== "object" || Array.isArray(values)) {
        return "settings.json: " + table + " is not an object";
      }
      for (const key of Object.keys(values)) {
        if (known[table].indexOf(key) < 0) return "settings.json: unknown key " + table + "." + key;
      }
    }
    const collector = (settings.analytics || {}).collector;
    if (collector !== undefined && collector !== "" && !webAddress(collector)) {
      return "settings.json: analytics.collector must be empty or an http(s) address";
    }
    const privacy = (settings.privacy || {}).baseAddress;
    if (privacy !== undefined && !webAddress(privacy)) {
      return "settings.json: privacy.baseAddress must be an http(s) address";
    }
    return "";
  }
  function loadSettings() {
    return fetch("settings.json", {cache: "no-cache"}).then(function (response) {
      if (response.status === 404) return {};
      if (!response.ok) throw new Error("settings.json: HTTP " + response.status);
      return response.text().then(function (text) {
        try {
          return JSON.parse(text);
        } catch (e) {
          throw new Error("settings.json: " + e.message);
        }
      });
    });
  }

  function startGame(settings) {
    window.Module = {
      canvas: canvas,
      telvanorAudio: audio,
      telvanorSettings: {
        collector: (settings.analytics || {}).collector || "",
        privacyBaseAddress: (settings.privacy || {}).baseAddress || ""
      },
      telvanorNotice: showNotice,
      printErr: function (text) { console.warn(text); },
      onRuntimeInitialized: function () { window.Module.telvanorReady = true; },
      onAbort: function (what) { showNotice("The game stopped: " + what); }
    };
    const script = document.createElement("script");
    script.src = "telvanor.js";
    script.onerror = function () { showNotice("The game could not be loaded."); };
    document.body.appendChild(script);
  }

  // The hook for tests: the state as `telvanor sim`'s dump line, and the frames drawn.
  window.telvanor = {
    dump: function () {
      const module = window.Module;
      if (!module || !module.telvanorReady) return null;
      const text = module._telvanor_dump();
      if (!text) return null;
      const line = module.UTF8ToString(text);
      module._free(text);
      return JSON.parse(line);
    },
    frames: function () {
      const module = window.Module;
      return module && module.telvanorReady ? module._telvanor_frames() : 0;
    },
    // For the page's figures: when the first frame was drawn (ms of the page's clock) and the
    // page's own work a frame (ms, the mean since the last call).
    timing: function () {
      const module = window.Module;
      if (!module || !module.telvanorReady) return null;
      return {firstFrame: module.telvanorFirstFrame || null, frameWork: module._telvanor_frame_work()};
    }
  };

  // Leaving the page: the game pauses (the reminder is set from now) and the oldest waiting
  // events leave as a beacon.
  window.addEventListener("pagehide", function () {
    const module = window.Module;
    if (module && module._telvanor_page_hidden) module._telvanor_page_hidden();
  });

  if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("sw.js").catch(function (e) {
      console.warn("telvanor: no offline play: " + e);
    });
  }

  loadSettings().then(function (settings) {
    const problem = checkSettings(settings);
    if (problem) {
      showNotice(problem);
      return;
    }
    startGame(settings);
  }, function (error) {
    showNotice(String(error.message || error));
  });
})();
