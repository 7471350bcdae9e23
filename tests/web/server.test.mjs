// The site's server: it sends each file compressed as the browser asks, the bytes decode to
// the file itself, and the whole site stays within its budget to send.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { chooseEncoding, serve } from '../../scripts/web-server.mjs';
import { filesUnder, getRaw, kSiteBudget, site, siteSizes } from './sizes.mjs';

test('the encoding follows the Accept-Encoding header: brotli first, then gzip, q=0 refuses', () => {
    const cases = [
        [undefined, 'identity'],
        ['', 'identity'],
        ['gzip, deflate, br', 'br'],
        ['gzip, deflate, br, zstd', 'br'],
        ['gzip', 'gzip'],
        ['br;q=0, gzip;q=0.5', 'gzip'],
        ['BR', 'br'],
        ['deflate', 'identity'],
        ['*', 'br'],
        ['*, br;q=0', 'gzip'],
        ['gzip;q=0, *;q=0', 'identity'],
        ['identity', 'identity'],
    ];
    for (const [header, expected] of cases)
        assert.equal(chooseEncoding(header), expected, `Accept-Encoding: ${header}`);
});

test('each file of the site decodes to itself under every encoding, within the budget', { timeout: 120000 }, async () => {
    const server = await serve(site, 0);
    const base = `http://127.0.0.1:${server.address().port}/`;
    const decoders = { br: brotliDecompressSync, gzip: gunzipSync, identity: (bytes) => bytes };
    try {
        const names = filesUnder(site);
        assert.ok(names.includes('tarvinox.wasm') && names.includes('data/data29.dat') && names.includes('icon.png'));
        for (const name of names) {
            const file = readFileSync(path.join(site, name));
            for (const [accept, encoding] of [['gzip, deflate, br', 'br'], ['gzip', 'gzip'], [undefined, 'identity']]) {
                const { status, headers, body } = await getRaw(base + name, accept);
                assert.equal(status, 200, name);
                // A PNG is compressed already: it goes as it is.
                const sent = name.endsWith('.png') ? 'identity' : encoding;
                assert.equal(headers['content-encoding'], sent === 'identity' ? undefined : sent, `${name} asked with ${accept}`);
                assert.equal(headers.vary, 'Accept-Encoding');
                assert.equal(Number(headers['content-length']), body.length);
                assert.ok(decoders[sent](body).equals(file), `${name} as ${sent} is not the file`);
            }
        }
        assert.equal((await getRaw(base + 'data/data30.dat', 'br')).status, 404);
        assert.equal((await getRaw(base + 'data/', 'br')).status, 404);
    } finally {
        await new Promise((resolve) => server.close(resolve));
    }
    const sizes = await siteSizes(site);
    for (const encoding of ['br', 'gzip'])
        assert.ok(sizes[encoding] <= kSiteBudget, `the site takes ${sizes[encoding]} bytes to send with ${encoding}`);
    assert.ok(sizes.br < sizes.raw / 2, `brotli sends ${sizes.br} of ${sizes.raw} bytes`);
});
