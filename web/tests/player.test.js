// The web player in Debian's Chromium: the page side replaces old embeddings, and the
// player shows what the native build shows, pauses on a click, starts before a slow file
// has arrived, and plays two animations on one page.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { PNG } from "pngjs";
import { launch, openPage } from "./browser.js";
import { startServer } from "./server.js";
import { canvasPixels, digestsOver, waitForFirstFrame } from "./canvas.js";

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.env.QVN_WEB_SITE ?? join(here, "../../build/wasm/web/site"));
const nativeBuild = resolve(process.env.QVN_NATIVE_BUILD ?? join(here, "../../build/default"));
const frameTool = join(nativeBuild, "tools/webframe/qvnwebframe");
const exporter = join(nativeBuild, "apps/qvnexport/qvnexport");
const playerBuilt = existsSync(join(site, "qvn-player.wasm"));
const awaitingPlayer = playerBuilt ? false : "the player module is not built (it needs host/)";

let server;
let browser;

before(async () => {
    assert.ok(existsSync(join(site, "qvn.js")), `no site at ${site}: build the wasm preset first`);
    server = await startServer({ site, pages: join(here, "pages") });
    browser = await launch();
});

after(async () => {
    await browser?.close();
    await server?.close();
});

const open = (path) => openPage(browser, server.origin + path);

// The canvas of the virtual-clock page after it has run that long.
async function shownAt(at) {
    const page = await open("/pages/virtual.html");
    await page.waitForFunction(() => document.getElementById("movie")?.qvnPlayer?.stats.complete,
        null, { timeout: 10000 });
    await page.evaluate((at) => document.getElementById("movie").qvnPlayer.runFor(at), at);
    const shown = await canvasPixels(page, "movie");
    await page.close();
    return shown;
}

// Counts the pixels whose colour differs; expected has channels bytes a pixel.
function compare(shown, expected, channels, what) {
    assert.equal(shown.width, expected.width, `${what}: width`);
    assert.equal(shown.height, expected.height, `${what}: height`);
    let differing = 0;
    let first = null;
    for (let i = 0; i < expected.width * expected.height; ++i) {
        for (let c = 0; c < 3; ++c) {
            if (shown.data[i * 4 + c] !== expected.data[i * channels + c]) {
                differing += 1;
                first ??= { x: i % expected.width, y: Math.floor(i / expected.width) };
                break;
            }
        }
    }
    assert.equal(differing, 0, `${what}: ${differing} pixels differ, the first at ${JSON.stringify(first)}`);
}

function readPpm(file) {
    const bytes = readFileSync(file);
    const header = bytes.subarray(0, 64).toString("latin1").match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
    assert.ok(header, "not a binary PPM");
    return { width: Number(header[1]), height: Number(header[2]), data: bytes.subarray(header[0].length) };
}

describe("the page side", () => {
    test("replaces every old way of embedding, and embeddings added later, at their sizes", async () => {
        const page = await open("/pages/forms.html");
        await page.waitForSelector("#late canvas", { timeout: 5000 });
        const found = await page.evaluate(() => [...document.querySelectorAll(".qvn-player")].map((box) => ({
            id: box.id, width: box.querySelector("canvas").width, height: box.querySelector("canvas").height,
        })));
        assert.deepEqual(found, [
            { id: "typed", width: 100, height: 60 },
            { id: "named", width: 110, height: 61 },
            { id: "data", width: 120, height: 62 },
            { id: "param", width: 130, height: 63 },
            { id: "nested", width: 140, height: 64 },
            { id: "late", width: 150, height: 65 },
        ]);
        const untouched = await page.evaluate(() => [document.querySelector("embed#other")?.localName,
            document.querySelector("object#image")?.localName, document.querySelectorAll("embed").length]);
        assert.deepEqual(untouched, ["embed", "object", 1]);
        await page.close();
    });

    test("takes sounds from the element, else the page, else NAME_WAV beside the file", async () => {
        const soundsOf = (page) => page.evaluate(() => Object.fromEntries(
            [...document.querySelectorAll(".qvn-player")].map((box) => [box.id, box.qvnPlayer.soundsUrl.href])));
        const page = await open("/pages/sounds.html");
        await page.waitForSelector("#own canvas");
        assert.deepEqual(await soundsOf(page), {
            page: `${server.origin}/page-sounds/`,
            own: `${server.origin}/pages/elsewhere/sounds/`,
        });
        await page.goto(`${server.origin}/pages/default-sounds.html`);
        await page.waitForSelector("#beside canvas");
        assert.deepEqual(await soundsOf(page), { beside: `${server.origin}/anims/Intro_WAV/` });
        await page.close();
    });
});

describe("the player", { skip: awaitingPlayer }, () => {
    test("shows the pixels of the native build's session at the same time", async () => {
        assert.ok(existsSync(frameTool), `no ${frameTool}: build the default preset`);
        const scratch = mkdtempSync(join(tmpdir(), "qvn-web-"));
        for (const at of [50, 250, 1230, 4000]) {
            const shown = await shownAt(at);
            const ppm = join(scratch, `frame-${at}.ppm`);
            execFileSync(frameTool, [join(site, "demo.qvn"), "320", "200", String(at), ppm,
                join(site, "demo_WAV")]);
            const native = readPpm(ppm);
            const colours = new Set();
            for (let i = 0; i < native.data.length; i += 3) {
                colours.add((native.data[i] << 16) | (native.data[i + 1] << 8) | native.data[i + 2]);
            }
            assert.ok(colours.size > 8, `at ${at} ms the native build shows no picture (${colours.size} colours)`);
            compare(shown, native, 3, `at ${at} ms`);
        }
    });

    test("shows the exporter's frames at the times it shows them", { skip: !existsSync(exporter) && "no qvnexport" }, async () => {
        const folder = mkdtempSync(join(tmpdir(), "qvn-export-"));
        execFileSync(exporter, [join(site, "demo.qvn"), "-o", folder, "--loops", "1"]);
        const frames = JSON.parse(readFileSync(join(folder, "frames.json"), "utf8"));
        assert.ok(frames.length > 3, "the exporter showed almost nothing");
        const picked = [frames[0], frames[Math.floor(frames.length / 2)], frames[frames.length - 1]];
        for (const frame of picked) {
            const name = String(frame.shown).padStart(5, "0");
            const png = PNG.sync.read(readFileSync(join(folder, `${name}.png`)));
            // The exporter notes the tick at which a frame reached the window; the session
            // runs up to a time and leaves what falls due at it for later.
            const shown = await shownAt(frame.t + 1);
            compare(shown, { width: png.width, height: png.height, data: png.data }, 4,
                `frame ${frame.frame} at ${frame.t} ms`);
        }
    });

    test("a click pauses the animation and another carries it on", async () => {
        const page = await open("/index.html");
        await waitForFirstFrame(page, "movie-0");
        await page.waitForTimeout(300);
        const playing = await digestsOver(page, "movie-0", 6, 120);
        assert.ok(new Set(playing).size > 2, "the animation does not play");
        await page.click("#movie-0 canvas", { position: { x: 160, y: 100 } });
        await page.waitForTimeout(150);
        const paused = await digestsOver(page, "movie-0", 6, 120);
        assert.equal(new Set(paused).size, 1, "the animation went on after the click");
        await page.click("#movie-0 canvas", { position: { x: 160, y: 100 } });
        await page.waitForTimeout(150);
        const resumed = await digestsOver(page, "movie-0", 6, 120);
        assert.ok(new Set(resumed).size > 2, "the animation did not carry on after the second click");
        await page.close();
    });

    test("Escape stops the animation, and the cursor over it is the plug-in's", async () => {
        const page = await open("/index.html");
        await waitForFirstFrame(page, "movie-0");
        await page.mouse.move(200, 200);
        await page.hover("#movie-0 canvas", { position: { x: 100, y: 100 } });
        await page.waitForFunction(() => document.querySelector("#movie-0 canvas").style.cursor.startsWith("url("),
            null, { timeout: 5000 });
        const cursor = await page.evaluate(() => document.querySelector("#movie-0 canvas").style.cursor);
        assert.match(cursor, /^url\("?data:image\/png;base64,[A-Za-z0-9+/=]+"?\) \d+ \d+, auto$/);
        await page.focus("#movie-0");
        await page.waitForTimeout(300);
        const before = await digestsOver(page, "movie-0", 4, 120);
        assert.ok(new Set(before).size > 1, "the animation does not play");
        await page.keyboard.press("Escape");
        await page.waitForTimeout(150);
        const stopped = await digestsOver(page, "movie-0", 6, 120);
        assert.equal(new Set(stopped).size, 1, "the animation went on after Escape");
        await page.close();
    });

    test("a slowly served file starts playing before it has arrived", async () => {
        const page = await open("/pages/slow.html");
        await waitForFirstFrame(page, "movie", 15000);
        const stats = await page.evaluate(() => document.getElementById("movie").qvnPlayer.stats);
        assert.equal(stats.complete, false, "the first frame came only after the whole file");
        assert.equal(server.slowFinished.has("/slow/demo.qvn"), false, "the server had sent the whole file");
        const whileArriving = await digestsOver(page, "movie", 6, 150);
        const still = await page.evaluate(() => document.getElementById("movie").qvnPlayer.stats.complete);
        assert.equal(still, false);
        assert.ok(new Set(whileArriving).size > 1, "nothing moved while the file arrived");
        await page.close();
    });

    test("message boxes are dialogs of the page, one after another, and the player waits for them", async () => {
        const page = await open("/pages/boxes.html");
        const dialog = "#movie .qvn-dialog";
        await page.waitForSelector(dialog, { timeout: 10000 });
        const first = await page.evaluate((selector) => ({
            caption: document.querySelector(`${selector} .qvn-caption`).textContent,
            text: document.querySelector(`${selector} .qvn-text`).textContent,
            count: document.querySelectorAll(selector).length,
        }), dialog);
        assert.equal(first.caption, "NPQVN16");
        assert.match(first.text, /^open C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\1\.WAV type waveaudio alias mci0:\n\S/);
        assert.equal(first.count, 1, "boxes are shown one at a time");
        const waiting = await digestsOver(page, "movie", 5, 120);
        assert.equal(new Set(waiting).size, 1, "the animation went on behind the box");
        await page.click(`${dialog} button`);
        const second = await page.textContent(`${dialog} .qvn-text`);
        assert.match(second, /^play mci0 notify:\n\S/);
        await page.keyboard.press("Enter");
        const after = await digestsOver(page, "movie", 5, 120);
        assert.ok(new Set(after).size > 1, "the animation did not carry on once the boxes were answered");
        await page.close();
    });

    test("sound starts once the user has touched the page", async () => {
        const page = await open("/index.html");
        const state = () => page.evaluate(async () => (await import("/qvn.js")).soundState());
        await waitForFirstFrame(page, "movie-0");
        // Headless Chromium may let a page make sound at once; where it does not, nothing
        // may have been made audible yet.
        const before = await state();
        if (before.state !== "running") {
            assert.equal(before.heard, 0, "a sound was started before the page could make any");
        }
        await page.click("h1");
        await page.waitForFunction(async () => (await import("/qvn.js")).soundState().state === "running",
            null, { timeout: 5000 });
        // Sound 2 plays from frame 6 for 0.6 seconds: heard from where it is by now, or
        // at the latest when the loop comes round to sound 1.
        await page.waitForFunction(async () => (await import("/qvn.js")).soundState().heard > 0,
            null, { timeout: 10000 });
        await page.close();
    });

    test("a page with two embeddings plays both", async () => {
        const page = await open("/pages/two.html");
        await waitForFirstFrame(page, "first");
        await waitForFirstFrame(page, "second");
        await page.waitForTimeout(300);
        const first = await digestsOver(page, "first", 6, 120);
        const second = await digestsOver(page, "second", 6, 120);
        assert.ok(new Set(first).size > 2, "the first animation does not play");
        assert.ok(new Set(second).size > 2, "the second animation does not play");
        // A player taken off the page ends; the other plays on.
        await page.evaluate(() => {
            window.removed = document.getElementById("first").qvnPlayer;
            document.getElementById("first").remove();
        });
        await page.waitForFunction(() => window.removed.stopped, null, { timeout: 2000 });
        const alone = await digestsOver(page, "second", 5, 120);
        assert.ok(new Set(alone).size > 1, "the second animation stopped with the first");
        await page.close();
    });
    test("an animation too large for the player says so under it, and the page plays on", async () => {
        // huge.qvn asks for 32767 x 32767 pixels: more than the player's memory holds.
        const page = await open("/pages/hostile.html");
        await page.waitForFunction(() => document.getElementById("huge")?.querySelector(".qvn-stopped")
            ?.textContent.includes("This animation is too large for this player"), null, { timeout: 10000 });
        await waitForFirstFrame(page, "demo");
        const digests = await digestsOver(page, "demo", 6, 120);
        assert.ok(new Set(digests).size > 2, "the other animation does not play");
        await page.close();
    });
});
