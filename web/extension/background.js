// The extension's background: it keeps the sites the toolbar switch has turned off, and
// registers the loader as a content script of the page's own world in every frame of
// every other site. It runs at the very start of each page, before the page's own scripts,
// so that their tests for the plug-in find it; the sites turned off are left out of the
// registration.
const api = globalThis.browser ?? globalThis.chrome;
const SCRIPT_ID = "qvn-loader";

async function sitesOff() {
    const { off } = await api.storage.local.get("off");
    return Array.isArray(off) ? off : [];
}

function siteOf(url) {
    try {
        const { protocol, hostname } = new URL(url);
        return protocol === "http:" || protocol === "https:" ? hostname : null;
    } catch {
        return null;
    }
}

async function register() {
    const script = {
        id: SCRIPT_ID, js: ["qvn-loader.js"], matches: ["<all_urls>"], runAt: "document_start", allFrames: true,
        world: "MAIN",
    };
    const off = await sitesOff();
    if (off.length) script.excludeMatches = off.map((site) => `*://${site}/*`);
    // Registered afresh: an update would keep the sites left out before.
    const existing = await api.scripting.getRegisteredContentScripts({ ids: [SCRIPT_ID] });
    if (existing.length) await api.scripting.unregisterContentScripts({ ids: [SCRIPT_ID] });
    await api.scripting.registerContentScripts([script]);
}

async function showState(tabId, url) {
    const site = siteOf(url);
    const off = site !== null && (await sitesOff()).includes(site);
    await api.action.setBadgeText({ tabId, text: off ? "off" : "" });
    await api.action.setTitle({
        tabId,
        title: off ? "qvn animations: off for this site (click to turn on)"
            : "qvn animations: on for this site (click to turn off)",
    });
}

// Turns the player on or off for a site (a host name); pages opened from then on follow.
async function setSite(site, on) {
    const off = new Set(await sitesOff());
    if (on) off.delete(site); else off.add(site);
    await api.storage.local.set({ off: [...off] });
    await register();
}

// The toolbar switch: turns the player off for the tab's site, or on again, and reloads
// the tab so that its page follows.
async function switchSite(tab) {
    const site = siteOf(tab.url);
    if (site === null) return;
    await setSite(site, (await sitesOff()).includes(site));
    await showState(tab.id, tab.url);
    await api.tabs.reload(tab.id);
}
globalThis.switchSite = switchSite;

const ready = register();

api.runtime.onInstalled.addListener(() => ready.then(register));
api.runtime.onStartup?.addListener(() => ready.then(register));
api.action.onClicked.addListener((tab) => switchSite(tab).catch((error) => console.warn("qvn:", error)));
api.tabs.onUpdated.addListener((tabId, change, tab) => {
    if (change.url || change.status === "loading") showState(tabId, tab.url).catch(() => {});
});
