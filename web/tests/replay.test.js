// A web archive replayed: a 1996-style page with its <embed>, its animation and its
// NAME_WAV/ sounds written into a WARC with warcio, replayed by wabac.js (the service
// worker replay engine) in Debian's Chromium with the loader as an injected script. The
// animation plays, and its sounds come out of the archive through the replay.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { WARCRecord, WARCSerializer } from "warcio";
import { launch, openPage } from "./browser.js";
import { startServer } from "./server.js";

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.env.QVN_WEB_SITE ?? join(here, "../../build/wasm/web/site"));
// The replay engine's service worker, as the package ships it beside its module.
const wabac = join(dirname(fileURLToPath(import.meta.resolve("@webrecorder/wabac"))), "sw.js");

const ARCHIVED = "http://www.quivern-zone.example/cool/";
const CAPTURED = "1996-10-15T12:00:00Z";
const TIMESTAMP = "19961015120000";
const PAGE = `<HTML>
<HEAD><TITLE>Welcome to the Quivern Zone!</TITLE></HEAD>
<BODY BGCOLOR="#FFFFFF" TEXT="#000000">
<CENTER>
<H1>Welcome to the Quivern Zone!</H1>
<EMBED SRC="intro.qvn" WIDTH=320 HEIGHT=200>
<NOEMBED><IMG SRC="getplugin.gif" ALT="Get the plug-in!"></NOEMBED>
<P>Best viewed with the plug-in, 640 x 480, 256 colours.</P>
</CENTER>
</BODY>
</HTML>
`;

async function response(url, type, body) {
    async function* content() {
        yield body;
    }
    const record = await WARCRecord.create({
        url, date: CAPTURED, type: "response", warcVersion: "WARC/1.1",
        httpHeaders: { "Content-Type": type, "Content-Length": String(body.length) },
        statusline: "HTTP/1.0 200 OK",
    }, content());
    return WARCSerializer.serialize(record);
}

// The archive: the page, its animation and its two sounds, as a crawler kept them.
async function makeArchive() {
    const info = await WARCRecord.createWARCInfo({ filename: "quivern-zone.warc", warcVersion: "WARC/1.1" },
        { software: "the qvn web tests" });
    const records = [
        await WARCSerializer.serialize(info),
        await response(ARCHIVED, "text/html", new TextEncoder().encode(PAGE)),
        await response(`${ARCHIVED}intro.qvn`, "video/qvn", readFileSync(join(site, "demo.qvn"))),
        await response(`${ARCHIVED}intro_WAV/1.WAV`, "audio/wav", readFileSync(join(site, "demo_WAV/1.WAV"))),
        await response(`${ARCHIVED}intro_WAV/2.WAV`, "audio/wav", readFileSync(join(site, "demo_WAV/2.WAV"))),
    ];
    return Buffer.concat(records.map((bytes) => Buffer.from(bytes)));
}

let server;
let browser;

before(async () => {
    assert.ok(existsSync(join(site, "qvn-loader.js")), `no loader at ${site}: build the wasm preset first`);
    const extra = new Map([
        ["/archive.warc", { type: "application/warc", body: await makeArchive() }],
        ["/replay/sw.js", { type: "text/javascript", body: readFileSync(wabac) }],
    ]);
    server = await startServer({ site, pages: join(here, "pages"), extra });
    browser = await launch();
});

after(async () => {
    await browser?.close();
    await server?.close();
});

describe("replay of a web archive", () => {
    test("the archived page replays with its animation playing and its sounds heard", async () => {
        const page = await openPage(browser, `${server.origin}/pages/replay.html`);
        const address = await page.evaluate((settings) => window.replay(settings), {
            collection: "quivern", archive: "/archive.warc", url: ARCHIVED, timestamp: TIMESTAMP,
            loader: `${server.origin}/qvn-loader.js`, player: `${server.origin}/`,
        });
        const frame = page.frames().find((candidate) => candidate.url() === address);
        assert.ok(frame, `no frame replays ${address}`);
        await frame.waitForFunction(() => document.querySelector(".qvn-player")?.qvnPlayer?.stats.firstFrameAt > 0,
            null, { timeout: 20000 });
        // The replay rewrote the <embed> into a frame that took the rest of the page as its
        // text; the player put it back after itself.
        assert.deepEqual(await frame.evaluate(() => [document.title,
            [...document.querySelectorAll(".qvn-player ~ p")].map((p) => p.textContent)]),
        ["Welcome to the Quivern Zone!", ["Best viewed with the plug-in, 640 x 480, 256 colours."]]);

        // The animation plays: its canvas shows a picture, and the picture moves.
        const digests = [];
        let colours = 0;
        for (let i = 0; i < 6; ++i) {
            const shown = await frame.evaluate(async () => {
                const { data } = await document.querySelector(".qvn-player").qvnPlayer.pixels();
                const seen = new Set();
                let hash = 2166136261;
                for (let k = 0; k < data.length; k += 4) {
                    seen.add((data[k] << 16) | (data[k + 1] << 8) | data[k + 2]);
                    for (let c = 0; c < 4; ++c) hash = Math.imul(hash ^ data[k + c], 16777619) >>> 0;
                }
                return { colours: seen.size, hash };
            });
            colours = Math.max(colours, shown.colours);
            digests.push(shown.hash);
            await page.waitForTimeout(150);
        }
        assert.ok(colours > 8, `the replayed animation shows no picture (${colours} colours)`);
        assert.ok(new Set(digests).size > 2, "the replayed animation does not play");

        // Its sounds are heard once the page has been touched, and came out of the archive
        // through the replay, as did the animation.
        await frame.click("h1");
        await frame.waitForFunction(async () => (await window.qvnLoader.ready).soundState().heard > 0,
            null, { timeout: 15000 });
        const replayed = `${server.origin}/replay/w/quivern/${TIMESTAMP}mp_/${ARCHIVED}`;
        const player = await frame.evaluate(() => {
            const { qvnPlayer } = document.querySelector(".qvn-player");
            return { files: qvnPlayer.stats.files, boxes: document.querySelectorAll(".qvn-dialog").length,
                arrived: qvnPlayer.stats.bytesArrived, complete: qvnPlayer.stats.complete };
        });
        assert.equal(player.boxes, 0, "the player reported a problem");
        const sound = player.files.find(([address]) => address.endsWith("/1.WAV"));
        assert.deepEqual(sound, [`${replayed}intro_WAV/1.WAV`, readFileSync(join(site, "demo_WAV/1.WAV")).length]);
        // Only the archive holds the animation under its archived address.
        assert.deepEqual([player.arrived, player.complete], [readFileSync(join(site, "demo.qvn")).length, true]);
        await page.close();
    });
});
