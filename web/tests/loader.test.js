// The loader in Debian's Chromium: a page that names only qvn-loader.js plays every old
// embedding, its detection scripts find the plug-in, and the page's own loop keeps
// turning while the player waits on the network or on a long frame.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, openPage } from "./browser.js";
import { digestsOver, waitForFirstFrame } from "./canvas.js";
import { startServer } from "./server.js";

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.env.QVN_WEB_SITE ?? join(here, "../../build/wasm/web/site"));
const nativeBuild = resolve(process.env.QVN_NATIVE_BUILD ?? join(here, "../../build/default"));
const packer = join(nativeBuild, "apps/qvnpack/qvnpack");

// An animation whose every frame takes long to draw: a large window filled with many
// placements of patterned star polygons, which fill and frame through regions.
function heavyAnimation() {
    const figures = [];
    for (let i = 0; i < 6; ++i) {
        const points = [];
        for (let p = 0; p < 120; ++p) {
            const radius = p % 2 ? 40 + i * 10 : 125;
            const angle = (p / 120) * 2 * Math.PI + i * 0.1;
            points.push([Math.round(127 + radius * Math.cos(angle)), Math.round(127 + radius * Math.sin(angle))]);
        }
        figures.push({
            kind: "polygon", bounds: [0, 0, 254, 254], points,
            fillFore: 10 + i, fillBack: 40 + i, penFore: 80 + i, penBack: 120 + i,
            fillPattern: 20 + i, penPattern: 30 + i, penSize: 5,
        });
    }
    const frames = [];
    for (let n = 1; n <= 12; ++n) {
        const placements = [];
        for (let k = 0; k < 120; ++k) placements.push({ cast: 1, x: (k * 97 + n * 31) % 1700, y: (k * 53 + n * 17) % 1700 });
        frames.push({ number: n, sound: 0, placements });
    }
    const source = {
        version: 10000, form: "long", loop: true, hold: false, width: 1900, height: 1900, background: 5, frameRate: 50,
        castCount: 1, frameCount: frames.length, frames,
        cast: [{ number: 1, width: 255, height: 255, objects: figures }],
    };
    const file = join(mkdtempSync(join(tmpdir(), "qvn-heavy-")), "heavy.qvn");
    execFileSync(packer, ["-", "-o", file], { input: JSON.stringify(source) });
    return readFileSync(file);
}

let server;
let browser;

before(async () => {
    assert.ok(existsSync(join(site, "qvn-loader.js")), `no loader at ${site}: build the wasm preset first`);
    const extra = new Map();
    if (existsSync(packer)) extra.set("/heavy.qvn", { type: "video/qvn", body: heavyAnimation() });
    server = await startServer({ site, pages: join(here, "pages"), extra });
    browser = await launch();
});

after(async () => {
    await browser?.close();
    await server?.close();
});

const open = (path) => openPage(browser, server.origin + path);

describe("the loader", () => {
    test("a page with only the loader plays every old embedding, and its detection finds the plug-in", async () => {
        const page = await open("/pages/loader.html");
        const ids = ["plain", "typed", "both", "written"];
        for (const id of ids) await waitForFirstFrame(page, id);
        const found = await page.evaluate(() => ({
            detected: window.detected,
            fallback: Boolean(document.getElementById("fallback")),
            players: [...document.querySelectorAll(".qvn-player")].map((box) => [box.id, box.qvnPlayer.width,
                box.qvnPlayer.height, box.qvnPlayer.inWorker]),
            embeds: document.querySelectorAll("embed, object").length,
        }));
        assert.deepEqual(found, {
            detected: "plug-in", fallback: false, embeds: 0,
            players: [["plain", 160, 100, true], ["typed", 170, 101, true], ["both", 180, 102, true],
                ["written", 190, 103, true]],
        });
        for (const id of ids) {
            assert.ok(new Set(await digestsOver(page, id, 5, 120)).size > 1, `${id} does not play`);
        }
        await page.close();
    });

    test("offers the plug-in as the old browsers did, from the module's registration", async () => {
        const page = await open("/pages/loader.html");
        const offered = await page.evaluate(() => {
            const mime = navigator.mimeTypes["video/qvn"];
            const plugin = mime.enabledPlugin;
            const before = navigator.plugins.length;
            navigator.plugins.refresh(false);
            return {
                mime: [mime.type, mime.description, mime.suffixes, mime instanceof MimeType],
                plugin: [plugin.name, plugin.description, plugin.filename, plugin.length, plugin instanceof Plugin],
                byName: navigator.plugins[plugin.name] === plugin && navigator.plugins.namedItem(plugin.name) === plugin,
                ownType: plugin[0] === mime && plugin["video/qvn"] === mime && plugin.namedItem("video/qvn") === mime,
                listed: [...navigator.mimeTypes].includes(mime) && navigator.mimeTypes.namedItem("video/qvn") === mime,
                kept: navigator.plugins.length === before && navigator.mimeTypes.length >= 1,
                item: navigator.plugins.item(navigator.plugins.length - 1) === plugin,
            };
        });
        assert.deepEqual(offered, {
            mime: ["video/qvn", "Quivern Animation (*.qvn)", "qvn", true],
            plugin: ["NPQVN16", "Quivern Animation (*.qvn), version 1.5.0.0", "NPQVN16.DLL", 1, true],
            byName: true, ownType: true, listed: true, kept: true, item: true,
        });
        await page.close();
    });
});

// The longest wait between two turns of the page's own requestAnimationFrame loop while
// the player is busy: measured from reset() until done() resolves.
async function longestWait(page, busy) {
    await page.evaluate(() => { window.loop.longest = 0; window.loop.last = 0; window.loop.frames = 0; });
    await busy();
    return page.evaluate(() => ({ longest: window.loop.longest, frames: window.loop.frames }));
}

describe("the page's own loop", () => {
    // Sound 1 of the demo opens with its first frame; served 2 s late, the plug-in waits
    // for it, as it waited for the disk.
    const lateSound = async (worker) => {
        const page = await open(`/pages/responsive.html?sounds=/late/demo_WAV/&worker=${worker}`);
        const loop = await longestWait(page, async () => {
            await page.waitForFunction(() => window.loop.frames > 5);
            const deadline = Date.now() + 10000;
            while (!server.late.get("/late/demo_WAV/1.WAV")?.sent && Date.now() < deadline) await page.waitForTimeout(50);
            await page.waitForTimeout(300);
        });
        const fetched = server.late.get("/late/demo_WAV/1.WAV");
        assert.ok(fetched?.sent, "the player never asked for the late sound");
        server.late.clear();
        return { page, loop };
    };

    test("keeps running while a sound file is served 2 s late", async (t) => {
        const { page, loop } = await lateSound("yes");
        t.diagnostic(`longest wait of the page's loop: ${loop.longest.toFixed(1)} ms over ${loop.frames} turns`);
        assert.ok(loop.longest < 100, `the page's loop waited ${loop.longest.toFixed(0)} ms`);
        assert.ok(loop.frames > 20, `the page's loop turned only ${loop.frames} times`);
        await waitForFirstFrame(page, "movie");
        assert.ok(new Set(await digestsOver(page, "movie", 5, 120)).size > 1, "the animation does not play");
        await page.close();
    });

    test("is held up by a late sound when the engine runs on the page (the measure sees the fault)", async () => {
        const { page, loop } = await lateSound("no");
        assert.ok(loop.longest > 1000, `the page's loop waited only ${loop.longest.toFixed(0)} ms`);
        await page.close();
    });

    const longFrames = async (worker) => {
        const page = await open(`/pages/responsive.html?movie=/heavy.qvn&width=1900&height=1900&worker=${worker}`);
        await waitForFirstFrame(page, "movie", 20000);
        const loop = await longestWait(page, () => page.waitForTimeout(1500));
        return { page, loop };
    };

    test("keeps running while the player's frames take long", { skip: !existsSync(packer) && "no qvnpack" }, async (t) => {
        const { page, loop } = await longFrames("yes");
        t.diagnostic(`longest wait of the page's loop: ${loop.longest.toFixed(1)} ms over ${loop.frames} turns`);
        assert.ok(loop.longest < 100, `the page's loop waited ${loop.longest.toFixed(0)} ms`);
        assert.ok(new Set(await digestsOver(page, "movie", 4, 300)).size > 1, "the heavy animation does not play");
        await page.close();
    });

    test("is held up by long frames when the engine runs on the page (the measure sees the fault)",
        { skip: !existsSync(packer) && "no qvnpack" }, async (t) => {
            const { page, loop } = await longFrames("no");
            t.diagnostic(`longest wait of the page's loop: ${loop.longest.toFixed(1)} ms`);
            assert.ok(loop.longest > 100, `the page's loop waited only ${loop.longest.toFixed(0)} ms`);
            await page.close();
        });
});
