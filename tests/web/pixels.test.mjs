// Same pixels as the desktop: the WebAssembly build's offline run of the whole demo under
// node gives the same hash for every frame, and for the soundtrack, as the native build's.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';

import { root } from './support.mjs';

function run(command, args) {
    return new Promise((resolve, reject) => {
        const child = spawn(command, args, { cwd: path.join(root, 'build'), stdio: ['ignore', 'pipe', 'inherit'] });
        let out = '';
        child.stdout.setEncoding('utf8');
        child.stdout.on('data', (text) => { out += text; });
        child.on('error', reject);
        child.on('close', (code) => resolve({ code, lines: out.trimEnd().split('\n') }));
    });
}

test('the browser build draws every frame of the offline demo as the native build does', { timeout: 300000 }, async () => {
    const [native, web] = await Promise.all([
        run(path.join(root, 'build', 'tools', 'framehash', 'tarvinox-framehash'), []),
        run(process.execPath, [path.join(root, 'build-web', 'cmake', 'tools', 'framehash', 'tarvinox-framehash.js')]),
    ]);
    assert.equal(native.code, 0);
    assert.equal(web.code, 0);
    assert.ok(native.lines.length > 15000, `only ${native.lines.length} lines from the native run`);
    const frames = (lines) => lines.filter((line) => /^\d/.test(line));
    const nativeFrames = frames(native.lines);
    const webFrames = frames(web.lines);
    const first = nativeFrames.findIndex((line, i) => line !== webFrames[i]);
    assert.equal(first, -1, `first different frame: native "${nativeFrames[first]}", web "${webFrames[first]}"`);
    assert.equal(webFrames.length, nativeFrames.length);
    assert.deepEqual(web.lines.filter((line) => !/^\d/.test(line)), native.lines.filter((line) => !/^\d/.test(line)),
        'the soundtrack or the exit status differ');
});
