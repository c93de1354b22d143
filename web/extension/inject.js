// Runs at the start of every page and frame of a site the player is on for: adds the
// loader to the page's own world, where the page's detection scripts and embeddings are.
// Given inline, the loader runs at once, before any script of the page; where the page's
// rules forbid inline scripts it is added by its address instead.
(() => {
    const api = globalThis.browser ?? globalThis.chrome;
    const address = api.runtime.getURL("qvn-loader.js");
    const root = document.documentElement || document;
    const add = (fill) => {
        const script = document.createElement("script");
        script.setAttribute("data-qvn-base", api.runtime.getURL(""));
        fill(script);
        (document.head || root).appendChild(script);
        return script;
    };
    let source = null;
    try {
        const request = new XMLHttpRequest();
        request.open("GET", address, false);
        request.send(null);
        source = request.responseText || null;
    } catch {
        source = null;
    }
    if (source) {
        add((script) => { script.textContent = `${source}\n//# sourceURL=${address}`; }).remove();
        if (root.hasAttribute?.("data-qvn-loader")) return;
    }
    add((script) => { script.src = address; });
})();
