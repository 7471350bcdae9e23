// Serves a folder over HTTP on localhost: node scripts/web-server.mjs FOLDER [PORT]
// A plain static server for the browser version (build-web/site) that compresses what it
// sends, brotli or gzip as the browser asks; any web server that does the same serves it as well.
import { stat, readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { promisify } from 'node:util';
import { brotliCompress, constants as zlibConstants, gzip } from 'node:zlib';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.dat': 'application/octet-stream',
};
// Already compressed: sent as they are.
const stored = new Set(['.png']);

// Brotli at quality 5 compresses the site within a few percent of its best in a second or
// two; quality 11 takes a minute on a small machine.
const encoders = {
    br: (bytes) => promisify(brotliCompress)(bytes, {
        params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 5, [zlibConstants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }),
    gzip: (bytes) => promisify(gzip)(bytes, { level: 9 }),
};

// The encoding to send for an Accept-Encoding header: br, else gzip, else none ('identity').
// A coding is accepted when named (or matched by '*') with a q-value above 0.
export function chooseEncoding(header) {
    const weights = new Map();
    for (const part of (header || '').split(',')) {
        const [name, ...parameters] = part.trim().toLowerCase().split(';');
        if (!name)
            continue;
        let q = 1;
        for (const parameter of parameters) {
            const match = /^\s*q\s*=\s*([0-9.]+)\s*$/.exec(parameter);
            if (match)
                q = Number(match[1]);
        }
        weights.set(name, q);
    }
    const accepts = (name) => (weights.get(name) ?? weights.get('*') ?? 0) > 0;
    return ['br', 'gzip'].find(accepts) || 'identity';
}

// Starts serving root on port (0: any free port) at 127.0.0.1; resolves to the server.
export function serve(root, port) {
    const base = path.resolve(root);
    // Compressed files, kept while the file's size and time stay the same.
    const compressed = new Map();
    function body(file, info, encoding) {
        if (encoding === 'identity')
            return readFile(file);
        const key = `${encoding}:${file}`;
        const kept = compressed.get(key);
        if (kept && kept.size === info.size && kept.mtimeMs === info.mtimeMs)
            return kept.bytes;
        const bytes = readFile(file).then(encoders[encoding]);
        compressed.set(key, { size: info.size, mtimeMs: info.mtimeMs, bytes });
        bytes.catch(() => compressed.delete(key));
        return bytes;
    }

    const server = createServer(async (request, response) => {
        let name;
        try {
            name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        } catch {
            response.writeHead(400).end();
            return;
        }
        if (name.endsWith('/'))
            name += 'index.html';
        const file = path.join(base, path.normalize(name));
        if (file !== base && !file.startsWith(base + path.sep)) {
            response.writeHead(403).end();
            return;
        }
        let info;
        try {
            info = await stat(file);
            if (!info.isFile())
                throw new Error('not a file');
        } catch {
            response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
            return;
        }
        const extension = path.extname(file);
        const encoding = stored.has(extension) ? 'identity' : chooseEncoding(request.headers['accept-encoding']);
        let bytes;
        try {
            bytes = await body(file, info, encoding);
        } catch {
            response.writeHead(500, { 'Content-Type': 'text/plain' }).end('could not read the file\n');
            return;
        }
        const headers = {
            'Content-Type': types[extension] || 'application/octet-stream',
            'Content-Length': bytes.length,
            'Cache-Control': 'no-cache',
            'Vary': 'Accept-Encoding',
        };
        if (encoding !== 'identity')
            headers['Content-Encoding'] = encoding;
        response.writeHead(200, headers);
        response.end(request.method === 'HEAD' ? undefined : bytes);
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => resolve(server));
    });
}

if (import.meta.url === `file://${process.argv[1]}`) {
    const [root, port = '8080'] = process.argv.slice(2);
    if (!root) {
        console.error('usage: node web-server.mjs FOLDER [PORT]');
        process.exit(2);
    }
    const server = await serve(root, Number(port));
    console.log(`Tarvinox is served at http://localhost:${server.address().port}/ (Ctrl+C stops it)`);
}
