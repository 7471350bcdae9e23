// Serves a folder over HTTP on localhost: node scripts/web-server.mjs FOLDER [PORT]
// A plain static server for the browser version (build-web/site); any web server does as well.
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.dat': 'application/octet-stream',
};

// Starts serving root on port (0: any free port) at 127.0.0.1; resolves to the server.
export function serve(root, port) {
    const base = path.resolve(root);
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
        try {
            const info = await stat(file);
            if (!info.isFile())
                throw new Error('not a file');
            response.writeHead(200, {
                'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                'Content-Length': info.size,
                'Cache-Control': 'no-cache',
            });
            if (request.method === 'HEAD')
                response.end();
            else
                createReadStream(file).pipe(response);
        } catch {
            response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        }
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
