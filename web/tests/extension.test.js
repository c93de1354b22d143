// The browser extension in Debian's Chromium: loaded unpacked, it plays an <embed> on a
// page with no script of its own, offers the plug-in to a page's detection script, and
// stays off on a site its toolbar switch has turned off.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchWithExtension, openPage } from "./browser.js";
import { digestsOver, waitForFirstFrame } from "./canvas.js";
import { startServer } from "./server.js";

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(process.env.QVN_WEB_BUILD ?? join(here, "../../build/wasm/web"));
const site = join(web, "site");
const extension = join(web, "extension");

let server;
let context;
let background;

before(async () => {
    assert.ok(existsSync(join(extension, "manifest.json")), `no extension at ${extension}: build the wasm preset first`);
    assert.ok(existsSync(join(web, "qvn-extension.zip")), "the extension's zip was not written");
    server = await startServer({ site, pages: join(here, "pages") });
    context = await launchWithExtension(extension, mkdtempSync(join(tmpdir(), "qvn-profile-")));
    background = context.serviceWorkers()[0] ?? await context.waitForEvent("serviceworker", { timeout: 10000 });
    // The content script is registered once the background has started.
    await background.evaluate(async () => {
        for (let i = 0; i < 100; ++i) {
            if ((await chrome.scripting.getRegisteredContentScripts()).length) return;
            await new Promise((done) => setTimeout(done, 50));
        }
        throw new Error("the content script was never registered");
    });
});

after(async () => {
    await context?.close();
    await server?.close();
});

const open = (address) => openPage(context, address);

describe("the extension", () => {
    test("is a Manifest V3 extension whose player files are its own", () => {
        const manifest = JSON.parse(readFileSync(join(extension, "manifest.json"), "utf8"));
        assert.equal(manifest.manifest_version, 3);
        const offered = manifest.web_accessible_resources.flatMap((entry) => entry.resources);
        for (const file of ["qvn-loader.js", "qvn.js", "qvn-engine.js", "qvn-player.mjs", "qvn-player.wasm"]) {
            assert.ok(offered.includes(file), `${file} is not web-accessible`);
            assert.ok(existsSync(join(extension, file)), `${file} is not in the extension`);
        }
        assert.ok(existsSync(join(extension, "fonts/faces.txt")));
    });

    test("plays an <embed> on a page with no script of its own", async () => {
        const page = await open(`${server.origin}/pages/bare.html`);
        await waitForFirstFrame(page, "movie");
        const player = await page.evaluate(() => {
            const { qvnPlayer } = document.getElementById("movie");
            return { base: window.qvnLoader.base, width: qvnPlayer.width, inWorker: qvnPlayer.inWorker };
        });
        assert.match(player.base, /^chrome-extension:\/\/[a-p]{32}\/$/);
        assert.deepEqual([player.width, player.inWorker], [320, true]);
        assert.ok(new Set(await digestsOver(page, "movie", 5, 120)).size > 1, "the animation does not play");
        await page.close();
    });

    test("offers the plug-in before the page's first script runs", async () => {
        const page = await open(`${server.origin}/pages/detect.html`);
        await waitForFirstFrame(page, "written");
        assert.equal(await page.evaluate(() => Boolean(document.getElementById("fallback"))), false);
        await page.close();
    });

    test("its toolbar switch turns it off for a site, and on again; other sites stay on", async () => {
        const port = new URL(server.origin).port;
        const address = `http://localhost:${port}/pages/bare.html`;
        // The switch as the toolbar button works it, on the tab showing the site.
        const flip = (page) => Promise.all([
            page.waitForEvent("load"),
            background.evaluate(async (url) => {
                const [tab] = await chrome.tabs.query({ url });
                await globalThis.switchSite(tab);
                return chrome.action.getBadgeText({ tabId: tab.id });
            }, address),
        ]).then(([, badge]) => badge);
        const tab = await open(address);
        await waitForFirstFrame(tab, "movie");
        assert.equal(await flip(tab), "off");
        try {
            const on = await open(`${server.origin}/pages/bare.html`);
            await waitForFirstFrame(on, "movie");
            await tab.waitForTimeout(1000);
            const left = await tab.evaluate(() => ({
                embed: document.querySelector("embed#movie") !== null,
                players: document.querySelectorAll(".qvn-player").length,
                loader: "qvnLoader" in window,
                offered: Boolean(navigator.mimeTypes["video/qvn"]),
            }));
            assert.deepEqual(left, { embed: true, players: 0, loader: false, offered: false });
            const other = await open(`http://localhost:${port}/pages/detect.html`);
            assert.equal(await other.evaluate(() => Boolean(document.getElementById("fallback"))), true,
                "a page of the site switched off found the plug-in");
            await other.close();
            await on.close();
        } finally {
            assert.equal(await flip(tab), "");
        }
        await waitForFirstFrame(tab, "movie");
        await tab.close();
    });
});
