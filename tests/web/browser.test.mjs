// The browser version in Debian's Chromium, headless: the title card before the click, the
// click that starts sound and demo, frames that advance, the scene that moves on when the
// soundtrack strikes its first end marker, and a key press that ends the demo.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { openSite, root, site, waitInPage } from './support.mjs';

let session;
let page;
before(async () => {
    session = await openSite();
    page = await session.browser.newPage();
    // 1000x760 fits three whole multiples of 320x240.
    await page.setViewport({ width: 1000, height: 760 });
    page.on('pageerror', (error) => console.error('page error:', error.message));
});
after(async () => {
    if (session)
        await session.close();
});

// The canvas's own 320x240 pixels, as 0xRRGGBB numbers.
function canvasPixels() {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, 320, 240).data;
    const pixels = new Array(320 * 240);
    for (let i = 0; i < pixels.length; ++i)
        pixels[i] = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
    return pixels;
}

test('before the click the page shows the title card, image 1, with its "click to start" line', async () => {
    await page.goto(session.url, { waitUntil: 'load' });
    await waitInPage(page, 'the title card', () => window.tarvinox.page.firstPicture !== null, undefined, 10000);
    const state = await page.evaluate(() => ({
        state: window.tarvinox.page.state,
        prompt: document.getElementById('prompt').textContent,
        hidden: document.getElementById('prompt').classList.contains('hidden'),
        width: document.getElementById('screen').style.width,
        height: document.getElementById('screen').style.height,
        scene: window.tarvinox.scene(),
    }));
    assert.equal(state.prompt, 'click to start');
    assert.equal(state.hidden, false);
    assert.equal(state.scene, 0);
    // Whole multiples, 4:3: three times 320x240 in a 1000x760 window.
    assert.equal(state.width, '960px');
    assert.equal(state.height, '720px');

    // The picture is data1.dat: an 18-byte header, then BGR rows, bottom row first.
    const file = readFileSync(path.join(site, 'data', 'data1.dat'));
    const shown = await page.evaluate(canvasPixels);
    for (const [x, y] of [[0, 0], [160, 120], [319, 239], [37, 201], [290, 13]]) {
        const s = 18 + ((239 - y) * 320 + x) * 3;
        const expected = (file[s + 2] << 16) | (file[s + 1] << 8) | file[s];
        assert.equal(shown[y * 320 + x], expected, `pixel (${x}, ${y})`);
    }
});

test('a click starts the sound and the demo; frames advance; an end marker moves the scene on', { timeout: 90000 }, async () => {
    await waitInPage(page, 'the demo to load', () => window.tarvinox.page.state === 'ready', undefined, 30000);
    await page.click('#screen');
    await waitInPage(page, 'the demo to start', () => window.tarvinox.page.state === 'playing', undefined, 10000);
    assert.equal(await page.evaluate(() => document.getElementById('prompt').classList.contains('hidden')), true);
    assert.equal(await page.evaluate(() => window.tarvinox.audioState()), 'running');

    // The demo shows image 1 itself, holds it for seven seconds, then the first scene runs.
    await waitInPage(page, 'scene 1', () => window.tarvinox.scene() === 1, undefined, 20000);
    const frames1 = await page.evaluate(() => window.tarvinox.page.frames);
    const picture1 = await page.evaluate(canvasPixels);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const frames2 = await page.evaluate(() => window.tarvinox.page.frames);
    const picture2 = await page.evaluate(canvasPixels);
    assert.ok(frames2 - frames1 >= 10, `only ${frames2 - frames1} frames in a second`);
    assert.notDeepEqual(picture2, picture1, 'the picture did not change');

    // The music plays: the audio clock moves and the queue is being heard.
    const heard1 = await page.evaluate(() => Module.tarvinoxAudio.heard());
    await new Promise((resolve) => setTimeout(resolve, 500));
    const heard2 = await page.evaluate(() => Module.tarvinoxAudio.heard());
    assert.ok(heard2 > heard1 + 44100 * 0.2, `the audio moved from ${heard1} to ${heard2} frames`);

    // The soundtrack strikes its first end marker about 31 s after the music starts: the
    // scene moves on through the real sync path, the audio clock less its latency.
    await waitInPage(page, 'scene 2', () => window.tarvinox.scene() >= 2, undefined, 60000);
    const heardAtScene2 = await page.evaluate(() => Module.tarvinoxAudio.heard() / 44100);
    assert.ok(heardAtScene2 > 29 && heardAtScene2 < 34, `scene 2 began at ${heardAtScene2} s of music`);

    // A picture for the README, two seconds into scene 2.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const shots = path.join(root, 'build-web', 'screenshots');
    mkdirSync(shots, { recursive: true });
    await (await page.$('#screen')).screenshot({ path: path.join(shots, 'web.png') });
});

test('a key press ends the demo', async () => {
    await page.keyboard.press('Space');
    await waitInPage(page, 'the end', () => window.tarvinox.page.state === 'ended', undefined, 10000);
    const framesAtEnd = await page.evaluate(() => window.tarvinox.page.frames);
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await page.evaluate(() => window.tarvinox.page.frames), framesAtEnd, 'frames went on after the end');
});

test('without AudioWorklet (a page served over plain http from another host) the sound plays through a ScriptProcessor', { timeout: 60000 }, async () => {
    const other = await session.browser.newPage();
    try {
        await other.evaluateOnNewDocument(() => {
            Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });
        });
        await other.goto(session.url, { waitUntil: 'load' });
        await waitInPage(other, 'the demo to load', () => window.tarvinox.page.state === 'ready', undefined, 30000);
        await other.click('#screen');
        await waitInPage(other, 'scene 1', () => window.tarvinox.scene() === 1, undefined, 20000);
        assert.equal(await other.evaluate(() => Module.tarvinoxAudio.blockFrames), 2048);
        const heard = await waitInPage(other, 'a second of music heard',
            () => Module.tarvinoxAudio.heard() > 44100 && Module.tarvinoxAudio.heard(), undefined, 10000);
        assert.ok(heard <= await other.evaluate(() => Module.tarvinoxAudio.pushed));
    } finally {
        await other.close();
    }
});
