// A small static server on the loopback address for the web tests: it serves the built
// site, the test pages, any site file slowly under /slow/ (?rate= bytes per second,
// default 2000), noting when each slow response has been sent in full, and any site file
// late under /late/ (after 2 seconds), noting when each was asked for and sent. Files
// given in `extra` (address -> { type, body }) are served as they are.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, resolve } from "node:path";

const TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
    ".wasm": "application/wasm", ".qvn": "video/qvn", ".wav": "audio/wav", ".txt": "text/plain",
    ".ttf": "font/ttf", ".fon": "application/octet-stream",
};

function inside(root, path) {
    const full = resolve(root, "." + normalize(decodeURIComponent(path)));
    return full.startsWith(resolve(root)) ? full : null;
}

export async function startServer({ site, pages, extra = new Map() }) {
    const slowFinished = new Map(); // path -> performance.now() when sent in full
    const late = new Map(); // path -> { asked, sent } in performance.now() time
    const server = createServer(async (request, response) => {
        const url = new URL(request.url, "http://localhost");
        let path = url.pathname;
        let slow = false;
        if (extra.has(path)) {
            const { type, body } = extra.get(path);
            response.writeHead(200, { "content-type": type, "content-length": body.length, "cache-control": "no-store" });
            response.end(body);
            return;
        }
        if (path.startsWith("/slow/")) {
            slow = true;
            path = path.slice(5);
        } else if (path.startsWith("/late/")) {
            const entry = { asked: performance.now(), sent: 0 };
            late.set(url.pathname, entry);
            await new Promise((done) => setTimeout(done, 2000));
            entry.sent = performance.now();
            path = path.slice(5);
        }
        const root = path.startsWith("/pages/") ? pages : site;
        const file = inside(root, path.startsWith("/pages/") ? path.slice(6) : path);
        let body;
        try {
            body = file && await readFile(file.endsWith("/") ? join(file, "index.html") : file);
        } catch {
            body = null;
        }
        if (!body) {
            response.writeHead(404, { "content-type": "text/plain" });
            response.end("not found");
            return;
        }
        const type = TYPES[extname(file).toLowerCase()] || "application/octet-stream";
        if (!slow) {
            response.writeHead(200, { "content-type": type, "content-length": body.length, "cache-control": "no-store" });
            response.end(body);
            return;
        }
        const rate = Number(url.searchParams.get("rate") || 2000);
        const piece = Math.max(1, Math.round(rate / 20));
        response.writeHead(200, { "content-type": type, "content-length": body.length, "cache-control": "no-store" });
        let sent = 0;
        const next = () => {
            if (response.destroyed) return;
            const end = Math.min(body.length, sent + piece);
            response.write(body.subarray(sent, end));
            sent = end;
            if (sent < body.length) {
                setTimeout(next, 50);
            } else {
                response.end();
                slowFinished.set(url.pathname, performance.now());
            }
        };
        next();
    });
    await new Promise((done) => server.listen(0, "127.0.0.1", done));
    const { port } = server.address();
    return {
        origin: `http://127.0.0.1:${port}`,
        slowFinished,
        late,
        close: () => new Promise((done) => { server.closeAllConnections?.(); server.close(done); }),
    };
}
