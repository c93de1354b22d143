// qvn.js: plays qvn animations on pages that embed them the old way.
//
// Importing this module finds every <embed type="video/qvn">, <embed src="....qvn">,
// <object type="video/qvn" data="..."> and <object> with a "src" or "movie" <param> on
// the page, now and whenever such an element is added later, and puts a player of the
// element's width and height in its place. Each player runs the plug-in in a WebAssembly
// instance of its own: it streams the file into the plug-in as it downloads, so playback
// starts before the file has arrived; it shows the plug-in's message boxes as dialogs in
// the page; and a fatal stop ends only that player, saying so in its box.
//
// Sounds: sound n of an animation is the file n.WAV under the sounds' address, which is
// the element's data-qvn-sounds attribute, else the page's setting (configure({sounds})
// or <meta name="qvn-sounds" content="...">), else the folder NAME_WAV/ beside the file
// NAME.qvn. Browsers let a page make sound only once the user has touched it: the first
// click or key on the page turns sound on for every player.
//
// Files the player needs besides the stream (sounds, and fonts when a text asks for one)
// are fetched when the plug-in opens them, once each, while the plug-in waits, as it
// waited for the disk.

const VK = {
    Backspace: 0x08, Tab: 0x09, Enter: 0x0d, Shift: 0x10, Control: 0x11, Escape: 0x1b, " ": 0x20,
    ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, Delete: 0x2e,
};
const NPRES_DONE = 0;
const NPRES_NETWORK_ERR = 1;
const PUMP_INTERVAL_MS = 4;

const settings = {
    sounds: null,
    playerUrl: new URL("./qvn-player.mjs", import.meta.url),
    fontsUrl: new URL("./fonts/", import.meta.url),
};

// Page-wide settings: { sounds: base address of the sound files }.
export function configure(options = {}) {
    if (options.sounds !== undefined) settings.sounds = options.sounds;
    if (options.playerUrl !== undefined) settings.playerUrl = new URL(options.playerUrl, document.baseURI);
    if (options.fontsUrl !== undefined) settings.fontsUrl = new URL(options.fontsUrl, document.baseURI);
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
    if (root.nodeType === Node.ELEMENT_NODE && (root.localName === "embed" || root.localName === "object")) {
        consider(root);
    }
    if (root.querySelectorAll) root.querySelectorAll("embed, object").forEach(consider);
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

// ---------------------------------------------------------------------------------------
// Files fetched when the plug-in opens them.

const fetchedFiles = new Map(); // address -> bytes, or null when missing

function fetchNow(url) {
    const key = url.href;
    if (fetchedFiles.has(key)) return fetchedFiles.get(key);
    let bytes = null;
    try {
        const request = new XMLHttpRequest();
        request.open("GET", key, false);
        // A synchronous request cannot ask for an ArrayBuffer on a page; this character
        // set hands the bytes over one to a character.
        request.overrideMimeType("text/plain; charset=x-user-defined");
        request.send(null);
        if (request.status === 200 || (request.status === 0 && request.responseText)) {
            const text = request.responseText;
            bytes = new Uint8Array(text.length);
            for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
        }
    } catch {
        bytes = null;
    }
    fetchedFiles.set(key, bytes);
    return bytes;
}

// A folder of the module's file system whose files are fetched from an address the first
// time a name is looked up in it.
function mountRemoteFolder(FS, path, baseUrl) {
    FS.mkdirTree(path);
    const folder = FS.lookupPath(path).node;
    const ownLookup = folder.node_ops.lookup;
    let creating = false;
    folder.node_ops = Object.assign({}, folder.node_ops, {
        lookup(parent, name) {
            try {
                return ownLookup(parent, name);
            } catch (missing) {
                if (creating || name.includes("/")) throw missing;
                const bytes = fetchNow(new URL(encodeURIComponent(name), baseUrl));
                if (!bytes) throw missing;
                creating = true;
                try {
                    FS.writeFile(`${path}/${name}`, bytes);
                } finally {
                    creating = false;
                }
                // The folder's own lookup knows only what its name table already holds.
                return FS.lookupNode(parent, name);
            }
        },
    });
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

// ---------------------------------------------------------------------------------------
// The player module.

let playerModule = null; // { factory, wasm: WebAssembly.Module }

function loadPlayerModule() {
    if (!playerModule) {
        const wasmUrl = new URL(settings.playerUrl.href.replace(/\.mjs$/, ".wasm"));
        playerModule = Promise.all([
            import(settings.playerUrl.href),
            WebAssembly.compileStreaming
                ? WebAssembly.compileStreaming(fetch(wasmUrl)).catch(() =>
                    fetch(wasmUrl).then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)))
                : fetch(wasmUrl).then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)),
        ]).then(([script, wasm]) => ({ factory: script.default, wasm }));
    }
    return playerModule;
}

const STYLE = `
.qvn-player { display: inline-block; position: relative; overflow: hidden; vertical-align: bottom;
  background: #000; }
.qvn-player canvas { display: block; image-rendering: pixelated; outline: none; }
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

export class QvnPlayer {
    constructor(element, animationUrl, width, height, soundsUrl, virtualClock) {
        this.animationUrl = animationUrl;
        this.soundsUrl = soundsUrl;
        this.width = width;
        this.height = height;
        this.virtualClock = virtualClock;
        this.module = null;
        this.stopped = false;
        this.stopReason = null;
        this.dialogs = [];
        this.held = [];
        this.heldEnd = null;
        this.voices = new Map();
        this.cursorSerial = -1;
        this.stats = { openedAt: 0, firstChunkAt: 0, firstFrameAt: 0, bytesArrived: 0, complete: false };

        addStyle();
        this.box = document.createElement("span");
        this.box.className = "qvn-player";
        this.box.style.width = `${width}px`;
        this.box.style.height = `${height}px`;
        this.box.qvnPlayer = this;
        for (const name of ["id", "name", "title"]) {
            const value = element.getAttribute(name);
            if (value) this.box.setAttribute(name, value);
        }
        if (element.getAttribute("class")) this.box.className += ` ${element.getAttribute("class")}`;
        this.canvas = document.createElement("canvas");
        this.canvas.width = width;
        this.canvas.height = height;
        this.canvas.tabIndex = 0;
        this.canvas.setAttribute("aria-label", "qvn animation");
        this.box.append(this.canvas);
        this.context2d = this.canvas.getContext("2d");
        element.replaceWith(this.box);
        this.listen();
        this.ready = this.start();
    }

    // ----- running the module

    async start() {
        try {
            const { factory, wasm } = await loadPlayerModule();
            this.module = await factory({
                qvnPage: this.pageServices(),
                instantiateWasm: (imports, receive) => {
                    WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
                    return {};
                },
                print: () => {},
                printErr: (text) => console.debug(`qvn: ${text}`),
            });
        } catch (error) {
            this.stop(`The player could not be loaded: ${error}`);
            return;
        }
        const m = this.module;
        mountRemoteFolder(m.FS, "/qvn/sounds", this.soundsUrl);
        mountRemoteFolder(m.FS, "/qvn/fonts", settings.fontsUrl);
        this.rect = m._malloc(16);
        this.info = m._malloc(16);
        const folder = this.string("/qvn/sounds");
        const opened = this.call(() => m._qvn_open(this.width, this.height, this.virtualClock ? 1 : 0, folder));
        m._free(folder);
        if (!opened) {
            if (!this.stopped) this.stop(`The player could not start: ${m.UTF8ToString(m._qvn_error())}`);
            return;
        }
        this.stats.openedAt = performance.now();
        this.pump();
        if (this.virtualClock) {
            await this.downloadWhole();
        } else {
            this.schedule();
            await this.download();
        }
    }

    string(text) {
        const bytes = new TextEncoder().encode(`${text}\0`);
        const pointer = this.module._malloc(bytes.length);
        this.module.HEAPU8.set(bytes, pointer);
        return pointer;
    }

    // Runs a call into the module; a throw out of it is the plug-in's fatal stop (or a
    // fault), which ends this player.
    call(action) {
        if (this.stopped) return 0;
        try {
            return action();
        } catch (error) {
            this.stop("ABNORMAL PROGRAM TERMINATION", error);
            return 0;
        }
    }

    // While a message box is open the plug-in waits for its answer: the player's loop
    // does not turn and the stream is held, as the original's box held its caller.
    waiting() {
        return this.dialogs.length > 0 && !this.virtualClock;
    }

    pump() {
        if (this.waiting()) return;
        if (this.call(() => this.module._qvn_pump()) === 0 && !this.stopped) {
            this.stop("ABNORMAL PROGRAM TERMINATION");
        }
        this.present();
    }

    schedule() {
        if (this.stopped) return;
        this.timer = setTimeout(() => {
            if (!this.box.isConnected) {
                this.close();
                return;
            }
            this.pump();
            this.schedule();
        }, PUMP_INTERVAL_MS);
    }

    // A player taken off the page ends: its download and sounds stop with it.
    close() {
        this.stopped = true;
        clearTimeout(this.timer);
        this.reader?.cancel().catch(() => {});
        for (const voice of this.voices.values()) sound.silence(voice);
        this.voices.clear();
    }

    // Virtual clock: moves the animation that many milliseconds on and shows the result.
    runFor(milliseconds) {
        if (!this.virtualClock) throw new Error("runFor needs a player on the virtual clock");
        const alive = this.call(() => this.module._qvn_run_for(milliseconds));
        if (!alive && !this.stopped) this.stop("ABNORMAL PROGRAM TERMINATION");
        this.present();
        return this.call(() => this.module._qvn_now());
    }

    // ----- the stream

    write(chunk) {
        if (this.stopped || !chunk.length) return;
        if (!this.stats.firstChunkAt) this.stats.firstChunkAt = performance.now();
        this.stats.bytesArrived += chunk.length;
        if (this.waiting()) {
            this.held.push(chunk);
            return;
        }
        this.deliver(chunk);
    }

    deliver(chunk) {
        const m = this.module;
        const pointer = m._malloc(chunk.length);
        m.HEAPU8.set(chunk, pointer);
        this.call(() => m._qvn_write(pointer, chunk.length));
        if (!this.stopped) m._free(pointer);
        this.pump();
    }

    endStream(reason) {
        this.stats.complete = reason === NPRES_DONE;
        if (this.waiting()) {
            this.heldEnd = reason;
            return;
        }
        this.call(() => this.module._qvn_end_stream(reason));
        this.pump();
    }

    async download() {
        let response;
        try {
            response = await fetch(this.animationUrl);
        } catch (error) {
            this.note(`The animation could not be loaded: ${error.message}`);
            return;
        }
        if (!response.ok) {
            this.note(`The animation could not be loaded (${response.status} ${response.statusText}).`);
            return;
        }
        this.reader = response.body.getReader();
        try {
            for (;;) {
                const { done, value } = await this.reader.read();
                if (done || this.stopped) break;
                this.write(value);
            }
        } catch {
            if (!this.stopped) this.endStream(NPRES_NETWORK_ERR);
            return;
        }
        if (!this.stopped) this.endStream(NPRES_DONE);
    }

    async downloadWhole() {
        const response = await fetch(this.animationUrl);
        if (!response.ok) {
            this.note(`The animation could not be loaded (${response.status} ${response.statusText}).`);
            return;
        }
        this.write(new Uint8Array(await response.arrayBuffer()));
        this.endStream(NPRES_DONE);
    }

    // ----- what the module shows

    present() {
        const m = this.module;
        if (!m || this.stopped && !this.finalPresent) return;
        const outcome = this.call(() => m.UTF8ToString(m._qvn_take_outcome()));
        if (outcome) this.note(outcome);
        if (this.call(() => m._qvn_take_dirty(this.rect))) {
            const [left, top, right, bottom] = m.HEAP32.subarray(this.rect >> 2, (this.rect >> 2) + 4);
            const width = m._qvn_canvas_width();
            const height = m._qvn_canvas_height();
            const pixels = m._qvn_canvas_pixels();
            if (pixels && width > 0 && height > 0) {
                const image = new ImageData(new Uint8ClampedArray(m.HEAPU8.buffer, pixels, width * height * 4),
                    width, height);
                this.context2d.putImageData(image, 0, 0, left, top, right - left, bottom - top);
                if (this.stats.firstChunkAt && !this.stats.firstFrameAt) this.stats.firstFrameAt = performance.now();
            }
        }
        this.updateCursor();
    }

    updateCursor() {
        const m = this.module;
        const serial = m._qvn_cursor_serial();
        if (serial === this.cursorSerial) return;
        this.cursorSerial = serial;
        const pixels = m._qvn_cursor(this.info);
        if (!pixels) {
            this.canvas.style.cursor = "none";
            return;
        }
        const [width, height, hotX, hotY] = m.HEAP32.subarray(this.info >> 2, (this.info >> 2) + 4);
        const argb = m.HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height);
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
        this.canvas.style.cursor = `url(${drawing.toDataURL()}) ${hotX} ${hotY}, auto`;
    }

    pageServices() {
        return {
            messageBox: (caption, text) => this.showDialog(caption, text),
            playVoice: (voice, samples, channels, rate) => {
                if (channels < 1 || channels > 32 || rate <= 0) return false;
                this.voices.set(voice, sound.play(samples, channels, rate));
                return true;
            },
            silenceVoice: (voice) => {
                sound.silence(this.voices.get(voice));
                this.voices.delete(voice);
            },
        };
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
        this.box.append(dialog);
        dialog.querySelector("button").focus({ preventScroll: true });
    }

    closeDialog(dialog) {
        const index = this.dialogs.indexOf(dialog);
        if (index < 0) return;
        this.dialogs.splice(index, 1);
        dialog.remove();
        if (this.dialogs.length) {
            this.openDialog(this.dialogs[0]);
            return;
        }
        if (this.stopped) return;
        this.canvas.focus({ preventScroll: true });
        // What arrived while the box was open goes to the plug-in now, in order.
        while (this.held.length && !this.waiting() && !this.stopped) {
            this.deliver(this.held.shift());
        }
        if (this.waiting()) return;
        if (this.heldEnd !== null) {
            const reason = this.heldEnd;
            this.heldEnd = null;
            this.endStream(reason);
        }
        this.pump();
    }

    // The player stops for good: its last frame stays, with the reason below it.
    stop(reason, error) {
        if (this.stopped) return;
        this.finalPresent = true;
        if (this.module) {
            try {
                this.present();
            } catch {
                // the module is past showing anything
            }
        }
        this.finalPresent = false;
        this.close();
        this.stopReason = reason;
        if (error) console.warn("qvn: the player stopped", error);
        this.note(`${reason}. This animation has stopped.`);
    }

    note(text) {
        const note = document.createElement("div");
        note.className = "qvn-stopped";
        note.setAttribute("role", "status");
        note.textContent = text;
        this.box.append(note);
    }

    // ----- input

    listen() {
        const position = (event) => {
            const area = this.canvas.getBoundingClientRect();
            const x = Math.floor((event.clientX - area.left) * this.canvas.width / (area.width || 1));
            const y = Math.floor((event.clientY - area.top) * this.canvas.height / (area.height || 1));
            return [Math.max(0, Math.min(this.canvas.width - 1, x)), Math.max(0, Math.min(this.canvas.height - 1, y))];
        };
        const blocked = () => !this.module || this.stopped || this.dialogs.length > 0;
        this.canvas.addEventListener("pointermove", (event) => {
            if (blocked()) return;
            const [x, y] = position(event);
            this.call(() => this.module._qvn_pointer(0, x, y, 0));
            if (!this.virtualClock) this.pump();
        });
        const button = (kind) => (event) => {
            if (event.button !== 0 && event.button !== 2) return;
            if (kind === 1) {
                this.canvas.focus({ preventScroll: true });
                // The release reaches the player even off the canvas, as the mouse's
                // capture by a window did.
                this.canvas.setPointerCapture?.(event.pointerId);
            }
            if (blocked()) return;
            const [x, y] = position(event);
            this.call(() => this.module._qvn_pointer(kind, x, y, event.button === 2 ? 1 : 0));
            if (!this.virtualClock) this.pump();
            event.preventDefault();
        };
        this.canvas.addEventListener("pointerdown", button(1));
        this.canvas.addEventListener("pointerup", button(2));
        this.canvas.addEventListener("contextmenu", (event) => event.preventDefault());
        this.canvas.addEventListener("pointerenter", () => { hovered = this; });
        this.canvas.addEventListener("pointerleave", () => { if (hovered === this) hovered = null; });
        const key = (down) => (event) => {
            if (this.keyEvent(event, down)) event.preventDefault();
        };
        this.canvas.addEventListener("keydown", key(true));
        this.canvas.addEventListener("keyup", key(false));
    }

    keyEvent(event, down) {
        if (!this.module || this.stopped || this.dialogs.length > 0) return false;
        let code = VK[event.key];
        if (code === undefined && event.key.length === 1) {
            const upper = event.key.toUpperCase();
            if ((upper >= "A" && upper <= "Z") || (upper >= "0" && upper <= "9")) code = upper.charCodeAt(0);
        }
        if (code === undefined) return false;
        this.call(() => this.module._qvn_key(code, down ? 1 : 0));
        if (!this.virtualClock) this.pump();
        return true;
    }
}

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
    const player = new QvnPlayer(element, url, width, height, soundsFor(element, url), virtualClock);
    players.set(element, player);
    return player;
}

let started = false;

// Replaces the animations under root now, and every one added to the page later.
export function start(root = document) {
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

if (typeof document !== "undefined") {
    if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", () => start(), { once: true });
    } else {
        start();
    }
}
