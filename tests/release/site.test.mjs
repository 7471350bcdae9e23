// The web zip of a release, unpacked and served as any static host would: the page shows the
// title card from its own data, and a click starts the demo, whose frames then advance.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { openSite, waitInPage } from '../web/support.mjs';

const site = process.env.TARVINOX_RELEASE_SITE;

let session;
let page;
before(async () => {
    assert.ok(site, 'TARVINOX_RELEASE_SITE names the unpacked site');
    session = await openSite(site);
    page = await session.browser.newPage();
    page.on('pageerror', (error) => console.error('page error:', error.message));
});
after(async () => {
    if (session)
        await session.close();
});

// The canvas's 320x240 pixels as 0xRRGGBB numbers.
function canvasPixels() {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 240).data;
    const pixels = new Array(320 * 240);
    for (let i = 0; i < pixels.length; ++i)
        pixels[i] = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
    return pixels;
}

test('the unpacked site shows its title card and plays after a click', { timeout: 90000 }, async () => {
    await page.goto(session.url, { waitUntil: 'load' });
    await waitInPage(page, 'the title card', () => window.tarvinox.page.firstPicture !== null, undefined, 20000);
    // data1.dat: an 18-byte header, then BGR rows, bottom row first.
    const file = readFileSync(path.join(site, 'data', 'data1.dat'));
    const shown = await page.evaluate(canvasPixels);
    let differ = 0;
    for (let y = 0; y < 240; ++y)
        for (let x = 0; x < 320; ++x) {
            const s = 18 + ((239 - y) * 320 + x) * 3;
            if (shown[y * 320 + x] !== ((file[s + 2] << 16) | (file[s + 1] << 8) | file[s]))
                ++differ;
        }
    assert.equal(differ, 0, `${differ} pixels of the title card differ from data1.dat`);

    await waitInPage(page, 'the demo to load', () => window.tarvinox.page.state === 'ready', undefined, 30000);
    await page.click('#screen');
    await waitInPage(page, 'scene 1', () => window.tarvinox.scene() === 1, undefined, 20000);
    const frames1 = await page.evaluate(() => window.tarvinox.page.frames);
    const picture1 = await page.evaluate(canvasPixels);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const frames2 = await page.evaluate(() => window.tarvinox.page.frames);
    assert.ok(frames2 - frames1 >= 10, `only ${frames2 - frames1} frames in a second`);
    assert.notDeepEqual(await page.evaluate(canvasPixels), picture1, 'the picture did not change');
});
