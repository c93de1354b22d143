// How soon the first frame is on screen after the first block of the file has arrived, in
// Debian's headless Chromium: the demo page served slowly, opened a number of times in a
// fresh page each (--runs N, default 10). Prints each time, the median and the worst,
// against the player's target of 300 ms on this machine.
import { existsSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { launch } from "../tests/browser.js";
import { startServer } from "../tests/server.js";

const target = 300;
const here = dirname(fileURLToPath(import.meta.url));
const { values } = parseArgs({ options: { runs: { type: "string", default: "10" }, help: { type: "boolean" } } });
if (values.help) {
    console.log("usage: node bench/first-frame.js [--runs N]\n" +
        "Measures the time from the first block's arrival to the first frame on screen.");
    process.exit(0);
}
const runs = Number(values.runs);
if (!Number.isInteger(runs) || runs < 1) {
    console.error("first-frame: --runs takes a whole number from 1");
    process.exit(2);
}
const site = resolve(process.env.QVN_WEB_SITE ?? join(here, "../../build/wasm/web/site"));
if (!existsSync(join(site, "qvn-player.wasm"))) {
    console.error(`first-frame: no player at ${site}: build the wasm preset first`);
    process.exit(1);
}

const server = await startServer({ site, pages: join(here, "../tests/pages") });
const browser = await launch();
const times = [];
try {
    for (let run = 0; run < runs; ++run) {
        const page = await browser.newPage();
        await page.goto(server.origin + "/pages/slow.html");
        await page.waitForFunction(() => document.getElementById("movie")?.qvnPlayer?.stats.firstFrameAt > 0,
            null, { timeout: 15000 });
        const stats = await page.evaluate(() => document.getElementById("movie").qvnPlayer.stats);
        times.push(stats.firstFrameAt - stats.firstChunkAt);
        await page.close();
    }
} finally {
    await browser.close();
    await server.close();
}
const sorted = [...times].sort((a, b) => a - b);
const median = sorted[Math.floor(sorted.length / 2)];
const worst = sorted[sorted.length - 1];
console.log(`first frame after the first block: ${times.map((t) => t.toFixed(1)).join(", ")} ms`);
console.log(`median ${median.toFixed(1)} ms, worst ${worst.toFixed(1)} ms (target ${target} ms): ` +
    (worst <= target ? "within the target" : "over the target"));
