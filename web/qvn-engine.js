// qvn-engine.js: the engine side of the web player. It drives one instance of the
// player's WebAssembly module (the plug-in with the platform and the browser stand-in
// under it) for one animation: it downloads the file and streams it into the plug-in,
// fetches the sound and font files when the plug-in opens them, runs the plug-in's loop,
// and draws the frames on the player's canvas.
//
// It runs in a dedicated Worker of its own, drawing on an OffscreenCanvas handed over by
// the page, so that the page's thread never waits on the network or on a long frame; where
// a page cannot have that, the page runs it on its own thread over a MessageChannel. Either
// way it talks to the page side (qvn.js) only by messages (docs/web.md lists them): the
// page sends input and the answers to message boxes; the engine sends the boxes (or, kept
// quiet, what they said), the cursor's image, the sounds to play, the words on screen and
// whether the animation is paused, and its progress.

const NPRES_DONE = 0;
const NPRES_NETWORK_ERR = 1;
const PUMP_INTERVAL_MS = 4;
// Options of the module's qvn_open.
const OPEN_QUIET_SOUND_BOXES = 1;
const OPEN_START_PAUSED = 2;
const inWorker = typeof WorkerGlobalScope !== "undefined" && globalThis instanceof WorkerGlobalScope;

// Times as milliseconds since the epoch, comparable between the page and a worker.
const now = () => performance.timeOrigin + performance.now();

// ---------------------------------------------------------------------------------------
// Files fetched when the plug-in opens them: once each, while the plug-in waits, as it
// waited for the disk. In a worker that wait holds up only the worker.

const fetchedFiles = new Map(); // address -> bytes, or null when missing

function fetchNow(url) {
    const key = url.href;
    if (fetchedFiles.has(key)) return fetchedFiles.get(key);
    let bytes = null;
    try {
        const request = new XMLHttpRequest();
        request.open("GET", key, false);
        if (inWorker) {
            request.responseType = "arraybuffer";
        } else {
            // A page's synchronous request cannot ask for an ArrayBuffer; this character
            // set hands the bytes over one to a character.
            request.overrideMimeType("text/plain; charset=x-user-defined");
        }
        request.send(null);
        if (request.status === 200 || request.status === 0) {
            if (inWorker) {
                if (request.response && request.response.byteLength) bytes = new Uint8Array(request.response);
            } else if (request.responseText) {
                const text = request.responseText;
                bytes = new Uint8Array(text.length);
                for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
            }
        }
    } catch {
        bytes = null;
    }
    fetchedFiles.set(key, bytes);
    return bytes;
}

// A folder of the module's file system whose files are fetched from an address the first
// time a name is looked up in it; fetched(address, bytes or null) hears of each request.
function mountRemoteFolder(FS, path, baseUrl, fetched) {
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
                const address = new URL(encodeURIComponent(name), baseUrl);
                const bytes = fetchNow(address);
                fetched(address.href, bytes);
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
// The player module, compiled once for every engine of this thread.

let playerModule = null; // Promise of { factory, wasm: WebAssembly.Module }

function loadPlayerModule(playerUrl) {
    if (!playerModule) {
        const wasmUrl = playerUrl.replace(/\.mjs$/, ".wasm");
        const compile = () => fetch(wasmUrl).then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b));
        playerModule = Promise.all([
            import(playerUrl),
            WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetch(wasmUrl)).catch(compile) : compile(),
        ]).then(([script, wasm]) => ({ factory: script.default, wasm }));
    }
    return playerModule;
}

// ---------------------------------------------------------------------------------------

export class Engine {
    // port: where the page's messages arrive and the engine's go (a worker's global scope
    // or a MessagePort); canvas: the canvas to draw on when the page runs the engine.
    constructor(port, canvas = null) {
        this.port = port;
        this.canvas = canvas;
        this.module = null;
        this.stopped = false;
        this.boxes = 0;
        this.held = [];
        this.heldEnd = null;
        this.cursorSerial = -1;
        // files: [address, size or null when missing] of each sound and font fetched.
        this.stats = { openedAt: 0, firstChunkAt: 0, firstFrameAt: 0, bytesArrived: 0, complete: false, files: [] };
        port.onmessage = (event) => this.receive(event.data);
    }

    post(message, transfer = []) {
        this.port.postMessage(message, transfer);
    }

    receive(message) {
        switch (message.type) {
        case "open": this.open(message); break;
        case "pointer":
            this.call(() => this.module?._qvn_pointer(message.kind, message.x, message.y, message.button));
            if (!this.virtualClock) this.pump();
            break;
        case "key":
            this.call(() => this.module?._qvn_key(message.code, message.down ? 1 : 0));
            if (!this.virtualClock) this.pump();
            break;
        case "answer": this.answered(); break;
        case "run": this.post({ type: "reply", id: message.id, value: this.runFor(message.milliseconds) }); break;
        case "pixels": {
            const image = this.context2d?.getImageData(0, 0, this.canvas.width, this.canvas.height);
            const reply = image ? { width: image.width, height: image.height, data: image.data } : null;
            this.post({ type: "reply", id: message.id, value: reply }, reply ? [reply.data.buffer] : []);
            break;
        }
        case "close": this.close(); break;
        default: break;
        }
    }

    // ----- running the module

    async open(settings) {
        this.virtualClock = settings.virtualClock;
        this.animationUrl = settings.animation;
        this.canvas = settings.canvas || this.canvas;
        this.context2d = this.canvas.getContext("2d");
        try {
            const { factory, wasm } = await loadPlayerModule(settings.player);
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
        if (this.stopped) return;
        const m = this.module;
        const fetched = (address, bytes) =>
            this.progress({ files: [...this.stats.files, [address, bytes ? bytes.length : null]] });
        mountRemoteFolder(m.FS, "/qvn/sounds", new URL(settings.sounds), fetched);
        mountRemoteFolder(m.FS, "/qvn/fonts", new URL(settings.fonts), fetched);
        this.rect = m._malloc(16);
        this.info = m._malloc(16);
        const folder = this.string("/qvn/sounds");
        const options = (settings.boxes === "quiet" ? OPEN_QUIET_SOUND_BOXES : 0) |
            (settings.startPaused ? OPEN_START_PAUSED : 0);
        const opened = this.call(() => m._qvn_open(settings.width, settings.height, this.virtualClock ? 1 : 0, folder,
            options));
        m._free(folder);
        if (!opened) {
            if (!this.stopped) this.stop(`The player could not start: ${m.UTF8ToString(m._qvn_error())}`);
            return;
        }
        this.progress({ openedAt: now() });
        this.pump();
        if (this.virtualClock) {
            await this.downloadWhole();
        } else {
            this.schedule();
            await this.download();
        }
    }

    progress(changes) {
        Object.assign(this.stats, changes);
        this.post({ type: "stats", stats: this.stats });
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
        if (this.stopped || !this.module) return 0;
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
        return this.boxes > 0 && !this.virtualClock;
    }

    pump() {
        if (this.waiting() || !this.module) return;
        if (this.call(() => this.module._qvn_pump()) === 0 && !this.stopped) {
            this.stop("ABNORMAL PROGRAM TERMINATION");
        }
        this.present();
    }

    schedule() {
        if (this.stopped) return;
        this.timer = setTimeout(() => {
            this.pump();
            this.schedule();
        }, PUMP_INTERVAL_MS);
    }

    // The player is taken off the page: its download and its loop end.
    close() {
        this.stopped = true;
        clearTimeout(this.timer);
        this.reader?.cancel().catch(() => {});
    }

    // Virtual clock: moves the animation that many milliseconds on and shows the result.
    runFor(milliseconds) {
        if (!this.virtualClock || !this.module) return null;
        const alive = this.call(() => this.module._qvn_run_for(milliseconds));
        if (!alive && !this.stopped) this.stop("ABNORMAL PROGRAM TERMINATION");
        this.present();
        return this.call(() => this.module._qvn_now());
    }

    // ----- the stream

    write(chunk) {
        if (this.stopped || !chunk.length) return;
        this.progress({
            firstChunkAt: this.stats.firstChunkAt || now(),
            bytesArrived: this.stats.bytesArrived + chunk.length,
        });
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
        this.progress({ complete: reason === NPRES_DONE });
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

    present(final = false) {
        const m = this.module;
        if (!m || (this.stopped && !final)) return;
        const outcome = m.UTF8ToString(m._qvn_take_outcome());
        if (outcome) this.note(outcome);
        if (m._qvn_take_dirty(this.rect)) {
            const [left, top, right, bottom] = m.HEAP32.subarray(this.rect >> 2, (this.rect >> 2) + 4);
            const width = m._qvn_canvas_width();
            const height = m._qvn_canvas_height();
            const pixels = m._qvn_canvas_pixels();
            if (pixels && width > 0 && height > 0) {
                const image = new ImageData(new Uint8ClampedArray(m.HEAPU8.buffer, pixels, width * height * 4),
                    width, height);
                this.context2d.putImageData(image, 0, 0, left, top, right - left, bottom - top);
                if (this.stats.firstChunkAt && !this.stats.firstFrameAt) this.progress({ firstFrameAt: now() });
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
            this.post({ type: "cursor", cursor: null });
            return;
        }
        const [width, height, hotX, hotY] = m.HEAP32.subarray(this.info >> 2, (this.info >> 2) + 4);
        const argb = m.HEAPU32.slice(pixels >> 2, (pixels >> 2) + width * height);
        this.post({ type: "cursor", cursor: { width, height, hotX, hotY, argb } }, [argb.buffer]);
    }

    // What the module asks of the page: boxes, sound, and the screen state (its words and
    // whether it is paused), which the module reports only when it has changed.
    pageServices() {
        return {
            messageBox: (caption, text, kind) => {
                this.boxes += 1;
                this.post({ type: "box", caption, text, kind });
            },
            playVoice: (voice, samples, channels, rate) => {
                if (channels < 1 || channels > 32 || rate <= 0) return false;
                const copy = samples.slice();
                this.post({ type: "play", voice, samples: copy, channels, rate }, [copy.buffer]);
                return true;
            },
            silenceVoice: (voice) => this.post({ type: "silence", voice }),
            quietBox: (caption, text) => this.post({ type: "quietBox", caption, text }),
            screenState: (text, paused) => this.post({ type: "screen", text, paused }),
        };
    }

    // A box was answered; once none is open, what arrived meanwhile goes to the plug-in,
    // in order, and its loop turns again.
    answered() {
        this.boxes = Math.max(0, this.boxes - 1);
        if (this.stopped) return;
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

    // The player stops for good: its last frame stays, and the page says why.
    stop(reason, error) {
        if (this.stopped) return;
        if (this.module) {
            try {
                this.present(true);
            } catch {
                // the module is past showing anything
            }
        }
        this.close();
        if (error) console.warn("qvn: the player stopped", error);
        this.post({ type: "stopped", reason });
    }

    note(text) {
        this.post({ type: "note", text });
    }
}

// In a worker of its own, the engine serves the page that made the worker, and tells it
// that it has started.
if (inWorker) {
    new Engine(globalThis);
    globalThis.postMessage({ type: "ready" });
}
