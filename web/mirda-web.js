// SPDX-License-Identifier: GPL-3.0-or-later
// The page side of the browser front-end (run before the program's own JavaScript):
// canvas, scaling, fullscreen, keyboard, mouse and touch as input events for the
// program, sleeps that input ends early, the game directory in IndexedDB, downloads of
// screenshots and print jobs, and the hooks of the test mode.
(function () {
  'use strict';
  var W = 640, H = 480;
  var params = new URLSearchParams(location.search);
  var scriptName = params.get('script');
  var testMode = scriptName !== null;
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var statusLine = document.getElementById('status');
  var downloads = document.getElementById('downloads');
  // The program's picture, 640 x 480 (screenshots and tests take it from here), and the
  // canvas on the page, which shows it scaled (see layout()).
  var picture = document.createElement('canvas');
  picture.width = W;
  picture.height = H;
  var pictureCtx = picture.getContext('2d', {alpha: false});
  var image = pictureCtx.createImageData(W, H);
  var ctx = canvas.getContext('2d', {alpha: false});
  var started = false, ended = false, resetting = false;

  window.mirdaDone = false;
  window.mirdaReady = false;
  window.mirdaMounted = false;
  window.mirdaEnded = false;
  window.mirdaFirstFrame = null;
  // The presented picture, 640 x 480, as a PNG data URL.
  window.mirdaPicture = function () { return picture.toDataURL('image/png'); };

  function status(text) { if (statusLine) statusLine.textContent = text; }

  // ---- the page's texts, in the browser's language where there is one ---------------
  var TEXTS = {
    de: {
      fullscreen: 'Vollbild', shot: 'Bildschirmfoto', reset: 'Grundmaschine wiederherstellen',
      scaleFit: 'Gr\u00f6\u00dfe: passend', scaleWhole: 'Gr\u00f6\u00dfe: ganzzahlig',
      loading: 'L\u00e4dt \u2026', loadingBytes: 'L\u00e4dt: %1 von %2 kB',
      help: 'Tasten: 0, 1, 2, 5 Geld einwerfen \u00b7 Leertaste Start \u00b7 T Teilen \u00b7 ' +
            '< > Risiko \u00b7 A Auszahlen \u00b7 H Anleitung \u00b7 E Einstellungen \u00b7 Q Ende. ' +
            'Die Maus wirkt auf die Tasten und Felder der Maschine.',
      ended: 'Das Programm ist beendet. Zum Weiterspielen die Seite neu laden.',
      testDone: 'Testlauf beendet.', testFailed: 'Testlauf abgebrochen: %1',
      printReady: 'Druckauftrag als Datei angeboten: %1', printLink: 'Druckauftrag %1',
      resetAsk: 'Auf die Grundmaschine zur\u00fccksetzen? Alle Spielst\u00e4nde und Einstellungen dieses Browsers gehen verloren.',
      otherTab: 'Das Spiel l\u00e4uft schon in einem anderen Tab dieses Browsers.',
      takeOver: 'Hier weiterspielen', takingOver: 'Der andere Tab beendet das Spiel und speichert \u2026',
      tookOver: 'Ein anderer Tab \u00fcbernimmt das Spiel: es wird beendet und gespeichert \u2026',
      continuesThere: 'Das Spiel geht in einem anderen Tab weiter.',
      broken: '%1 gespeicherte Eintr\u00e4ge sind besch\u00e4digt (%2).',
      keep: 'Die anderen Dateien behalten', noSaving: 'Ohne Speichern spielen',
      unreadable: 'Die gespeicherten Spiele lassen sich nicht lesen (%1).',
      noStorage: 'Dieser Browser bietet keinen Speicher (IndexedDB): gespielt wird nur f\u00fcr diesen Besuch.',
      saveFailed: 'Speichern fehlgeschlagen: %1. Neue Spielst\u00e4nde gehen verloren, bis es wieder geht.',
      quota: 'der Speicher des Browsers f\u00fcr diese Seite ist voll',
      savedAgain: 'Alles ist wieder gespeichert.',
      resetFailed: 'Zur\u00fccksetzen fehlgeschlagen (%1).',
      resetBlocked: 'Zur\u00fccksetzen wartet: bitte die anderen Tabs dieses Spiels schlie\u00dfen.',
      resetThere: 'Die Spielst\u00e4nde wurden in einem anderen Tab zur\u00fcckgesetzt.', reload: 'Neu laden',
      start: 'Start', yes: 'Ja', no: 'Nein', manual: 'Anleitung', end: 'Ende'
    },
    en: {
      fullscreen: 'Fullscreen', shot: 'Screenshot', reset: 'Reset to the default machine',
      scaleFit: 'Scale: fit', scaleWhole: 'Scale: whole',
      loading: 'Loading \u2026', loadingBytes: 'Loading: %1 of %2 kB',
      help: 'Keys: 0, 1, 2, 5 insert coins \u00b7 Space start \u00b7 T split \u00b7 ' +
            '< > gamble \u00b7 A cash out \u00b7 H manual \u00b7 E settings \u00b7 Q end. ' +
            'The mouse works on the machine\u2019s buttons and fields.',
      ended: 'The program has ended. Reload the page to play again.',
      testDone: 'Test run finished.', testFailed: 'Test run stopped: %1',
      printReady: 'Print job offered as a file: %1', printLink: 'Print job %1',
      resetAsk: 'Reset to the default machine? Every saved game and setting of this browser is lost.',
      otherTab: 'The game already runs in another tab of this browser.',
      takeOver: 'Play here', takingOver: 'The other tab ends the game and saves \u2026',
      tookOver: 'Another tab takes the game over: it ends here and is saved \u2026',
      continuesThere: 'The game goes on in another tab.',
      broken: '%1 saved entries are damaged (%2).',
      keep: 'Keep the other files', noSaving: 'Play without saving',
      unreadable: 'The saved games cannot be read (%1).',
      noStorage: 'This browser offers no storage (IndexedDB): the game is kept for this visit only.',
      saveFailed: 'Saving failed: %1. New saves are lost until it works again.',
      quota: "the browser's storage for this site is full",
      savedAgain: 'Everything is saved again.',
      resetFailed: 'The reset failed (%1).',
      resetBlocked: 'The reset waits: please close the other tabs of this game.',
      resetThere: 'The saved games were reset in another tab.', reload: 'Reload',
      start: 'Start', yes: 'Yes', no: 'No', manual: 'Manual', end: 'End'
    }
  };
  var lang = 'en';
  (navigator.languages || [navigator.language || '']).some(function (l) {
    var k = String(l).slice(0, 2).toLowerCase();
    if (TEXTS[k]) { lang = k; return true; }
    return false;
  });
  document.documentElement.lang = lang;
  function t(key) {
    var text = TEXTS[lang][key] || TEXTS.en[key] || key;
    for (var i = 1; i < arguments.length; i++) text = text.split('%' + i).join(String(arguments[i]));
    return text;
  }
  window.mirdaText = t;
  Array.prototype.forEach.call(document.querySelectorAll('[data-text]'), function (el) {
    el.textContent = t(el.getAttribute('data-text'));
  });

  // ---- input events for the program -------------------------------------------------
  var EV_KEY = 1, EV_MOVE = 2, EV_BUTTON = 3, EV_CLICK = 4, EV_CLOSE = 5;
  var queue = [];
  var wake = null;  // ends the program's sleep early
  function post(kind, a, b, c, d) {
    if (ended) return;
    queue.push([kind, a | 0, b | 0, c | 0, d | 0]);
    if (wake) wake(1);
  }
  Module.mirdaNextEvent = function (ev) {
    var e = queue.shift();
    if (!e) return 0;
    for (var i = 0; i < 4; i++) HEAP32[(ev >> 2) + i] = e[i + 1];
    return e[0];
  };

  // A yield to the page without a timer's minimum delay.
  var channel = new MessageChannel(), yields = [];
  channel.port1.onmessage = function () { var r = yields.shift(); if (r) r(); };
  Module.mirdaSleep = function (ms) {
    return new Promise(function (resolve) {
      if (ms <= 0) {
        yields.push(function () { resolve(queue.length ? 1 : 0); });
        channel.port2.postMessage(0);
        return;
      }
      if (queue.length) { resolve(1); return; }
      var t = setTimeout(function () { wake = null; resolve(0); }, ms);
      wake = function (v) { clearTimeout(t); wake = null; resolve(v); };
    });
  };

  // PC scan codes (set 1) by physical key.
  var SCAN = {
    Escape: 0x01, Minus: 0x0C, Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F,
    BracketLeft: 0x1A, BracketRight: 0x1B, Enter: 0x1C, NumpadEnter: 0x1C,
    Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, Backslash: 0x2B, IntlHash: 0x2B,
    Comma: 0x33, Period: 0x34, Slash: 0x35, IntlBackslash: 0x56, Space: 0x39,
    NumpadMultiply: 0x37, NumpadSubtract: 0x4A, NumpadAdd: 0x4E, NumpadDivide: 0x35,
    ArrowUp: 0x48, ArrowDown: 0x50, ArrowLeft: 0x4B, ArrowRight: 0x4D,
    PageUp: 0x49, PageDown: 0x51, Home: 0x47, End: 0x4F, Insert: 0x52, Delete: 0x53,
    Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49, Numpad4: 0x4B, Numpad5: 0x4C,
    Numpad6: 0x4D, Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52,
    NumpadDecimal: 0x53, Digit0: 0x0B
  };
  var LETTERS = [0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C];
  for (var i = 0; i < 26; i++) SCAN['Key' + String.fromCharCode(65 + i)] = LETTERS[i];
  for (i = 1; i <= 9; i++) SCAN['Digit' + i] = 0x01 + i;
  for (i = 1; i <= 10; i++) SCAN['F' + i] = 0x3A + i;
  // Keys whose character comes with the key, not as text.
  var FIXED = {Enter: 13, NumpadEnter: 13, Escape: 27, Backspace: 8};
  var NO_TEXT = {ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1, PageUp: 1, PageDown: 1,
                 Home: 1, End: 1, Insert: 1, Delete: 1};

  function onKey(e) {
    if (!started || ended) return;
    if (e.target && (e.target.tagName === 'INPUT' || e.target.tagName === 'TEXTAREA')) return;
    var code = e.code;
    if ((code === 'Enter' || code === 'NumpadEnter') && e.altKey) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (code === 'F11') {
      e.preventDefault();
      if (!e.repeat) Module._web_toggle_mute();
      return;
    }
    if (code === 'F12') {
      e.preventDefault();
      if (!e.repeat) screenshot();
      return;
    }
    // The browser's own shortcuts stay the browser's: the machine uses no Ctrl or
    // Meta combination, no Tab and no F5.
    var altGr = e.getModifierState && e.getModifierState('AltGraph');
    if (((e.ctrlKey && !e.altKey) || e.metaKey) && !altGr) return;
    if (code === 'Tab' || code === 'F5') return;
    var scan = SCAN[code] || 0;
    var ch = -1;
    if (FIXED[code] !== undefined) ch = FIXED[code];
    else if (NO_TEXT[code] || /^F([1-9]|10)$/.test(code)) ch = 0;
    else if (e.key && e.key.length > 1 && /^Arrow|^Page|^Home$|^End$|^Insert$|^Delete$/.test(e.key)) ch = 0;  // keypad without Num Lock
    else if (e.key && [...e.key].length === 1) ch = e.key.codePointAt(0);
    if (ch < 0) return;  // modifiers, dead keys, keys the PC does not have
    e.preventDefault();
    post(EV_KEY, scan, ch);
  }
  window.addEventListener('keydown', onKey);

  // ---- mouse and touch --------------------------------------------------------------
  function pos(clientX, clientY) {
    var r = canvas.getBoundingClientRect();
    var x = Math.floor((clientX - r.left) * W / r.width);
    var y = Math.floor((clientY - r.top) * H / r.height);
    return [Math.max(0, Math.min(W - 1, x)), Math.max(0, Math.min(H - 1, y))];
  }
  var BUTTON = {0: 0, 2: 1, 1: 2};
  canvas.addEventListener('mousemove', function (e) { var p = pos(e.clientX, e.clientY); post(EV_MOVE, p[0], p[1]); });
  canvas.addEventListener('mousedown', function (e) {
    var b = BUTTON[e.button];
    if (b === undefined) return;
    e.preventDefault();
    canvas.focus();
    var p = pos(e.clientX, e.clientY);
    post(EV_BUTTON, b, 1, p[0], p[1]);
  });
  window.addEventListener('mouseup', function (e) {
    var b = BUTTON[e.button];
    if (b === undefined) return;
    var p = pos(e.clientX, e.clientY);
    post(EV_BUTTON, b, 0, p[0], p[1]);
  });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // A tap is a left click, a long press (half a second) a right one held until the
  // finger lifts.
  var touch = null;
  canvas.addEventListener('touchstart', function (e) {
    e.preventDefault();
    if (e.touches.length !== 1) return;
    var t = e.touches[0], p = pos(t.clientX, t.clientY);
    post(EV_MOVE, p[0], p[1]);
    touch = {x: t.clientX, y: t.clientY, p: p, long: false, timer: 0};
    touch.timer = setTimeout(function () {
      if (!touch) return;
      touch.long = true;
      post(EV_BUTTON, 1, 1, touch.p[0], touch.p[1]);
    }, 500);
  }, {passive: false});
  canvas.addEventListener('touchmove', function (e) {
    e.preventDefault();
    if (!touch || e.touches.length !== 1) return;
    var t = e.touches[0];
    touch.p = pos(t.clientX, t.clientY);
    if (Math.abs(t.clientX - touch.x) + Math.abs(t.clientY - touch.y) > 12) clearTimeout(touch.timer);
    post(EV_MOVE, touch.p[0], touch.p[1]);
  }, {passive: false});
  function touchEnd(e) {
    e.preventDefault();
    if (!touch) return;
    clearTimeout(touch.timer);
    if (touch.long) post(EV_BUTTON, 1, 0, touch.p[0], touch.p[1]);
    else if (e.type === 'touchend') post(EV_CLICK, 0, touch.p[0], touch.p[1]);
    touch = null;
  }
  canvas.addEventListener('touchend', touchEnd, {passive: false});
  canvas.addEventListener('touchcancel', touchEnd, {passive: false});

  // ---- sound ------------------------------------------------------------------------
  // The mixed sound (mono, 16 bits) pulled from the program buffer by buffer. Browsers
  // start audio only after a key or a click on the page.
  var audio = null, audioNode = null;
  Module.mirdaAudioOpen = function (rate, buffer) {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return 0;
    try {
      audio = new AC({sampleRate: rate});
    } catch (e) {
      return 0;
    }
    var node = audio.createScriptProcessor(buffer, 0, 1);
    var ptr = _malloc(buffer * 2);
    node.onaudioprocess = function (ev) {
      var out = ev.outputBuffer.getChannelData(0), n = out.length;
      if (ended || n > buffer) { out.fill(0); return; }
      Module._web_sound_pull(ptr, n);
      var base = ptr >> 1;
      for (var i = 0; i < n; i++) out[i] = HEAP16[base + i] / 32768;
    };
    node.connect(audio.destination);
    audioNode = node;  // a node nothing refers to is collected and falls silent
    window.mirdaAudio = audio;
    return 1;
  };
  function resumeAudio() { if (audio && audio.state === 'suspended') audio.resume(); }
  ['keydown', 'mousedown', 'touchstart'].forEach(function (t) { window.addEventListener(t, resumeAudio, true); });

  // ---- picture, scaling, fullscreen, screenshot -------------------------------------
  // ---- touch screens: the keys a player cannot do without ---------------------------
  var touchBar = document.getElementById('touch');
  var onTouch = navigator.maxTouchPoints > 0 || (window.matchMedia && matchMedia('(pointer: coarse)').matches);
  if (touchBar) {
    touchBar.hidden = !onTouch || testMode;
    Array.prototype.forEach.call(touchBar.querySelectorAll('button'), function (b) {
      var k = b.getAttribute('data-key').split(',');  // scan code, character
      if (b.getAttribute('data-text')) b.textContent = t(b.getAttribute('data-text'));
      b.addEventListener('click', function (e) {
        e.preventDefault();
        if (started) post(EV_KEY, parseInt(k[0], 16), parseInt(k[1], 10));
      });
    });
  }

  // ---- loading: the bytes of the data file until the first frame --------------------
  var loadingShown = !testMode;
  if (loadingShown) status(t('loading'));
  Module.setStatus = function (text) {
    if (!loadingShown) return;
    var m = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (m) status(t('loadingBytes', Math.round(m[1] / 1024), Math.round(m[2] / 1024)));
  };

  // The page's pointer shows wherever the program shows none of its own.
  Module.mirdaProgramPointer = function (shown) { canvas.style.cursor = shown ? 'none' : 'default'; };
  Module.mirdaPresent = function (ptr) {
    image.data.set(HEAPU8.subarray(ptr, ptr + W * H * 4));
    pictureCtx.putImageData(image, 0, 0);
    draw();
    if (loadingShown) { loadingShown = false; status(''); }
    if (window.mirdaFirstFrame === null) {
      window.mirdaFirstFrame = performance.now();
      if (!testMode) loadSounds();
      registerWorker();
    }
  };

  // The canvas holds the picture at a whole multiple, pixel for pixel (nearest
  // neighbour); the page shows it at the size that fits: where that is a whole multiple
  // of device pixels, exactly; otherwise the canvas is the next whole multiple up and the
  // browser takes it down smoothly to the size, so that every pixel stays sharp and none
  // is doubled. "Scale: whole" keeps to whole multiples (with borders) instead.
  function draw() {
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(picture, 0, 0, canvas.width, canvas.height);
  }
  var whole = localStorage.getItem('mirda-scale') === 'whole';
  var scaleButton = document.getElementById('scale');
  var outside = ['bar', 'alert', 'touch', 'help'];
  // A touch screen held sideways has the touch keys beside the picture.
  function sideways() {
    return !!touchBar && !touchBar.hidden && window.innerWidth > window.innerHeight;
  }
  function layout() {
    var dpr = window.devicePixelRatio || 1, f;
    if (testMode) {  // a test's picture at 1:1
      f = dpr;
    } else {
      var full = !!document.fullscreenElement;
      var side = sideways();
      document.body.classList.toggle('side', side);
      var aw = document.documentElement.clientWidth, ah = window.innerHeight;
      if (full) {
        aw = window.innerWidth;
      } else {
        outside.forEach(function (id) {
          var el = document.getElementById(id);
          if (!el || el.hidden || getComputedStyle(el).display === 'none') return;
          if (side && id === 'touch') aw -= el.offsetWidth; else ah -= el.offsetHeight;
        });
      }
      f = Math.max(0.1, Math.min(aw * dpr / W, ah * dpr / H));  // device pixels a picture pixel
      if (whole && f >= 1) f = Math.floor(f);
    }
    var k = Math.max(1, Math.ceil(f - 1e-9));
    if (canvas.width !== W * k) {
      canvas.width = W * k;
      canvas.height = H * k;
      draw();
    }
    var dw = Math.floor(f * W + 1e-9);
    canvas.style.width = dw / dpr + 'px';
    canvas.style.height = Math.floor(f * H + 1e-9) / dpr + 'px';
    canvas.style.imageRendering = dw === W * k ? 'pixelated' : 'auto';
    window.mirdaScale = {factor: f, canvas: k};
    if (scaleButton) scaleButton.textContent = whole ? t('scaleWhole') : t('scaleFit');
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  if (scaleButton) scaleButton.addEventListener('click', function () {
    whole = !whole;
    localStorage.setItem('mirda-scale', whole ? 'whole' : 'fit');
    layout();
    canvas.focus();
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
  }
  var fsButton = document.getElementById('fullscreen');
  if (fsButton) fsButton.addEventListener('click', function () { toggleFullscreen(); canvas.focus(); });

  function stamp() {
    var d = new Date(), z = function (n) { return (n < 10 ? '0' : '') + n; };
    return d.getFullYear() + z(d.getMonth() + 1) + z(d.getDate()) + '-' + z(d.getHours()) +
           z(d.getMinutes()) + z(d.getSeconds());
  }
  // A link that saves `blob` as the file `name`.
  function fileLink(name, blob) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    return a;
  }
  function download(name, blob) {
    var a = fileLink(name, blob);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
  }
  function screenshot() {
    picture.toBlob(function (b) { if (b) download('mirda-' + stamp() + '.png', b); }, 'image/png');
  }
  var shotButton = document.getElementById('shot');
  if (shotButton) shotButton.addEventListener('click', function () { screenshot(); canvas.focus(); });

  // A finished print job: a link to its text.
  Module.mirdaOfferPrint = function (text) {
    var name = 'mirda-print-' + stamp() + '.txt';
    var blob = new Blob([text], {type: 'text/plain;charset=utf-8'});
    window.mirdaLastPrint = text;
    if (!downloads) { download(name, blob); return; }
    var a = fileLink(name, blob);
    a.textContent = t('printLink', name);
    downloads.appendChild(a);
    status(t('printReady', name));
  };
  Module.mirdaNotify = function (text) { status(text); };

  // Print files of the manual (the folder ANLEIT.SAV): UTF-8 or code page 437 text.
  var PRINT_FILE = /^\/game\/(.*\/)?ANLEIT\.SAV\/[^\/]+$/i;
  var CP437_HIGH = '\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec\u00c4\u00c5\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u00a2\u00a3\u00a5\u20a7\u0192\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00aa\u00ba\u00bf\u2310\u00ac\u00bd\u00bc\u00a1\u00ab\u00bb\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255d\u255c\u255b\u2510\u2514\u2534\u252c\u251c\u2500\u253c\u255e\u255f\u255a\u2554\u2569\u2566\u2560\u2550\u256c\u2567\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256b\u256a\u2518\u250c\u2588\u2584\u258c\u2590\u2580\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6\u03b5\u2229\u2261\u00b1\u2265\u2264\u2320\u2321\u00f7\u2248\u00b0\u2219\u00b7\u221a\u207f\u00b2\u25a0\u00a0';
  function offerPrintFile(path, start) {
    var bytes;
    try { bytes = FS.readFile(path).subarray(start); } catch (e) { return; }
    if (!bytes.length) return;
    var text;
    try {
      text = new TextDecoder('utf-8', {fatal: true}).decode(bytes);
    } catch (e) {
      text = '';
      for (var i = 0; i < bytes.length; i++)
        text += bytes[i] < 0x80 ? String.fromCharCode(bytes[i]) : CP437_HIGH[bytes[i] - 0x80];
    }
    Module.mirdaOfferPrint(text);
  }

  // ---- notices above the picture ----------------------------------------------------
  // A notice that stays until it is answered or replaced: a text and the ways out.
  var alertBox = document.getElementById('alert');
  function notice(text, choices) {
    if (!alertBox) { status(text); return; }
    alertBox.textContent = '';
    var p = document.createElement('span');
    p.textContent = text;
    alertBox.appendChild(p);
    (choices || []).forEach(function (c) {
      var b = document.createElement('button');
      b.textContent = c[0];
      b.addEventListener('click', function () { c[1](); });
      alertBox.appendChild(b);
    });
    alertBox.hidden = false;
    layout();
  }
  function noticeOff() {
    if (!alertBox) return;
    alertBox.hidden = true;
    alertBox.textContent = '';
    layout();
  }
  window.mirdaNotice = function () { return alertBox && !alertBox.hidden ? alertBox.textContent : ''; };

  // ---- one game per browser profile ---------------------------------------------------
  // The tab that plays holds the lock "mirda-game" (Web Locks; where they are missing a
  // BroadcastChannel asks whether another tab plays). Another tab waits and offers to
  // take over: the playing tab then ends its game with a close request, saves, and lets go.
  var tabs = window.BroadcastChannel ? new BroadcastChannel('mirda-game') : null;
  var holding = false, releaseGame = null, handingOver = false;
  function hold(resolve) {
    holding = true;
    resolve();
    return new Promise(function (r) { releaseGame = r; });
  }
  function letGo() {
    holding = false;
    if (releaseGame) { releaseGame(); releaseGame = null; }
    if (tabs) tabs.postMessage({type: 'released'});
  }
  function acquireGame() {
    return new Promise(function (resolve) {
      function offer(takeOver) {
        notice(t('otherTab'), [[t('takeOver'), function () {
          notice(t('takingOver'));
          if (tabs) tabs.postMessage({type: 'take-over'});
          takeOver();
        }]]);
      }
      if (navigator.locks && navigator.locks.request) {
        navigator.locks.request('mirda-game', {ifAvailable: true}, function (lock) {
          if (lock) return hold(resolve);
          offer(function () {
            navigator.locks.request('mirda-game', function () { noticeOff(); return hold(resolve); });
          });
          return null;
        });
        return;
      }
      if (!tabs) { holding = true; resolve(); return; }
      var answered = false;
      var listen = function (e) { if (e.data && e.data.type === 'here') answered = true; };
      tabs.addEventListener('message', listen);
      tabs.postMessage({type: 'who'});
      setTimeout(function () {
        tabs.removeEventListener('message', listen);
        if (!answered) { holding = true; resolve(); return; }
        offer(function () {
          var wait = function (e) {
            if (!e.data || e.data.type !== 'released') return;
            tabs.removeEventListener('message', wait);
            noticeOff();
            holding = true;
            resolve();
          };
          tabs.addEventListener('message', wait);
        });
      }, 300);
    });
  }
  if (tabs) tabs.addEventListener('message', function (e) {
    var m = e.data || {};
    if (!holding) return;
    if (m.type === 'who') tabs.postMessage({type: 'here'});
    if (m.type === 'take-over' && !handingOver) {
      handingOver = true;
      notice(t('tookOver'));
      if (started && !ended) post(EV_CLOSE);
      else window.mirdaSynced().then(letGo);
    }
  });

  // ---- the game directory in IndexedDB ----------------------------------------------
  // One record a file or folder under /game, its path the key: {timestamp, mode,
  // contents} in the store "FILE_DATA" of the database "/game" (the runtime's IDBFS
  // layout, so that games saved by earlier versions of the page load). A sync writes the
  // paths this tab changed and deletes only those it removed: never a record that another
  // tab (or an earlier version) wrote and this tab knows nothing of.
  var DB_NAME = '/game', DB_STORE = 'FILE_DATA', DB_VERSION = 21;
  var ENOSPC = 51;
  var db = null, loading = false, syncing = false, again = false, syncWaiters = [];
  var saveError = null, retryTimer = 0, retryDelay = 2000;
  var dirty = {}, inflight = {};

  function openDb() {
    return new Promise(function (resolve, reject) {
      var req;
      try { req = indexedDB.open(DB_NAME, DB_VERSION); } catch (e) { reject(e); return; }
      req.onupgradeneeded = function () {
        var d = req.result;
        var store = d.objectStoreNames.contains(DB_STORE) ? req.transaction.objectStore(DB_STORE)
                                                         : d.createObjectStore(DB_STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      req.onsuccess = function () { resolve(req.result); };
      req.onerror = function () { reject(req.error || new Error('open')); };
    });
  }
  function readAll(d) {
    return new Promise(function (resolve, reject) {
      var out = [], tx;
      try { tx = d.transaction([DB_STORE], 'readonly'); } catch (e) { reject(e); return; }
      var req = tx.objectStore(DB_STORE).openCursor();
      req.onsuccess = function () {
        var c = req.result;
        if (c) { out.push([String(c.key), c.value]); c.continue(); }
      };
      tx.oncomplete = function () { resolve(out); };
      tx.onerror = tx.onabort = function () { reject(tx.error || new Error('read')); };
    });
  }
  function bytesOf(v) {
    if (v instanceof Uint8Array) return v;
    if (v instanceof ArrayBuffer) return new Uint8Array(v);
    if (ArrayBuffer.isView(v)) return new Uint8Array(v.buffer, v.byteOffset, v.byteLength);
    return null;
  }
  // Lays the records over /game; returns the paths of those that cannot be (a file where
  // a folder belongs, a record of neither kind, a path outside /game).
  function loadRecords(records) {
    var broken = [], folders = {};
    records.sort(function (a, b) { return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0; });
    records.forEach(function (r) {
      for (var i = r[0].lastIndexOf('/'); i > 0; i = r[0].lastIndexOf('/', i - 1)) folders[r[0].slice(0, i)] = true;
    });
    loading = true;
    try {
      records.forEach(function (r) {
        var p = r[0], e = r[1];
        if (p === '/game') return;
        try {
          if (p.indexOf('/game/') !== 0 || /\/\.\.?(\/|$)|\/\//.test(p)) throw new Error('outside');
          if (!e || typeof e.mode !== 'number') throw new Error('no mode');
          if (FS.isDir(e.mode)) {
            FS.mkdirTree(p);
          } else {
            var data = bytesOf(e.contents);
            if (!FS.isFile(e.mode) || !data || folders[p]) throw new Error('not a file');
            FS.mkdirTree(p.slice(0, p.lastIndexOf('/')));
            FS.writeFile(p, data);
          }
          if (e.timestamp instanceof Date) FS.utime(p, e.timestamp.getTime(), e.timestamp.getTime());
        } catch (err) {
          broken.push(p);
        }
      });
    } finally {
      loading = false;
    }
    return broken;
  }

  // Mounts /game: waits for the game (one tab plays), reads the saved directory, asks
  // what to do when a part of it cannot be read. 1 = saved in IndexedDB, 0 = kept in
  // memory for this visit only.
  Module.mirdaMount = function () {
    FS.mkdir('/game');
    // A test plays on a fresh copy of the default directory in memory: the profile's
    // saved games are none of its business.
    if (testMode) return loadSounds().then(function () { window.mirdaMounted = true; return 1; });
    return acquireGame().then(function () {
      if (!window.indexedDB) throw {memory: true};
      return openDb().catch(function () { throw {memory: true}; });
    }).then(function (d) {
      db = d;
      db.onversionchange = resetElsewhere;
      return readAll(db).then(function (records) {
        var broken = loadRecords(records);
        if (!broken.length) return 1;
        return new Promise(function (resolve) {
          notice(t('broken', broken.length, broken.slice(0, 3).join(', ') + (broken.length > 3 ? ', \u2026' : '')),
                 [[t('keep'), function () {
                   // The damaged records go at the next sync (what this tab has there instead,
                   // or nothing).
                   broken.forEach(function (p) { if (p.indexOf('/game/') === 0) dirty[p] = true; });
                   noticeOff();
                   resolve(1);
                 }], [t('reset'), resetGame]]);
        });
      }, function (err) {
        return new Promise(function (resolve) {
          notice(t('unreadable', err && err.message || err),
                 [[t('reset'), resetGame], [t('noSaving'), function () { noticeOff(); db.close(); db = null; resolve(0); }]]);
        });
      });
    }).catch(function (e) {
      if (e && e.memory) { notice(t('noStorage')); return 0; }
      throw e;
    }).then(function (v) {
      applyJournal();
      window.mirdaMounted = true;
      Module.mirdaSync();
      return v;
    });
  };

  // The paths under `p` as they are now: records to write, or p to delete.
  function collect(p, puts, dels) {
    var st;
    try { st = FS.stat(p); } catch (e) { dels.push(p); return; }
    if (FS.isDir(st.mode)) {
      puts.push([p, {timestamp: st.mtime, mode: st.mode}]);
      FS.readdir(p).forEach(function (n) { if (n !== '.' && n !== '..') collect(p + '/' + n, puts, dels); });
    } else if (FS.isFile(st.mode)) {
      puts.push([p, {timestamp: st.mtime, mode: st.mode, contents: FS.readFile(p)}]);
    }
  }
  // Writes what this tab changed to IndexedDB; a change during the sync brings another.
  Module.mirdaSync = function () {
    if (!db || resetting) { settle(); return; }
    if (syncing) { again = true; return; }
    var paths = Object.keys(dirty);
    if (!paths.length) { settle(); return; }
    clearTimeout(retryTimer);
    syncing = true;
    again = false;
    inflight = dirty;
    dirty = {};
    var puts = [], dels = [], finished = false;
    function done(err) {
      if (finished) return;
      finished = true;
      syncing = false;
      if (err) {
        for (var q in inflight) dirty[q] = true;
        inflight = {};
        saveFailed(err);
        return;
      }
      inflight = {};
      if (saveError) { saveError = null; retryDelay = 2000; notice(t('savedAgain')); setTimeout(noticeOff, 4000); }
      if (again || Object.keys(dirty).length) { Module.mirdaSync(); return; }
      try { localStorage.removeItem(JOURNAL); } catch (e) { /* no storage */ }
      settle();
    }
    try {
      paths.sort().forEach(function (p) { collect(p, puts, dels); });
      var tx = db.transaction([DB_STORE], 'readwrite'), store = tx.objectStore(DB_STORE);
      tx.oncomplete = function () { done(null); };
      tx.onabort = tx.onerror = function () { done(tx.error || new Error('aborted')); };
      dels.forEach(function (p) {
        store.delete(IDBKeyRange.bound(p + '/', p + '/\uffff'));
        store.delete(p);
      });
      puts.forEach(function (r) { store.put(r[1], r[0]); });
    } catch (e) {
      done(e);
    }
  };
  // A failed save: said on the page; the program's next write fails (its own message
  // applies) until a later try succeeds.
  function saveFailed(err) {
    var first = !saveError;
    saveError = err;
    var why = err && err.name === 'QuotaExceededError' ? t('quota') : String(err && (err.message || err.name) || err);
    notice(t('saveFailed', why));
    if (first) console.error('mirda: cannot save to IndexedDB', err);
    clearTimeout(retryTimer);
    retryTimer = setTimeout(Module.mirdaSync, retryDelay);
    retryDelay = Math.min(retryDelay * 2, 60000);
    settle();
  }
  // Resolves the waiters when nothing is being written: true when all is saved.
  function settle() {
    if (syncing) return;
    var ok = !saveError && !Object.keys(dirty).length;
    var w = syncWaiters;
    syncWaiters = [];
    w.forEach(function (f) { f(ok); });
  }
  // Resolves when what the program wrote is in IndexedDB (true) or its save failed (false).
  window.mirdaSynced = function () {
    return new Promise(function (resolve) {
      if (!db) { resolve(true); return; }
      if (!syncing && !again && !Object.keys(dirty).length) resolve(!saveError);
      else if (!syncing && saveError) resolve(false);
      else syncWaiters.push(resolve);
    });
  };
  function changed(path) {
    if (loading || !path || path.indexOf('/game/') !== 0) return;
    dirty[path] = true;
    Module.mirdaSync();
  }

  // IndexedDB writes are asynchronous and a page that is going away may not finish them.
  // So when it goes, what is not yet in IndexedDB is kept in localStorage (synchronous)
  // as well, and laid over the game directory on the next visit: only the files changed
  // since the last good sync, and of those not the ones that are as in the default.
  var JOURNAL = 'mirda-journal';
  function toBase64(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function fromBase64(text) {
    var s = atob(text), b = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) b[i] = s.charCodeAt(i);
    return b;
  }
  function sameAsDefault(p, data) {
    try {
      var d = FS.readFile('/default' + p.slice(5));
      if (d.length !== data.length) return false;
      for (var i = 0; i < d.length; i++) if (d[i] !== data[i]) return false;
      return true;
    } catch (e) {
      return false;
    }
  }
  function writeJournal() {
    if (!db || resetting) return;
    var paths = Object.keys(Object.assign({}, inflight, dirty));
    if (!paths.length) return;
    var entries = {}, n = 0;
    paths.forEach(function (p) {
      try {
        var st = FS.stat(p);
        if (FS.isDir(st.mode)) { entries[p] = {dir: true}; return; }
        var data = FS.readFile(p);
        if (sameAsDefault(p, data)) return;
        entries[p] = {data: toBase64(data)};
        n++;
      } catch (e) {
        entries[p] = null;  // gone
      }
    });
    try {
      localStorage.setItem(JOURNAL, JSON.stringify(entries));
    } catch (e) {
      console.error('mirda: cannot keep the last changes', e);
    }
  }
  function applyJournal() {
    var text = null;
    try { text = localStorage.getItem(JOURNAL); } catch (e) { return; }
    if (!text) return;
    var entries;
    try { entries = JSON.parse(text); } catch (e) { return; }
    if (!entries || typeof entries !== 'object') return;
    Object.keys(entries).sort().forEach(function (p) {
      if (p.indexOf('/game/') !== 0 || /\/\.\.?(\/|$)/.test(p)) return;
      var e = entries[p];
      try {
        loading = true;
        if (e === null) {
          var st = FS.stat(p);
          if (FS.isDir(st.mode)) FS.rmdir(p); else FS.unlink(p);
        } else if (e.dir) {
          FS.mkdirTree(p);
        } else if (typeof e.data === 'string') {
          FS.mkdirTree(p.slice(0, p.lastIndexOf('/')));
          FS.writeFile(p, fromBase64(e.data));
        }
        dirty[p] = true;
      } catch (err) { /* already as it should be */ } finally { loading = false; }
    });
  }

  // Every file closed after writing, renamed, removed or made under /game is synced at
  // once.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    var open = FS.open, close = FS.close, rename = FS.rename, unlink = FS.unlink, rmdir = FS.rmdir, mkdir = FS.mkdir;
    FS.open = function (path, flags) {
      // While saves fail, the program's writes under /game fail too (it says so itself).
      var f = typeof flags === 'string' ? FS.modeStringToFlags(flags) : flags;
      if (saveError && (f & 3) && typeof path === 'string' && path.indexOf('/game/') === 0)
        throw new FS.ErrnoError(ENOSPC);
      var stream = open.apply(this, arguments);
      // A print file of the manual: what the job adds to it is offered when it ends.
      if ((stream.flags & 3) && PRINT_FILE.test(stream.path || '')) {
        try { stream.mirdaPrintStart = FS.stat(stream.path).size; } catch (e) { stream.mirdaPrintStart = 0; }
      }
      return stream;
    };
    FS.close = function (stream) {
      var p = stream.path, w = (stream.flags & 3) !== 0;  // opened for writing
      var start = stream.mirdaPrintStart;
      var r = close.apply(this, arguments);
      if (w) changed(p);
      if (start !== undefined) offerPrintFile(p, start);
      return r;
    };
    FS.rename = function (from, to) { var r = rename.apply(this, arguments); changed(from); changed(to); return r; };
    FS.unlink = function (p) { var r = unlink.apply(this, arguments); changed(p); return r; };
    FS.rmdir = function (p) { var r = rmdir.apply(this, arguments); changed(p); return r; };
    FS.mkdir = function (p) { var r = mkdir.apply(this, arguments); changed(p); return r; };
  });

  // "Reset to the default machine": the saved games, the journal of the last changes.
  function resetGame() {
    if (!confirm(t('resetAsk'))) return;
    resetting = true;
    ended = true;
    try { localStorage.removeItem(JOURNAL); } catch (e) { /* no storage */ }
    if (db) { db.close(); db = null; }
    var req = indexedDB.deleteDatabase(DB_NAME);
    req.onsuccess = function () { location.reload(); };
    req.onerror = function () { notice(t('resetFailed', req.error ? req.error.name : '')); };
    // A tab of an earlier version does not let go: it has to be closed.
    req.onblocked = function () { notice(t('resetBlocked')); };
  }
  // Another tab resets the saved games: this one stops at once and saves nothing more.
  function resetElsewhere() {
    if (db) { db.close(); db = null; }
    if (resetting) return;
    resetting = true;
    ended = true;
    notice(t('resetThere'), [[t('reload'), function () { location.reload(); }]]);
    if (holding) letGo();
  }
  var resetLink = document.getElementById('reset');
  if (resetLink) resetLink.addEventListener('click', function (e) {
    e.preventDefault();
    resetGame();
  });

  // ---- the close request when the page goes -----------------------------------------
  var leaving = false;
  window.addEventListener('pagehide', function () {
    if (!started || ended || resetting || !holding) return;
    leaving = true;
    writeJournal();
    post(EV_CLOSE);
  });
  document.addEventListener('visibilitychange', function () {
    // A hidden page may be ended without another word: what is pending goes to
    // localStorage too (dropped again once IndexedDB has it).
    if (document.visibilityState === 'hidden') { Module.mirdaSync(); writeJournal(); }
  });
  window.addEventListener('pageshow', function (e) { if (e.persisted) location.reload(); });

  // ---- the sounds: a package of their own, loaded after the first frame ---------------
  // The package (sounds.js and sounds.data, made by the runtime's packer) lays the sound
  // folders into /default. What the game directory lacks of them is copied there, and
  // the program's machines that found no sounds look again. A test waits for them before
  // its program starts, as the headless run has them from the start.
  var soundsLoaded = null;
  function loadSounds() {
    if (soundsLoaded) return soundsLoaded;
    soundsLoaded = new Promise(function (resolve) {
      var files = [], create = Module.FS_createDataFile, remove = Module.removeRunDependency;
      Module.FS_createDataFile = function (parent, name) {
        var r = create.apply(this, arguments);
        files.push(name || parent);
        return r;
      };
      Module.removeRunDependency = function (id) {
        var r = remove.apply(this, arguments);
        if (id === 'datafile_sounds.data') { Module.FS_createDataFile = create; Module.removeRunDependency = remove; arrived(files); resolve(true); }
        return r;
      };
      var el = document.createElement('script');
      el.src = 'sounds.js';
      el.onerror = function () { console.error('mirda: no sounds (sounds.js)'); resolve(false); };
      document.head.appendChild(el);
    });
    return soundsLoaded;
  }
  function arrived(files) {
    if (!window.mirdaMounted) return;  // the seed copies them along
    files.forEach(function (f) {
      if (typeof f !== 'string' || f.indexOf('/default/') !== 0) return;
      var to = '/game/' + f.slice(9);
      try { FS.stat(to); return; } catch (e) { /* missing: copied */ }
      try {
        FS.mkdirTree(to.slice(0, to.lastIndexOf('/')));
        FS.writeFile(to, FS.readFile(f));
      } catch (e) {
        console.error('mirda: cannot copy the sound ' + f + ': ' + e.message);
      }
    });
    if (Module._web_sounds_arrived) Module._web_sounds_arrived();
  }

  // ---- the installed page: the site's files kept for use without a network ---------
  // Registered after the first frame, so that the worker's copy of the files does not
  // compete with the page's own loading.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function (err) {
      console.error('mirda: no offline copy of the site: ' + err.message);
    });
  }

  // ---- test mode --------------------------------------------------------------------
  var scriptError = '';
  Module.mirdaScriptName = function () { return scriptName; };
  // The script's text from the site (same origin only) into the program's memory.
  Module.mirdaFetchScript = async function (lenPtr) {
    try {
      var url = new URL(scriptName, location.href);
      if (url.origin !== location.origin) throw new Error('not on this site');
      var r = await fetch(url.href, {cache: 'no-store'});
      if (!r.ok) throw new Error('HTTP ' + r.status);
      var bytes = new Uint8Array(await r.arrayBuffer());
      var p = _malloc(bytes.length + 1);
      HEAPU8.set(bytes, p);
      HEAP32[lenPtr >> 2] = bytes.length;
      return p;
    } catch (err) {
      scriptError = scriptName + ': ' + err.message;
      console.error('mirda: script ' + scriptError);
      return 0;
    }
  };
  Module.mirdaSetDone = function () { window.mirdaDone = true; };
  Module.mirdaEnded = function (code) {
    ended = true;
    if (leaving) writeJournal();
    // The game is over in this tab: another may have it once everything is saved.
    if (holding) window.mirdaSynced().then(function () {
      letGo();
      if (handingOver) notice(t('continuesThere'));
    });
    window.mirdaExitStatus = code;
    window.mirdaEnded = true;
    if (!testMode) status(t('ended'));
    else status(code ? t('testFailed', scriptError || lastError || code) : t('testDone'));
  };
  window.mirdaTicks = function () { return Module._web_ticks(); };

  // The program's last message on standard error (a test that stops says why).
  var lastError = '';
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) {
    console.error(text);
    lastError = String(text).replace(/^mirda: /, '');
  };
  // The runtime ends the program's exit() with an exception nobody is there to catch.
  function exitStatus(e, reason) {
    if (reason && reason.name === 'ExitStatus') e.preventDefault();
  }
  window.addEventListener('error', function (e) { exitStatus(e, e.error); });
  window.addEventListener('unhandledrejection', function (e) { exitStatus(e, e.reason); });
  Module.onRuntimeInitialized = function () { started = true; window.mirdaReady = true; };
  layout();
  canvas.focus();
})();
