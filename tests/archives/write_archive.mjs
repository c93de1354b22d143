// Writes a WARC file with warcio, a WARC writer independent of the project, from a
// description in JSON:
//
//   node write_archive.mjs DESCRIPTION.json
//
//   {"output": "site.warc.gz", "gzip": true, "warcVersion": "WARC/1.1",
//    "records": [{"type": "response", "url": "http://example.com/a.qvn",
//                 "date": "2001-05-03T10:00:00Z", "file": "a.qvn",
//                 "contentType": "video/qvn", "status": 200,
//                 "chunked": false, "contentEncoding": "gzip"}, ...]}
//
// A response carries the file as its HTTP body, gzip-compressed when contentEncoding is
// "gzip" and in chunks of 1000 bytes when chunked is true, as a server sent it; a resource
// carries the file as it is. Every record is its own gzip member when gzip is true.
import { readFileSync, writeFileSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { WARCRecord, WARCSerializer } from "warcio";

function chunked(bytes) {
    const parts = [];
    for (let at = 0; at < bytes.length; at += 1000) {
        const piece = bytes.subarray(at, at + 1000);
        parts.push(Buffer.from(piece.length.toString(16) + "\r\n"), piece, Buffer.from("\r\n"));
    }
    parts.push(Buffer.from("0\r\n\r\n"));
    return Buffer.concat(parts);
}

async function main() {
    const description = JSON.parse(readFileSync(process.argv[2], "utf8"));
    const warcVersion = description.warcVersion || "WARC/1.1";
    const gzip = Boolean(description.gzip);
    const out = [];
    const info = await WARCRecord.createWARCInfo(
        { filename: description.output, warcVersion },
        { software: "warcio.js" });
    out.push(await WARCSerializer.serialize(info, { gzip }));
    for (const entry of description.records) {
        let body = readFileSync(entry.file);
        const httpHeaders = {};
        if (entry.contentType) {
            httpHeaders["Content-Type"] = entry.contentType;
        }
        if (entry.contentEncoding === "gzip") {
            body = gzipSync(body);
            httpHeaders["Content-Encoding"] = "gzip";
        }
        if (entry.chunked) {
            body = chunked(body);
            httpHeaders["Transfer-Encoding"] = "chunked";
        } else if (entry.type === "response") {
            httpHeaders["Content-Length"] = String(body.length);
        }
        const options = { url: entry.url, date: entry.date, type: entry.type, warcVersion };
        if (entry.type === "response") {
            options.httpHeaders = httpHeaders;
            options.statusline = `HTTP/1.0 ${entry.status || 200} ${entry.status && entry.status !== 200 ? "Not Found" : "OK"}`;
        } else {
            options.warcHeaders = { "Content-Type": entry.contentType || "application/octet-stream" };
        }
        const record = WARCRecord.create(options, [new Uint8Array(body)]);
        out.push(await WARCSerializer.serialize(record, { gzip }));
    }
    writeFileSync(description.output, Buffer.concat(out.map((part) => Buffer.from(part))));
}

main().catch((error) => {
    console.error(`write_archive: ${error.stack || error}`);
    process.exit(1);
});
