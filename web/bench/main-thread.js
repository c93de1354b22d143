// How much of the page's main thread the web player takes for each frame it plays, in
// Debian's headless Chromium: the demo page (the site's index.html) plays for a while
// (--seconds N, default 20) under the browser's own trace (its "toplevel" category only,
// which costs the page little), which records every task the renderer's main thread runs,
// whatever part of the page or the player runs it: timers, messages, drawing the page. The busy
// time of that thread, less the first second (loading and start), is divided by the frames
// the animation played meanwhile (--rate, the demo's 10 frames a second). Prints the time
// per frame, the busiest single task, and the verdict against the target of 1 ms.
import { existsSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { launch } from "../tests/browser.js";
import { startServer } from "../tests/server.js";

const target = 1.0;
const here = dirname(fileURLToPath(import.meta.url));
const { values } = parseArgs({
    options: {
        seconds: { type: "string", default: "20" },
        rate: { type: "string", default: "10" },
        help: { type: "boolean" },
    },
});
if (values.help) {
    console.log("usage: node bench/main-thread.js [--seconds N] [--rate FPS]\n" +
        "Measures the main thread's work per frame while the demo page plays.");
    process.exit(0);
}
const seconds = Number(values.seconds);
const rate = Number(values.rate);
if (!(seconds >= 3) || !(rate > 0)) {
    console.error("main-thread: --seconds takes a number from 3, --rate a frame rate above 0");
    process.exit(2);
}
const site = resolve(process.env.QVN_WEB_SITE ?? join(here, "../../build/wasm/web/site"));
if (!existsSync(join(site, "qvn-player.wasm"))) {
    console.error(`main-thread: no player at ${site}: build the wasm preset first`);
    process.exit(1);
}

const server = await startServer({ site, pages: join(here, "../tests/pages") });
const browser = await launch();
let trace;
try {
    const page = await browser.newPage();
    await browser.startTracing(page, {
        categories: ["toplevel"],
    });
    await page.goto(server.origin + "/index.html");
    await page.waitForTimeout(seconds * 1000);
    trace = JSON.parse((await browser.stopTracing()).toString("utf8"));
    await page.close();
} finally {
    await browser.close();
    await server.close();
}

const events = trace.traceEvents ?? trace;
// The renderer's main thread: the thread named CrRendererMain that ran the page's tasks.
const mainThreads = new Set(events
    .filter((e) => e.ph === "M" && e.name === "thread_name" && e.args?.name === "CrRendererMain")
    .map((e) => `${e.pid}:${e.tid}`));
// Its tasks, each counted once: a task run inside another is part of the outer one.
const tasks = [];
for (const e of events
    .filter((e) => e.ph === "X" && (e.name === "ThreadControllerImpl::RunTask" || e.name === "RunTask") &&
        mainThreads.has(`${e.pid}:${e.tid}`) && typeof e.dur === "number")
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur)) {
    const last = tasks[tasks.length - 1];
    if (!last || e.ts >= last.ts + last.dur) tasks.push(e);
}
if (tasks.length === 0) {
    console.error("main-thread: the trace holds no task of the page's main thread");
    process.exit(1);
}
const start = Math.min(...tasks.map((e) => e.ts));
const end = Math.max(...tasks.map((e) => e.ts + e.dur));
// Loading the page and starting the player take the first second; playback is what is
// measured.
const from = start + 1e6;
const playing = tasks.filter((e) => e.ts >= from);
const busy = playing.reduce((sum, e) => sum + e.dur, 0) / 1000; // ms
const span = (end - from) / 1e6; // s
const frames = span * rate;
const perFrame = busy / frames;
const busiest = Math.max(...playing.map((e) => e.dur)) / 1000;
console.log(`web player main thread: ${busy.toFixed(1)} ms busy in ${span.toFixed(1)} s ` +
    `(${(100 * busy / (span * 1000)).toFixed(2)}% of the thread), about ${frames.toFixed(0)} frames`);
console.log(`${perFrame.toFixed(3)} ms per frame, busiest task ${busiest.toFixed(2)} ms ` +
    `(target ${target} ms per frame): ${perFrame <= target ? "within the target" : "over the target"}`);
