// qvn-loader.js: the one file a page, a replay system or a browser extension adds to play
// qvn animations embedded the old way. A classic script, so that it can be added with a
// plain <script src="..."> or injected into a page.
//
// At once, before the page's later scripts run, it offers the plug-in to the page's
// detection scripts as the old browsers did: navigator.mimeTypes["video/qvn"] and an entry
// of navigator.plugins, made from the plug-in module's registration. Then it loads the
// player's page side (qvn.js) from beside its own address and starts it on the page once
// the page is parsed, so embeddings the page wrote with document.write while loading play
// too.
//
// Options for every player: an object in window.qvnOptions set before this script, and/or
// JSON in the script element's data-qvn-options attribute; base (or the element's
// data-qvn-base) names the folder of the player's files when this script is not there.
(function () {
    "use strict";
    if (window.qvnLoader) return; // a page and an extension may both add it

    // The plug-in's registration, written in by the build from the module's own data.
    // @QVN_REGISTRATION@

    const script = document.currentScript;
    // A script run without an element of its own (an extension's content script in the
    // page's world) learns its address from where its code is running.
    function ownAddress() {
        const match = /((?:https?|chrome-extension|moz-extension|safari-web-extension):\/\/[^\s)]+?)(?::\d+){1,2}\)?\s*$/m
            .exec(new Error().stack || "");
        return match ? match[1] : null;
    }
    const own = (name) => (script && script.getAttribute(name)) || null;
    let options = Object.assign({}, window.qvnOptions);
    try {
        options = Object.assign(options, JSON.parse(own("data-qvn-options") || "{}"));
    } catch (error) {
        console.warn("qvn: data-qvn-options is not JSON", error);
    }
    const base = new URL(options.base || own("data-qvn-base") || (script && script.src) || ownAddress() || "./",
        document.baseURI);
    base.hash = "";
    base.search = "";
    base.pathname = base.pathname.replace(/[^/]*$/, "");
    options.base = base.href;

    // An object that looks like the browser's own plug-in records: built on their
    // prototypes where the browser still has them, with the values as own properties.
    function record(constructorName, values) {
        const Kind = window[constructorName];
        const made = Object.create(Kind ? Kind.prototype : Object.prototype);
        for (const [key, value] of Object.entries(values)) {
            Object.defineProperty(made, key, { value, enumerable: true, configurable: true });
        }
        return made;
    }

    // An array-like list with item(), namedItem() and entries by index and by name.
    function list(constructorName, entries, nameOf, extra) {
        const made = record(constructorName, Object.assign({
            length: entries.length,
            item: (index) => entries[index >>> 0] || null,
            namedItem: (name) => entries.find((entry) => nameOf(entry) === name) || null,
            [Symbol.iterator]: () => entries[Symbol.iterator](),
        }, extra));
        entries.forEach((entry, index) => {
            Object.defineProperty(made, index, { value: entry, enumerable: true, configurable: true });
            const name = nameOf(entry);
            if (name && !(name in made)) Object.defineProperty(made, name, { value: entry, configurable: true });
        });
        return made;
    }

    function offerPlugin() {
        const mime = record("MimeType", {
            type: REGISTRATION.type, description: REGISTRATION.description, suffixes: REGISTRATION.suffixes,
        });
        const plugin = record("Plugin", {
            name: REGISTRATION.name,
            description: `${REGISTRATION.description}, version ${REGISTRATION.version}`,
            filename: REGISTRATION.filename,
            length: 1,
            item: (index) => (index >>> 0 === 0 ? mime : null),
            namedItem: (name) => (name === mime.type ? mime : null),
            0: mime,
            [mime.type]: mime,
        });
        Object.defineProperty(mime, "enabledPlugin", { value: plugin, enumerable: true });
        const browserPlugins = navigator.plugins;
        const browserTypes = navigator.mimeTypes;
        const plugins = list("PluginArray", [...(browserPlugins || []), plugin], (entry) => entry.name, {
            // Asking the browser to look for new plug-ins changes nothing here.
            refresh: () => {
                try {
                    browserPlugins && browserPlugins.refresh();
                } catch {
                    // nothing to refresh
                }
            },
        });
        const types = list("MimeTypeArray", [...(browserTypes || []), mime], (entry) => entry.type);
        for (const [key, value] of [["plugins", plugins], ["mimeTypes", types]]) {
            try {
                Object.defineProperty(navigator, key, { get: () => value, configurable: true, enumerable: true });
            } catch (error) {
                console.warn(`qvn: navigator.${key} cannot be extended`, error);
            }
        }
    }

    offerPlugin();

    const loader = {
        base: base.href,
        options,
        registration: REGISTRATION,
        // The page side's module, once loaded and started.
        ready: null,
    };
    window.qvnLoader = loader;
    loader.ready = import(new URL("qvn.js", base).href).then((side) => new Promise((resolve) => {
        const begin = () => {
            side.start(document, options);
            resolve(side);
        };
        if (document.readyState === "loading") {
            document.addEventListener("DOMContentLoaded", begin, { once: true });
        } else {
            begin();
        }
    }), (error) => {
        console.warn(`qvn: the player could not be loaded from ${base.href}`, error);
        return null;
    });
})();
