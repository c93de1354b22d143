// Debian's Chromium, headless, driven by playwright-core; never a downloaded browser.
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

export function findChromium() {
    if (process.env.QVN_CHROMIUM) return process.env.QVN_CHROMIUM;
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
        try {
            return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
        } catch {
            // not on PATH
        }
    }
    throw new Error("no Chromium on PATH: install Debian's chromium or set QVN_CHROMIUM");
}

const ARGS = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync",
    // The policy users have: a page makes sound once it has been touched (headless
    // Chromium may still allow it at once).
    "--autoplay-policy=user-gesture-required"];

export function launch() {
    return chromium.launch({ executablePath: findChromium(), headless: true, args: ARGS });
}

// A browser with an unpacked extension loaded, in a profile of its own (extensions need
// a persistent profile; Chromium's headless mode loads them).
export function launchWithExtension(extension, profile) {
    return chromium.launchPersistentContext(profile, {
        executablePath: findChromium(),
        headless: true,
        args: [...ARGS, `--disable-extensions-except=${extension}`, `--load-extension=${extension}`],
    });
}

// A new page of the browser (or extension context) at that address, with Playwright's
// page options (reducedMotion, ...); the page's errors are shown in the test's output.
export async function openPage(browser, address, options = {}) {
    const page = await browser.newPage(options);
    page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
    await page.goto(address);
    return page;
}
