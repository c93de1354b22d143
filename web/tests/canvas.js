// What a player shows, read out of the page for the web tests.

// The player's canvas as RGBA bytes, as the player's engine drew them.
export async function canvasPixels(page, id) {
    const shown = await page.evaluate(async (id) => {
        const pixels = await document.getElementById(id).qvnPlayer.pixels();
        return { width: pixels.width, height: pixels.height, data: Array.from(pixels.data) };
    }, id);
    return { width: shown.width, height: shown.height, data: Uint8Array.from(shown.data) };
}

// A digest of the canvas, taken in the page so that only the number comes back.
export function canvasDigest(page, id) {
    return page.evaluate(async (id) => {
        const { data } = await document.getElementById(id).qvnPlayer.pixels();
        let hash = 2166136261;
        for (let i = 0; i < data.length; ++i) hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
        return hash;
    }, id);
}

export function waitForFirstFrame(page, id, timeout = 10000) {
    return page.waitForFunction((id) => document.getElementById(id)?.qvnPlayer?.stats.firstFrameAt > 0,
        id, { timeout });
}

// Digests of the canvas taken every interval milliseconds.
export async function digestsOver(page, id, count, interval) {
    const digests = [];
    for (let i = 0; i < count; ++i) {
        digests.push(await canvasDigest(page, id));
        await page.waitForTimeout(interval);
    }
    return digests;
}
