// The web player for people who do not see the picture or do not use a mouse, and for
// pages whose sound files are gone: the player's name and words in the accessibility
// tree, the keyboard, reduced motion, and quiet sound boxes.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, openPage } from "./browser.js";
import { digestsOver } from "./canvas.js";
import { startServer } from "./server.js";

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.env.QVN_WEB_SITE ?? join(here, "../../build/wasm/web/site"));
const nativeBuild = resolve(process.env.QVN_NATIVE_BUILD ?? join(here, "../../build/default"));
const inspector = join(nativeBuild, "apps/qvninfo/qvninfo");
const awaitingPlayer = existsSync(join(site, "qvn-player.wasm")) ? false : "the player module is not built";

let server;
let browser;

before(async () => {
    server = await startServer({ site, pages: join(here, "pages") });
    browser = await launch();
});

after(async () => {
    await browser?.close();
    await server?.close();
});

const open = (path, options) => openPage(browser, server.origin + path, options);

function player(page, id, property) {
    return page.evaluate(([id, property]) => {
        const value = document.getElementById(id)?.qvnPlayer?.[property];
        return value === undefined ? null : JSON.parse(JSON.stringify(value));
    }, [id, property]);
}

function waitForWords(page, id) {
    return page.waitForFunction((id) => document.getElementById(id)?.qvnPlayer?.screen?.text,
        id, { timeout: 10000 });
}

// The demo's texts, as the inspector reads them from the file.
function demoTexts() {
    return JSON.parse(execFileSync(inspector, ["--text", "--json", join(site, "demo.qvn")], { encoding: "utf8" }));
}

const paused = ", paused: press Enter or click to play";

describe("the accessible player", { skip: awaitingPlayer }, () => {
    test("is an image with its label, followed by the words on screen", async () => {
        assert.ok(existsSync(inspector), `no ${inspector}: build the default preset`);
        const texts = demoTexts();
        const page = await open("/index.html");
        await waitForWords(page, "movie-0");
        const tree = await page.locator("body").ariaSnapshot();
        assert.match(tree, /^- img "Animation, 320 by 200 pixels"$/m, tree);
        const words = tree.match(/^- status: (.+)$/m)?.[1];
        assert.ok(words, `no words in the tree:\n${tree}`);
        const shown = await player(page, "movie-0", "screen");
        assert.equal(words, shown.text.replace(/\s+/g, " "));
        // Every word comes from the file's own texts.
        for (const text of shown.text.split("\n")) {
            assert.ok(texts.some((t) => t.text.split("\n").includes(text)), `"${text}" is not a text of the demo`);
        }
        // The live region changes only with the words: a record of its changes over two
        // seconds of playback holds no two equal in a row.
        await page.evaluate(() => {
            const region = document.getElementById("movie-0").nextElementSibling;
            window.changes = [region.textContent];
            new MutationObserver(() => window.changes.push(region.textContent))
                .observe(region, { childList: true, characterData: true, subtree: true });
        });
        await page.waitForTimeout(2000);
        const changes = await page.evaluate(() => window.changes);
        for (let i = 1; i < changes.length; ++i) {
            assert.notEqual(changes[i], changes[i - 1], `announced "${changes[i]}" twice in a row`);
        }
        await page.close();
    });

    test("takes its name from the embedding's aria-label, alt or title", async () => {
        const page = await open("/pages/named.html");
        await page.waitForSelector("#plain canvas");
        const names = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll(".qvn-player")]
            .map((box) => [box.id, [box.getAttribute("role"), box.getAttribute("aria-label")]])));
        assert.deepEqual(names, {
            labelled: ["img", "The company logo turning"],
            alt: ["img", "A spinning globe"],
            titled: ["img", "Welcome banner"],
            plain: ["img", "Animation, 100 by 60 pixels"],
        });
        await page.close();
    });

    test("Tab reaches it with its focus shown; Space pauses and carries on, Enter too", async () => {
        const page = await open("/index.html");
        await waitForWords(page, "movie-0");
        await page.keyboard.press("Tab");
        const focus = await page.evaluate(() => {
            const active = document.activeElement;
            return { id: active.id, visible: active.matches(":focus-visible"), outline: getComputedStyle(active).outlineStyle };
        });
        assert.deepEqual(focus, { id: "movie-0", visible: true, outline: "solid" });
        assert.ok(new Set(await digestsOver(page, "movie-0", 6, 120)).size > 2, "the animation does not play");

        for (const key of [" ", "Enter"]) {
            await page.keyboard.press(key);
            await page.waitForTimeout(150);
            assert.equal(new Set(await digestsOver(page, "movie-0", 6, 100)).size, 1,
                `the animation went on after ${JSON.stringify(key)}`);
            assert.equal(await page.getAttribute("#movie-0", "aria-label"), `Animation, 320 by 200 pixels${paused}`);
            await page.keyboard.press(key);
            await page.waitForTimeout(150);
            assert.ok(new Set(await digestsOver(page, "movie-0", 6, 120)).size > 2,
                `the animation did not carry on after a second ${JSON.stringify(key)}`);
            assert.equal(await page.getAttribute("#movie-0", "aria-label"), "Animation, 320 by 200 pixels");
        }
        // The page did not scroll for the Space key.
        assert.equal(await page.evaluate(() => window.scrollY), 0);
        await page.close();
    });

    test("with reduced motion it starts paused on its first frame until Enter", async () => {
        const texts = demoTexts();
        const firstFrame = texts.filter((t) => t.frames.includes(1)).map((t) => t.text);
        // The engine in its worker, and on the page.
        for (const [path, id] of [["/index.html", "movie-0"], ["/pages/responsive.html?worker=no", "movie"]]) {
            const page = await open(path, { reducedMotion: "reduce" });
            await waitForWords(page, id);
            await page.waitForFunction((id) => document.getElementById(id).qvnPlayer.screen.paused,
                id, { timeout: 5000 });
            assert.equal(await player(page, id, "inWorker"), path === "/index.html", path);
            assert.equal(await page.getAttribute(`#${id}`, "aria-label"), `Animation, 320 by 200 pixels${paused}`);
            assert.deepEqual((await player(page, id, "screen")).text.split("\n"), firstFrame, path);
            assert.equal(new Set(await digestsOver(page, id, 6, 100)).size, 1, `${path}: the animation moved`);
            await page.focus(`#${id}`);
            await page.keyboard.press("Enter");
            await page.waitForTimeout(150);
            assert.ok(new Set(await digestsOver(page, id, 6, 120)).size > 2, `${path}: Enter did not start it`);
            assert.equal((await player(page, id, "screen")).paused, false, path);
            await page.close();
        }
    });
});

describe("boxes of missing sounds", { skip: awaitingPlayer }, () => {
    // The demo asks for sound 1 at its first frame; /nowhere/ has no sounds.
    async function boxesOf(path, id) {
        const page = await open(path);
        const logged = [];
        page.on("console", (message) => {
            if (message.type() === "info" && message.text().startsWith("qvn: ")) logged.push(message.text());
        });
        await waitForWords(page, id);
        await page.waitForTimeout(1500);
        return { page, logged };
    }

    test("quiet: no dialog, each box once on the console, and the animation plays on", async () => {
        // The element's setting, the page's, and the loader's options, with the engine in its
        // worker and on the page.
        for (const path of ["/pages/boxes-quiet.html", "/pages/boxes-page-quiet.html", "/pages/boxes-loader.html",
            "/pages/boxes-loader.html?worker=no"]) {
            const { page, logged } = await boxesOf(path, "movie");
            assert.equal(await player(page, "movie", "inWorker"), !path.endsWith("worker=no"), path);
            assert.equal(await page.locator("#movie .qvn-dialog").count(), 0, `${path}: a dialog is shown`);
            const quiet = await player(page, "movie", "quietBoxes");
            assert.ok(quiet.length >= 2, `${path}: ${quiet.length} quiet boxes`);
            assert.equal(quiet[0].caption, "NPQVN16");
            assert.match(quiet[0].text, /^open C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\1\.WAV type waveaudio alias mci0:\n\S/);
            assert.match(quiet[1].text, /^play mci0 notify:\n\S/);
            assert.deepEqual(logged.slice(0, 2), quiet.slice(0, 2).map((box) =>
                `qvn: ${server.origin}/demo.qvn: ${box.caption}: ${box.text.replace(/\n/g, " ")}`), path);
            assert.ok(new Set(await digestsOver(page, "movie", 5, 120)).size > 1, `${path}: the animation waits`);
            await page.close();
        }
    });

    test("faithful: the boxes are dialogs, also beside a quiet player", async () => {
        for (const [path, id] of [["/pages/boxes.html", "movie"], ["/pages/boxes-page-quiet.html", "faithful"]]) {
            const page = await open(path);
            await page.waitForSelector(`#${id} .qvn-dialog`, { timeout: 10000 });
            assert.match(await page.textContent(`#${id} .qvn-dialog .qvn-text`), /^open C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\1\.WAV /);
            assert.deepEqual(await player(page, id, "quietBoxes"), []);
            // While a box is open the player is a group, so that the box is read.
            assert.equal(await page.getAttribute(`#${id}`, "role"), "group");
            assert.match(await page.locator("body").ariaSnapshot(), /- alertdialog/);
            await page.close();
        }
    });
});
