// qvn.js: the page side of the web player, which plays qvn animations on pages that embed
// them the old way.
//
// It finds every <embed type="video/qvn">, <embed src="....qvn">, <object type="video/qvn"
// data="..."> and <object> with a "src" or "movie" <param> on the page, now and whenever
// such an element is added later, and puts a player of the element's width and height in
// its place. A page names it as a module, or names the classic script qvn-loader.js,
// which also offers the plug-in to the page's detection scripts and then starts this one.
//
// Each player runs the plug-in in an engine of its own (qvn-engine.js, a WebAssembly
// instance in a dedicated Worker where the page can have one): the engine streams the file
// into the plug-in as it downloads, so playback starts before the file has arrived, and
// fetches the sound and font files when the plug-in opens them. This side keeps what
// belongs to the page: the player's element and canvas, input, the plug-in's message
// boxes as dialogs in the page, the cursor, and sound through WebAudio. A fatal stop ends
// only that player, saying so below it.
//
// Sounds: sound n of an animation is the file n.WAV under the sounds' address, which is
// the element's data-qvn-sounds attribute, else the page's setting (configure({sounds})
// or <meta name="qvn-sounds" content="...">), else the folder NAME_WAV/ beside the file
// NAME.qvn. Browsers let a page make sound only once the user has touched it: the first
// click or key on the page turns sound on for every player.
//
// Boxes of the sound layer (a sound file that is missing or cannot be read): shown as the
// plug-in showed them ("faithful", the default), or written to the console and answered
// at once ("quiet"), by the element's data-qvn-boxes attribute, else the page's setting
// (configure({boxes}), which the loader's options reach too, or <meta name="qvn-boxes"
// content="quiet">).
//
// People who cannot see the picture: each player is an image named after the embedding
// (its aria-label, alt or title, else "Animation" and its size), followed by a polite
// live region with the words of the text casts now on screen. It takes the focus; Enter
// and Space do what a click does, Escape stops. With prefers-reduced-motion: reduce a
// player starts paused on its first frame, and says so, until a click or Enter.

// Enter and Space act as a click on the player (isActivationKey) and do not reach the plug-in.
const VK = {
    Backspace: 0x08, Tab: 0x09, Shift: 0x10, Control: 0x11, Escape: 0x1b,
    ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, Delete: 0x2e,
};

const settings = {
    sounds: null,
    boxes: null,
    worker: true,
    playerUrl: new URL("./qvn-player.mjs", import.meta.url),
    engineUrl: new URL("./qvn-engine.js", import.meta.url),
    fontsUrl: new URL("./fonts/", import.meta.url),
    options: {},
};

// Page-wide settings. Known keys: sounds (base address of the sound files), boxes
// ("faithful" or "quiet", for the boxes of the sound layer), base (the folder of the
// player's files; playerUrl, engineUrl and fontsUrl name single ones) and worker (false
// runs every engine on the page). Every option, these and any other, is also handed to
// each player made from then on as its `options`.
export function configure(options = {}) {
    const at = (value) => new URL(value, document.baseURI);
    if (options.base !== undefined) {
        const base = at(options.base);
        settings.playerUrl = new URL("qvn-player.mjs", base);
        settings.engineUrl = new URL("qvn-engine.js", base);
        settings.fontsUrl = new URL("fonts/", base);
    }
    if (options.sounds !== undefined) settings.sounds = options.sounds;
    if (options.boxes !== undefined) settings.boxes = options.boxes;
    if (options.worker !== undefined) settings.worker = options.worker;
    if (options.playerUrl !== undefined) settings.playerUrl = at(options.playerUrl);
    if (options.engineUrl !== undefined) settings.engineUrl = at(options.engineUrl);
    if (options.fontsUrl !== undefined) settings.fontsUrl = at(options.fontsUrl);
    settings.options = { ...settings.options, ...options };
}

// ---------------------------------------------------------------------------------------
// Finding the animations of a page.

function isQvnUrl(value) {
    if (!value) return false;
    try {
        return new URL(value, document.baseURI).pathname.toLowerCase().endsWith(".qvn");
    } catch {
        return false;
    }
}

function isQvnType(value) {
    return (value || "").trim().toLowerCase() === "video/qvn";
}

function paramOf(object, names) {
    for (const param of object.querySelectorAll(":scope > param")) {
        if (names.includes((param.getAttribute("name") || "").toLowerCase())) {
            return param.getAttribute("value");
        }
    }
    return null;
}

// The animation's address if the element embeds one, else null.
function animationOf(element) {
    const tag = element.localName;
    if (tag === "embed") {
        const src = element.getAttribute("src");
        if (src && (isQvnType(element.getAttribute("type")) || isQvnUrl(src))) return src;
        return null;
    }
    if (tag === "object") {
        const data = element.getAttribute("data");
        const param = paramOf(element, ["src", "movie"]);
        const typed = isQvnType(element.getAttribute("type"));
        if (data && (typed || isQvnUrl(data))) return data;
        if (param && (typed || isQvnUrl(param))) return param;
    }
    if (tag === "iframe") {
        // Replay systems rewrite <embed src="movie.qvn"> into a frame of the file.
        const src = element.getAttribute("src");
        if (src && isQvnUrl(src)) return src;
    }
    return null;
}

function candidatesIn(root) {
    const found = [];
    const consider = (element) => {
        if (element.closest && element.parentElement?.closest("object") &&
            animationOf(element.parentElement.closest("object"))) {
            return; // the outer object plays it
        }
        if (animationOf(element)) found.push(element);
    };
    if (root.nodeType === Node.ELEMENT_NODE && ["embed", "object", "iframe"].includes(root.localName)) {
        consider(root);
    }
    if (root.querySelectorAll) root.querySelectorAll("embed, object, iframe").forEach(consider);
    return found;
}

function dimension(element, name, measured, fallback) {
    const attribute = element.getAttribute(name);
    if (attribute && /^\s*\d+\s*(px)?\s*$/i.test(attribute)) return parseInt(attribute, 10);
    return measured > 0 ? Math.round(measured) : fallback;
}

function defaultSounds(animationUrl) {
    const url = new URL(animationUrl);
    const file = url.pathname.split("/").pop() || "";
    const name = file.replace(/\.qvn$/i, "");
    return new URL(`${name}_WAV/`, url);
}

function soundsFor(element, animationUrl) {
    const own = element.getAttribute("data-qvn-sounds");
    const meta = document.querySelector('meta[name="qvn-sounds"]')?.getAttribute("content");
    const chosen = own ?? settings.sounds ?? meta;
    const url = chosen ? new URL(chosen, document.baseURI) : defaultSounds(animationUrl);
    if (!url.pathname.endsWith("/")) url.pathname += "/";
    return url;
}

// "quiet" or "faithful": the element's choice, else the page's; anything else is faithful.
function boxesFor(element) {
    const own = element.getAttribute("data-qvn-boxes");
    const meta = document.querySelector('meta[name="qvn-boxes"]')?.getAttribute("content");
    const chosen = (own ?? settings.boxes ?? meta ?? "").trim().toLowerCase();
    return chosen === "quiet" ? "quiet" : "faithful";
}

// ---------------------------------------------------------------------------------------
// Sound, shared by the players of the page.

const sound = {
    context: null,
    voices: new Set(),
    listening: false,
    heard: 0,

    ensureContext() {
        if (!this.context) {
            const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
            if (!Context) return null;
            try {
                this.context = new Context();
            } catch {
                return null;
            }
        }
        return this.context;
    },

    // The first gesture anywhere on the page lets the page make sound.
    listenForGesture() {
        if (this.listening) return;
        this.listening = true;
        const unlock = () => {
            const context = this.ensureContext();
            if (!context) return;
            context.resume().then(() => {
                for (const voice of this.voices) this.begin(voice);
                for (const type of ["pointerdown", "keydown", "touchend"]) {
                    document.removeEventListener(type, unlock, true);
                }
            }, () => {});
        };
        for (const type of ["pointerdown", "keydown", "touchend"]) {
            document.addEventListener(type, unlock, true);
        }
    },

    // Starts a voice's buffer where it would be by now; a voice that began before sound
    // was allowed is heard from there on.
    begin(voice) {
        const context = this.context;
        if (!context || context.state !== "running" || voice.source || !voice.buffer) return;
        const elapsed = (performance.now() - voice.startedAt) / 1000;
        if (elapsed >= voice.buffer.duration) {
            this.voices.delete(voice);
            return;
        }
        const source = context.createBufferSource();
        source.buffer = voice.buffer;
        source.connect(context.destination);
        source.onended = () => this.voices.delete(voice);
        source.start(0, Math.max(0, elapsed));
        voice.source = source;
        this.heard += 1;
    },

    play(samples, channels, rate) {
        this.listenForGesture();
        const voice = { startedAt: performance.now(), buffer: null, source: null };
        const context = this.ensureContext();
        const frames = Math.floor(samples.length / channels);
        if (context && frames > 0) {
            try {
                const buffer = context.createBuffer(channels, frames, rate);
                for (let c = 0; c < channels; ++c) {
                    const out = buffer.getChannelData(c);
                    for (let i = 0; i < frames; ++i) out[i] = samples[i * channels + c] / 32768;
                }
                voice.buffer = buffer;
            } catch {
                voice.buffer = null; // a rate the browser cannot play: the voice is silent
            }
        }
        this.voices.add(voice);
        this.begin(voice);
        return voice;
    },

    silence(voice) {
        if (!voice) return;
        this.voices.delete(voice);
        if (voice.source) {
            try {
                voice.source.stop();
            } catch {
                // already ended
            }
        }
    },
};

const STYLE = `
.qvn-player { display: inline-block; position: relative; overflow: hidden; vertical-align: bottom;
  background: #000; }
.qvn-player canvas { display: block; image-rendering: pixelated; outline: none; }
.qvn-player:focus { outline: none; }
.qvn-player:focus-visible { outline: 3px solid #1a5fb4; outline-offset: 2px; }
.qvn-words { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; border: 0;
  overflow: hidden; clip: rect(0 0 0 0); clip-path: inset(50%); white-space: pre-wrap; }
.qvn-dialog { position: absolute; left: 50%; top: 50%; transform: translate(-50%, -50%);
  min-width: 60%; max-width: 92%; background: #c0c0c0; color: #000; border: 2px solid #000;
  font: 12px/1.3 sans-serif; box-shadow: 2px 2px 0 #404040; z-index: 1; }
.qvn-dialog .qvn-caption { background: #000080; color: #fff; font-weight: bold; padding: 2px 6px; }
.qvn-dialog .qvn-text { padding: 10px 12px; white-space: pre-wrap; word-break: break-word; }
.qvn-dialog .qvn-buttons { text-align: center; padding: 0 0 8px; }
.qvn-dialog button { min-width: 6em; font: inherit; }
.qvn-stopped { position: absolute; left: 0; right: 0; bottom: 0; background: rgba(128, 0, 0, 0.85);
  color: #fff; font: bold 12px/1.4 sans-serif; padding: 3px 6px; text-align: center; }
`;

function addStyle() {
    if (document.getElementById("qvn-player-style")) return;
    const style = document.createElement("style");
    style.id = "qvn-player-style";
    style.textContent = STYLE;
    document.head.append(style);
}

// ---------------------------------------------------------------------------------------
// The engine: in a dedicated Worker with the canvas handed over as an OffscreenCanvas where
// the page can have that, else on the page's own thread. Either way the player talks to it
// only by messages.

// The address at which the page's own requests reach a file. Replay systems that rewrite
// a page's addresses in the page (wombat, in wabac.js and pywb) turn an archived address
// into one of the replay; the engine's requests, made off the page, are given that one.
function pageAddress(url) {
    const rewriter = globalThis._wb_wombat;
    if (!rewriter || typeof rewriter.rewrite_url !== "function") return url.href;
    try {
        return new URL(rewriter.rewrite_url(url.href), location.href).href;
    } catch {
        return url.href;
    }
}

function canUseWorker(canvas) {
    return settings.worker !== false && typeof Worker === "function" &&
        typeof canvas.transferControlToOffscreen === "function";
}

// A worker must come from the page's origin; the engine of a player served from elsewhere
// (an extension, a shared host) is imported by a small worker of the page's own.
function makeWorker(engineUrl) {
    if (new URL(engineUrl).origin === location.origin) return new Worker(engineUrl, { type: "module" });
    const source = new Blob([`import ${JSON.stringify(engineUrl)};`], { type: "text/javascript" });
    const address = URL.createObjectURL(source);
    try {
        return new Worker(address, { type: "module" });
    } finally {
        setTimeout(() => URL.revokeObjectURL(address), 60000);
    }
}

let pageEngine = null; // the engine module, when engines run on the page

async function connectOnPage(canvas) {
    pageEngine ??= import(settings.engineUrl.href);
    const { Engine } = await pageEngine;
    const channel = new MessageChannel();
    const engine = new Engine(channel.port2, canvas);
    return { port: channel.port1, close: () => engine.close() };
}

function cursorStyle(cursor) {
    if (!cursor) return "none";
    const { width, height, hotX, hotY, argb } = cursor;
    const drawing = document.createElement("canvas");
    drawing.width = width;
    drawing.height = height;
    const image = drawing.getContext("2d").createImageData(width, height);
    for (let i = 0; i < argb.length; ++i) {
        const pixel = argb[i];
        image.data[i * 4] = (pixel >>> 16) & 0xff;
        image.data[i * 4 + 1] = (pixel >>> 8) & 0xff;
        image.data[i * 4 + 2] = pixel & 0xff;
        image.data[i * 4 + 3] = (pixel >>> 24) & 0xff;
    }
    drawing.getContext("2d").putImageData(image, 0, 0);
    return `url(${drawing.toDataURL()}) ${hotX} ${hotY}, auto`;
}

// The page side of one player: its element, canvas, input, dialogs and sound.
export class QvnPlayer {
    // embedding: { animationUrl, width, height, soundsUrl, virtualClock, boxes ("faithful"
    // or "quiet"), startPaused }; options: what the page or the loader passed for every
    // player.
    constructor(element, embedding, options = {}) {
        Object.assign(this, embedding);
        this.options = options;
        this.stopped = false;
        this.stopReason = null;
        this.dialogs = [];
        this.voices = new Map();
        this.quietBoxes = []; // { caption, text } of the sound boxes answered at once
        this.replies = new Map();
        this.serial = 0;
        this.inWorker = false;
        this.stats = { openedAt: 0, firstChunkAt: 0, firstFrameAt: 0, bytesArrived: 0, complete: false, files: [] };

        addStyle();
        this.box = document.createElement("span");
        this.box.className = "qvn-player";
        this.box.style.width = `${this.width}px`;
        this.box.style.height = `${this.height}px`;
        this.box.qvnPlayer = this;
        for (const name of ["id", "name", "title"]) {
            const value = element.getAttribute(name);
            if (value) this.box.setAttribute(name, value);
        }
        if (element.getAttribute("class")) this.box.className += ` ${element.getAttribute("class")}`;
        this.canvas = this.makeCanvas();
        this.box.append(this.canvas);
        this.makeAccessible(element);
        element.replaceWith(this.box);
        this.box.after(this.words);
        this.listen();
        this.ready = this.start();
    }

    makeCanvas() {
        const canvas = document.createElement("canvas");
        canvas.width = this.width;
        canvas.height = this.height;
        return canvas;
    }

    // ----- the engine

    async start() {
        const open = {
            type: "open", animation: this.animationUrl.href, sounds: this.soundsUrl.href,
            fonts: settings.fontsUrl.href, player: settings.playerUrl.href,
            width: this.width, height: this.height, virtualClock: this.virtualClock,
            boxes: this.boxes, startPaused: this.startPaused,
        };
        if (canUseWorker(this.canvas)) {
            try {
                await this.startWorker({
                    ...open, animation: pageAddress(this.animationUrl), sounds: pageAddress(this.soundsUrl),
                });
                return;
            } catch (error) {
                // No worker after all: a fresh canvas for the page's own engine.
                console.debug("qvn: the player runs on the page", error);
                this.inWorker = false;
                this.port = null;
                const canvas = this.makeCanvas();
                this.canvas.replaceWith(canvas);
                this.canvas = canvas;
                this.listenToCanvas();
            }
        }
        try {
            const { port, close } = await connectOnPage(this.canvas);
            this.connect(port, close);
            this.send(open);
        } catch (error) {
            this.stop(`The player could not be loaded: ${error}`);
        }
    }

    // Resolves once the engine's worker has started and taken the canvas; fails when the
    // worker cannot be made or its engine does not start.
    startWorker(open) {
        return new Promise((resolve, reject) => {
            const worker = makeWorker(settings.engineUrl.href);
            worker.addEventListener("error", (event) => {
                event.preventDefault();
                worker.terminate();
                if (this.inWorker) {
                    this.stop(`The player stopped: ${event.message || "its engine failed"}`);
                } else {
                    reject(new Error(event.message || "the engine's worker did not start"));
                }
            });
            worker.onmessage = (event) => {
                if (event.data.type !== "ready") return;
                // A player taken off the page meanwhile needs no engine.
                if (this.stopped) {
                    worker.terminate();
                    resolve();
                    return;
                }
                const offscreen = this.canvas.transferControlToOffscreen();
                this.inWorker = true;
                this.connect(worker, () => worker.terminate());
                this.send({ ...open, canvas: offscreen }, [offscreen]);
                resolve();
            };
        });
    }

    connect(port, close) {
        this.port = port;
        this.closeEngine = close;
        port.onmessage = (event) => this.receive(event.data);
    }

    send(message, transfer = []) {
        if (!this.stopped) this.port?.postMessage(message, transfer);
    }

    // A question to the engine, answered by a reply with the same number.
    ask(message) {
        const id = ++this.serial;
        return new Promise((resolve) => {
            this.replies.set(id, resolve);
            this.send({ ...message, id });
        });
    }

    receive(message) {
        switch (message.type) {
        case "stats":
            for (const [key, value] of Object.entries(message.stats)) {
                // Times from the engine are since the epoch; the page's are since its start.
                this.stats[key] = key.endsWith("At") && value ? value - performance.timeOrigin : value;
            }
            break;
        case "box": this.showDialog(message.caption, message.text, message.kind); break;
        case "cursor": this.canvas.style.cursor = cursorStyle(message.cursor); break;
        case "play":
            this.voices.set(message.voice, sound.play(message.samples, message.channels, message.rate));
            break;
        case "silence":
            sound.silence(this.voices.get(message.voice));
            this.voices.delete(message.voice);
            break;
        case "reply": {
            const resolve = this.replies.get(message.id);
            this.replies.delete(message.id);
            resolve?.(message.value);
            break;
        }
        case "quietBox": this.logQuietBox(message.caption, message.text); break;
        case "screen": this.showScreenState(message.text, message.paused); break;
        case "note": this.note(message.text); break;
        case "stopped": this.stop(message.reason); break;
        default: break;
        }
    }

    // A player taken off the page ends: its download and sounds stop with it.
    close() {
        if (this.port && !this.stopped) this.port.postMessage({ type: "close" });
        this.stopped = true;
        this.closeEngine?.();
        this.closeEngine = null;
        if (!this.box.isConnected) this.words.remove();
        for (const voice of this.voices.values()) sound.silence(voice);
        this.voices.clear();
        for (const resolve of this.replies.values()) resolve(null);
        this.replies.clear();
    }

    // Virtual clock: moves the animation that many milliseconds on and shows the result;
    // resolves to the session's time.
    runFor(milliseconds) {
        if (!this.virtualClock) throw new Error("runFor needs a player on the virtual clock");
        return this.ask({ type: "run", milliseconds });
    }

    // The pixels on the player's canvas: { width, height, data } (RGBA).
    pixels() {
        return this.ask({ type: "pixels" });
    }

    // A box of the sound layer, answered at once: the console has it, once.
    logQuietBox(caption, text) {
        this.quietBoxes.push({ caption, text });
        console.info(`qvn: ${this.animationUrl.href}: ${caption}: ${text.replace(/\n/g, " ")}`);
    }

    // ----- message boxes, and the end of a player

    showDialog(caption, text) {
        const dialog = document.createElement("div");
        dialog.className = "qvn-dialog";
        dialog.setAttribute("role", "alertdialog");
        const title = document.createElement("div");
        title.className = "qvn-caption";
        title.textContent = caption;
        const body = document.createElement("div");
        body.className = "qvn-text";
        body.textContent = text;
        const buttons = document.createElement("div");
        buttons.className = "qvn-buttons";
        const ok = document.createElement("button");
        ok.type = "button";
        ok.textContent = "OK";
        ok.addEventListener("click", () => this.closeDialog(dialog));
        // Enter and Escape answer a box that has only OK, as on Windows.
        dialog.addEventListener("keydown", (event) => {
            if (event.key === "Enter" || event.key === "Escape") {
                event.preventDefault();
                event.stopPropagation();
                this.closeDialog(dialog);
            }
        });
        buttons.append(ok);
        dialog.append(title, body, buttons);
        this.dialogs.push(dialog);
        if (this.dialogs.length === 1) this.openDialog(dialog);
    }

    openDialog(dialog) {
        this.exposeOverlays(true);
        this.box.append(dialog);
        dialog.querySelector("button").focus({ preventScroll: true });
    }

    closeDialog(dialog) {
        const index = this.dialogs.indexOf(dialog);
        if (index < 0) return;
        this.dialogs.splice(index, 1);
        dialog.remove();
        this.send({ type: "answer" });
        if (this.dialogs.length) {
            this.openDialog(this.dialogs[0]);
            return;
        }
        if (this.stopped) return;
        this.exposeOverlays(false);
        this.box.focus({ preventScroll: true });
    }

    // The player stops for good: its last frame stays, with the reason below it.
    stop(reason) {
        if (this.stopped) return;
        this.close();
        this.stopReason = reason;
        this.note(`${reason}. This animation has stopped.`);
    }

    note(text) {
        const note = document.createElement("div");
        note.className = "qvn-stopped";
        note.setAttribute("role", "status");
        note.textContent = text;
        this.noted = true;
        this.exposeOverlays(true);
        this.box.append(note);
    }

    // ----- for people who do not see the picture or do not use a mouse

    // The player is an image with a name; the words on screen follow it in a polite live
    // region of their own, as an image's content is not read.
    makeAccessible(element) {
        this.name = accessibleName(element, this.width, this.height);
        this.screen = { text: "", paused: false };
        this.box.setAttribute("role", "img");
        this.box.tabIndex = 0;
        this.words = document.createElement("span");
        this.words.className = "qvn-words";
        this.words.id = `qvn-words-${++wordsCount}`;
        this.words.setAttribute("role", "status");
        this.words.setAttribute("aria-live", "polite");
        this.box.setAttribute("aria-describedby", this.words.id);
        this.updateLabel();
    }

    updateLabel() {
        const paused = this.screen.paused ? ", paused: press Enter or click to play" : "";
        this.box.setAttribute("aria-label", `${this.name}${paused}`);
    }

    // The engine tells each change of the words in the window and of the pause; only a
    // change of the words is announced.
    showScreenState(text, paused) {
        if (text !== this.screen.text) this.words.textContent = text;
        const pausedChanged = paused !== this.screen.paused;
        this.screen = { text, paused };
        if (pausedChanged) this.updateLabel();
    }

    // An image's content is not read: while a box or a note is over the picture the
    // player is a group, so that they are.
    exposeOverlays(shown) {
        this.box.setAttribute("role", shown || this.noted ? "group" : "img");
    }

    // What a click does: pause, carry on, or release a hold.
    activate() {
        const x = Math.floor(this.canvas.width / 2);
        const y = Math.floor(this.canvas.height / 2);
        this.send({ type: "pointer", kind: 1, x, y, button: 0 });
        this.send({ type: "pointer", kind: 2, x, y, button: 0 });
    }

    // ----- input

    // Keys come to the player's element, which takes the focus; keys typed into one of
    // its dialogs are the dialog's.
    listen() {
        const key = (down) => (event) => {
            if (event.target === this.box && this.keyEvent(event, down)) event.preventDefault();
        };
        this.box.addEventListener("keydown", key(true));
        this.box.addEventListener("keyup", key(false));
        this.listenToCanvas();
    }

    // The mouse on the canvas; again for a canvas that replaces the first.
    listenToCanvas() {
        const position = (event) => {
            const area = this.canvas.getBoundingClientRect();
            const x = Math.floor((event.clientX - area.left) * this.width / (area.width || 1));
            const y = Math.floor((event.clientY - area.top) * this.height / (area.height || 1));
            return [Math.max(0, Math.min(this.width - 1, x)), Math.max(0, Math.min(this.height - 1, y))];
        };
        const blocked = () => this.stopped || this.dialogs.length > 0;
        const canvas = this.canvas;
        canvas.addEventListener("pointermove", (event) => {
            if (blocked()) return;
            const [x, y] = position(event);
            this.send({ type: "pointer", kind: 0, x, y, button: 0 });
        });
        const button = (kind) => (event) => {
            if (event.button !== 0 && event.button !== 2) return;
            if (kind === 1) {
                this.box.focus({ preventScroll: true });
                // The release reaches the player even off the canvas, as the mouse's
                // capture by a window did.
                canvas.setPointerCapture?.(event.pointerId);
            }
            if (blocked()) return;
            const [x, y] = position(event);
            this.send({ type: "pointer", kind, x, y, button: event.button === 2 ? 1 : 0 });
            event.preventDefault();
        };
        canvas.addEventListener("pointerdown", button(1));
        canvas.addEventListener("pointerup", button(2));
        canvas.addEventListener("contextmenu", (event) => event.preventDefault());
        canvas.addEventListener("pointerenter", () => { hovered = this; });
        canvas.addEventListener("pointerleave", () => { if (hovered === this) hovered = null; });
    }

    keyEvent(event, down) {
        if (this.stopped || this.dialogs.length > 0) return false;
        if (isActivationKey(event)) {
            if (down && !event.repeat) this.activate();
            return true;
        }
        let code = VK[event.key];
        if (code === undefined && event.key.length === 1) {
            const upper = event.key.toUpperCase();
            if ((upper >= "A" && upper <= "Z") || (upper >= "0" && upper <= "9")) code = upper.charCodeAt(0);
        }
        if (code === undefined) return false;
        this.send({ type: "key", code, down });
        return true;
    }
}

// ---------------------------------------------------------------------------------------
// People who do not see the picture or do not use a mouse: the player's name and words,
// its keys, and less motion for those who ask for it.

function prefersReducedMotion() {
    return Boolean(globalThis.matchMedia?.("(prefers-reduced-motion: reduce)").matches);
}

// The embedding's own name for what it shows, else what it is.
function accessibleName(element, width, height) {
    for (const name of ["aria-label", "alt", "title"]) {
        const value = element.getAttribute(name)?.trim();
        if (value) return value;
    }
    return `Animation, ${width} by ${height} pixels`;
}

function isActivationKey(event) {
    return event.key === "Enter" || event.key === " ";
}

// Numbers the players' live regions, which their images name as their descriptions.
let wordsCount = 0;

// Keys typed while nothing on the page has the focus go to the player under the mouse.
let hovered = null;
function routeUnfocusedKeys() {
    const route = (down) => (event) => {
        const target = event.target;
        if (!hovered || (target && target !== document.body && target !== document.documentElement)) return;
        if (hovered.keyEvent(event, down)) event.preventDefault();
    };
    document.addEventListener("keydown", route(true));
    document.addEventListener("keyup", route(false));
}

// ---------------------------------------------------------------------------------------
// Replacing the elements.

const players = new WeakMap();

function replace(element) {
    if (players.has(element) || !element.isConnected) return null;
    const source = animationOf(element);
    if (!source) return null;
    const url = new URL(source, document.baseURI);
    const measured = element.getBoundingClientRect();
    const width = dimension(element, "width", measured.width, 320);
    const height = dimension(element, "height", measured.height, 240);
    const virtualClock = (element.getAttribute("data-qvn-clock") || "").toLowerCase() === "virtual";
    // A frame made from an <embed> is left unclosed by the rewriting, so the rest of the
    // archived page has become the frame's text: it goes back on the page after the player.
    const swallowed = element.localName === "iframe" ? element.textContent : "";
    const player = new QvnPlayer(element, {
        animationUrl: url, width, height, soundsUrl: soundsFor(element, url), virtualClock,
        boxes: boxesFor(element), startPaused: !virtualClock && prefersReducedMotion(),
    }, { ...settings.options });
    players.set(element, player);
    if (swallowed.trim()) {
        const rest = document.createElement("template");
        rest.innerHTML = swallowed;
        player.words.after(rest.content); // after the player and its words
    }
    return player;
}

let started = false;

// Players whose element has left the page end.
function closeRemoved(node) {
    const boxes = node.classList?.contains("qvn-player") ? [node] : [...(node.querySelectorAll?.(".qvn-player") ?? [])];
    for (const box of boxes) {
        if (!box.isConnected && box.qvnPlayer && !box.qvnPlayer.stopped) box.qvnPlayer.close();
    }
}

// Replaces the animations under root now, and every one added to the page later; options
// are passed to configure first.
export function start(root = document, options = undefined) {
    if (options) configure(options);
    for (const element of candidatesIn(root)) replace(element);
    if (started) return;
    started = true;
    routeUnfocusedKeys();
    sound.listenForGesture();
    new MutationObserver((changes) => {
        for (const change of changes) {
            if (change.type === "attributes") {
                const target = change.target.localName === "param" ? change.target.parentElement : change.target;
                if (target) for (const element of candidatesIn(target)) replace(element);
                continue;
            }
            for (const node of change.addedNodes) {
                if (node.nodeType === Node.ELEMENT_NODE) {
                    for (const element of candidatesIn(node)) replace(element);
                }
            }
            // A player moved elsewhere on the page is connected again by now.
            for (const node of change.removedNodes) queueMicrotask(() => closeRemoved(node));
        }
    }).observe(document.documentElement, {
        childList: true, subtree: true, attributes: true, attributeFilter: ["src", "data", "type", "value"],
    });
}

// Whether the page may make sound yet ("running" once the user has touched the page), and
// how many sounds have been made audible so far.
export function soundState() {
    return { state: sound.context ? sound.context.state : "none", heard: sound.heard };
}

// The players on the page, in document order.
export function playersOf(root = document) {
    return [...root.querySelectorAll(".qvn-player")].map((box) => box.qvnPlayer).filter(Boolean);
}

// Named by the loader, this side waits for the loader to start it with its options.
if (typeof document !== "undefined" && !globalThis.qvnLoader) {
    if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", () => start(), { once: true });
    } else {
        start();
    }
}
