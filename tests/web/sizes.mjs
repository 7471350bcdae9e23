// The site's size as it lies and as the project's server sends it (brotli, gzip), each file
// asked for as a browser asks.
//   node tests/web/sizes.mjs [--readme README.md]   prints them; with --readme, writes them
//                                                   into the README between its size markers
// (scripts/web --sizes builds the site first)
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../../scripts/web-server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = process.env.TARVINOX_ROOT || path.resolve(here, '../..');
export const site = path.join(root, 'build-web', 'site');
// The most the site may take to send, compressed.
export const kSiteBudget = 4e6;

// The files under folder, as paths relative to it with '/' between names.
export function filesUnder(folder, prefix = '') {
    return readdirSync(path.join(folder, prefix)).sort().flatMap((name) => {
        const relative = prefix ? `${prefix}/${name}` : name;
        return statSync(path.join(folder, relative)).isDirectory() ? filesUnder(folder, relative) : [relative];
    });
}

// GET url with an Accept-Encoding header; resolves to {status, headers, body} with the body
// as sent (not decoded).
export function getRaw(url, acceptEncoding) {
    return new Promise((resolve, reject) => {
        const headers = acceptEncoding === undefined ? {} : { 'Accept-Encoding': acceptEncoding };
        request(url, { headers }, (response) => {
            const pieces = [];
            response.on('data', (piece) => pieces.push(piece));
            response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(pieces) }));
            response.on('error', reject);
        }).on('error', reject).end();
    });
}

// Bytes of each kind: {files, raw, data, wasm, br, gzip}, br and gzip as the server sends them.
export async function siteSizes(folder = site) {
    const server = await serve(folder, 0);
    const base = `http://127.0.0.1:${server.address().port}/`;
    const sizes = { files: 0, raw: 0, data: 0, wasm: 0, br: 0, gzip: 0 };
    try {
        for (const name of filesUnder(folder)) {
            const bytes = readFileSync(path.join(folder, name)).length;
            sizes.files += 1;
            sizes.raw += bytes;
            if (name.startsWith('data/'))
                sizes.data += bytes;
            if (name.endsWith('.wasm'))
                sizes.wasm += bytes;
            for (const encoding of ['br', 'gzip'])
                sizes[encoding] += (await getRaw(base + name, encoding)).body.length;
        }
    } finally {
        await new Promise((resolve) => server.close(resolve));
    }
    return sizes;
}

const mb = (bytes) => (bytes / 1e6).toFixed(2) + ' MB';

// The README's sentence on the sizes.
export function sizesSentence(sizes) {
    return `The site is ${mb(sizes.raw)} as it lies (${mb(sizes.data)} of data files, a ${mb(sizes.wasm)} ` +
        `WebAssembly file); \`scripts/web\`'s server sends it compressed as the browser asks: ` +
        `${mb(sizes.br)} with brotli, ${mb(sizes.gzip)} with gzip.`;
}

if (import.meta.url === `file://${process.argv[1]}`) {
    const sizes = await siteSizes();
    const sentence = sizesSentence(sizes);
    console.log(sentence);
    const at = process.argv.indexOf('--readme');
    if (at >= 0) {
        const readme = process.argv[at + 1];
        const text = readFileSync(readme, 'utf8');
        const marked = /(<!-- sizes: scripts\/web --sizes writes this line -->\n)[^\n]*\n/;
        if (!marked.test(text)) {
            console.error(`${readme} has no line after "<!-- sizes: scripts/web --sizes writes this line -->"`);
            process.exit(1);
        }
        writeFileSync(readme, text.replace(marked, (all, marker) => marker + sentence + '\n'));
        console.log(`written into ${readme}`);
    }
    if (sizes.br > kSiteBudget || sizes.gzip > kSiteBudget) {
        console.error(`the site takes more than ${mb(kSiteBudget)} to send`);
        process.exit(1);
    }
}
