// The browser version in Debian's Chromium and Firefox ESR, headless: the title card and the
// loading line before the click, the click that starts sound and demo, frames that advance,
// music that a busy page does not break, the scene that moves on when the soundtrack strikes
// its first end marker, the keys that belong to the page, a key press that ends the demo,
// playing again from the keyboard or a click without the network, a sound that never starts,
// files that do not load or are cut off and the retry, a page opened from the disk, and the
// page without JavaScript.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import puppeteer from 'puppeteer-core';

import { browsers, firefoxHasSound, openBrowser, root, site, siteWithout, sleep, waitInPage } from './support.mjs';

// The pictures of the page's states, for looking at (Chromium's only).
const shots = path.join(root, 'build-web', 'screenshots');
async function screenshot(kind, page, name) {
    if (kind !== 'chromium')
        return;
    mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, name) });
}

// The canvas's own 320x240 pixels, as 0xRRGGBB numbers.
function canvasPixels() {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, 320, 240).data;
    const pixels = new Array(320 * 240);
    for (let i = 0; i < pixels.length; ++i)
        pixels[i] = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
    return pixels;
}

function promptShown() {
    const prompt = document.getElementById('prompt');
    return { text: prompt.textContent, hidden: prompt.classList.contains('hidden') };
}

const state = () => window.tarvinox.page.state;
const frames = () => window.tarvinox.page.frames;

// What a visitor sees of the controls: the button's opacity ('' when it is not shown), the
// pointer over the picture, and whether the page hides them as idle.
function controls() {
    const button = document.getElementById('fullscreen');
    const shown = !button.hidden && getComputedStyle(button).display !== 'none';
    return {
        button: shown ? getComputedStyle(button).opacity : '',
        cursor: getComputedStyle(document.getElementById('stage')).cursor,
        idle: document.body.classList.contains('idle'),
    };
}

// The music heard less the time passed, in seconds, averaged over a tenth of a second (the
// audio clock moves in blocks), and the frames of silence that broke the music so far.
async function musicAgainstClock(page) {
    return page.evaluate(async () => {
        const audio = Module.tarvinoxAudio;
        let sum = 0;
        const samples = 10;
        for (let i = 0; i < samples; ++i) {
            sum += audio.heard() / audio.context.sampleRate - performance.now() / 1000;
            await new Promise((resolve) => setTimeout(resolve, 11));
        }
        return { offset: sum / samples, holes: audio.holes() };
    });
}

// Keeps the page's one thread busy for ms milliseconds, as a long task does.
function busy(ms) {
    const end = performance.now() + ms;
    while (performance.now() < end) {
        // busy
    }
}

// Frames drawn over a second; fails unless the demo draws at least ten.
async function assertFramesAdvance(page) {
    const first = await page.evaluate(frames);
    await sleep(1000);
    const drawn = await page.evaluate(frames) - first;
    assert.ok(drawn >= 10, `only ${drawn} frames in a second`);
}

for (const kind of Object.keys(browsers)) {
    describe(`in ${kind}`, () => {
        let opened;
        let served;
        let page;
        const errors = []; // uncaught errors and rejections in any page
        const newPage = async () => {
            const made = await opened.browser.newPage();
            // 1000x760 fits three whole multiples of 320x240.
            await made.setViewport({ width: 1000, height: 760 });
            made.on('pageerror', (error) => errors.push(error.message));
            return made;
        };
        before(async () => {
            opened = await openBrowser(kind);
            served = await opened.serve(site);
            page = await newPage();
        });
        after(async () => {
            if (opened)
                await opened.close();
        });

        test('once loaded, the page shows the title card, image 1, with its "click or press a key to start" line, the button and the pointer and the icon', async () => {
            await page.goto(served.url, { waitUntil: 'domcontentloaded' });
            await waitInPage(page, 'the demo to load', () => window.tarvinox.page.state === 'ready', undefined, 30000);
            const shown = await page.evaluate(() => ({
                prompt: document.getElementById('prompt').textContent,
                hidden: document.getElementById('prompt').classList.contains('hidden'),
                width: document.getElementById('screen').style.width,
                height: document.getElementById('screen').style.height,
                scene: window.tarvinox.scene(),
                icon: document.querySelector('link[rel=icon]').href,
            }));
            assert.equal(shown.prompt, 'click or press a key to start');
            assert.equal(shown.hidden, false);
            assert.deepEqual(await page.evaluate(controls), { button: '0.6', cursor: 'pointer', idle: false });
            assert.equal(shown.scene, 0);
            // Whole multiples, 4:3: three times 320x240 in a 1000x760 window.
            assert.equal(shown.width, '960px');
            assert.equal(shown.height, '720px');
            const icon = await page.evaluate((url) => fetch(url).then(async (response) =>
                [response.headers.get('content-type'), (await response.arrayBuffer()).byteLength]), shown.icon);
            assert.equal(icon[0], 'image/png');
            assert.ok(icon[1] > 100, 'the icon is empty');

            // The picture is data1.dat: an 18-byte header, then BGR rows, bottom row first.
            const file = readFileSync(path.join(site, 'data', 'data1.dat'));
            const pixels = await page.evaluate(canvasPixels);
            for (const [x, y] of [[0, 0], [160, 120], [319, 239], [37, 201], [290, 13]]) {
                const s = 18 + ((239 - y) * 320 + x) * 3;
                const expected = (file[s + 2] << 16) | (file[s + 1] << 8) | file[s];
                assert.equal(pixels[y * 320 + x], expected, `pixel (${x}, ${y})`);
            }
        });

        test('a click starts the sound and the demo; frames advance; a busy page loses no music; an end marker moves the scene on', { timeout: 90000 }, async () => {
            await screenshot(kind, page, 'start.png');
            await page.click('#screen');
            await waitInPage(page, 'the demo to start', () => window.tarvinox.page.state === 'playing', undefined, 15000);
            const sound = await page.evaluate(() => window.tarvinox.page.sound);
            if (kind === 'chromium')
                assert.equal(sound, 'on', 'Chromium plays sound through a fake device where there is none');
            if (kind === 'firefox' && firefoxHasSound)
                assert.equal(sound, 'on', 'Firefox did not play into the sound server');
            if (sound === 'on') {
                assert.equal((await page.evaluate(promptShown)).hidden, true);
                assert.equal(await page.evaluate(() => window.tarvinox.audioState()), 'running');
            } else {
                // Firefox on a machine without a sound device: the page says so and plays on.
                assert.equal(sound, 'silent');
                assert.deepEqual(await page.evaluate(promptShown), { text: 'no sound: playing silently', hidden: false });
            }

            // The demo shows image 1 itself, holds it for seven seconds, then the first scene runs.
            await waitInPage(page, 'scene 1', () => window.tarvinox.scene() === 1, undefined, 20000);
            const scene1At = Date.now();
            const picture1 = await page.evaluate(canvasPixels);
            await assertFramesAdvance(page);
            assert.notDeepEqual(await page.evaluate(canvasPixels), picture1, 'the picture did not change');

            if (sound === 'on') {
                // The music plays: the audio clock moves and the queue is being heard.
                const heard1 = await page.evaluate(() => Module.tarvinoxAudio.heard());
                await sleep(500);
                const heard2 = await page.evaluate(() => Module.tarvinoxAudio.heard());
                assert.ok(heard2 > heard1 + 44100 * 0.2, `the audio moved from ${heard1} to ${heard2} frames`);

                // A page kept busy (a long task, a screenshot, a slow phone) makes no hole in
                // the music: what is heard keeps pace with the clock through it.
                await sleep(1500);
                for (const ms of [600, 1500]) {
                    const before = await musicAgainstClock(page);
                    await page.evaluate(busy, ms);
                    await sleep(300);
                    const after = await musicAgainstClock(page);
                    const lost = (before.offset - after.offset) * 1000;
                    assert.ok(Math.abs(lost) < 20, `a ${ms} ms busy page lost ${lost.toFixed(1)} ms of music`);
                    assert.equal(after.holes, 0, `a ${ms} ms busy page broke the music for ${after.holes} frames`);
                }
            }

            // The soundtrack strikes its first end marker about 31 s after the music starts: the
            // scene moves on through the real sync path, the audio clock less its latency (or,
            // silently, the monotonic clock).
            await waitInPage(page, 'scene 2', () => window.tarvinox.scene() >= 2, undefined, 60000);
            if (sound === 'on') {
                const heardAtScene2 = await page.evaluate(() => Module.tarvinoxAudio.heard() / 44100);
                assert.ok(heardAtScene2 > 29 && heardAtScene2 < 34, `scene 2 began at ${heardAtScene2} s of music`);
            } else {
                // The music starts with scene 1.
                const seconds = (Date.now() - scene1At) / 1000;
                assert.ok(seconds > 29 && seconds < 33, `scene 2 began ${seconds} s after scene 1`);
            }

            if (kind === 'chromium') {
                // A picture for the README, two seconds into scene 2.
                await sleep(2000);
                mkdirSync(shots, { recursive: true });
                await (await page.$('#screen')).screenshot({ path: path.join(shots, 'web.png') });
            }
        });

        test('the keys that move around the page do not end the demo, and the fullscreen button works from the keyboard', async () => {
            const press = async (keys) => {
                for (const key of keys)
                    await page.keyboard.down(key);
                for (const key of [...keys].reverse())
                    await page.keyboard.up(key);
            };
            for (const keys of [['Shift'], ['Control'], ['Alt'], ['Tab']])
                await press(keys);
            assert.equal(await page.evaluate(state), 'playing');
            assert.equal(await page.evaluate(() => document.activeElement.id), 'fullscreen');

            // Enter on the button goes fullscreen; Esc leaves it. Neither ends the demo.
            await page.keyboard.press('Enter');
            await waitInPage(page, 'fullscreen', () => document.fullscreenElement !== null, undefined, 5000);
            await page.keyboard.press('Escape');
            if (await page.evaluate(() => document.fullscreenElement !== null))
                await page.evaluate(() => document.exitFullscreen()); // a headless browser may keep it
            await waitInPage(page, 'fullscreen to end', () => document.fullscreenElement === null, undefined, 5000);
            await press(['Shift', 'Tab']);
            assert.equal(await page.evaluate(state), 'playing');
            await assertFramesAdvance(page);
            await page.evaluate(() => document.activeElement.blur());
        });

        test('a key press ends the demo, sound and all, and the end shows the button and the pointer', async () => {
            // The mouse rests: the button and the pointer are out of the picture.
            await waitInPage(page, 'the controls to hide', () => document.body.classList.contains('idle'), undefined, 5000);
            const sound = await page.evaluate(() => window.tarvinox.page.sound);
            await page.keyboard.press(' ');
            await waitInPage(page, 'the end', () => window.tarvinox.page.state === 'ended', undefined, 10000);
            const framesAtEnd = await page.evaluate(frames);
            await sleep(300);
            assert.equal(await page.evaluate(frames), framesAtEnd, 'frames went on after the end');
            assert.deepEqual(await page.evaluate(promptShown), { text: 'the end \u2014 click or press a key to play again', hidden: false });
            assert.deepEqual(await page.evaluate(controls), { button: '0.6', cursor: 'pointer', idle: false });
            // The music queued ahead is dropped with the sound output.
            if (sound === 'on')
                assert.equal(await page.evaluate(() => window.tarvinox.audioState()), 'closed');
            await screenshot(kind, page, 'end.png');
        });

        test('the page plays again from what it has loaded, with the network gone: Enter, a click or any ending key but Esc', { timeout: 120000 }, async () => {
            await served.stop();
            // Esc leaves: it does not play again.
            await page.keyboard.press('Escape');
            await sleep(300);
            assert.equal(await page.evaluate(state), 'ended');
            await page.keyboard.press('Enter');
            await waitInPage(page, 'the demo to start again', () => window.tarvinox.page.state === 'playing', undefined, 15000);
            assert.equal(await page.evaluate(() => window.tarvinox.scene()), 0, 'the new play did not start at the title card');
            await waitInPage(page, 'scene 1', () => window.tarvinox.scene() === 1, undefined, 20000);
            await assertFramesAdvance(page);
            // Esc ends the demo when the page is not fullscreen, like any other key.
            await page.keyboard.press('Escape');
            await waitInPage(page, 'the end', () => window.tarvinox.page.state === 'ended', undefined, 10000);
            for (const again of [() => page.click('#screen'), () => page.keyboard.press('x'), () => page.keyboard.press(' ')]) {
                await again();
                await waitInPage(page, 'the demo to start again', () => window.tarvinox.page.state === 'playing', undefined, 15000);
                await page.keyboard.press('q');
                await waitInPage(page, 'the end', () => window.tarvinox.page.state === 'ended', undefined, 10000);
            }
        });

        test('Esc at "click or press a key to start" does not start the demo; Enter does', { timeout: 60000 }, async () => {
            const { url } = await opened.serve(site);
            const other = await newPage();
            try {
                await other.goto(url);
                await waitInPage(other, 'the demo to load', () => window.tarvinox.page.state === 'ready', undefined, 30000);
                await other.keyboard.press('Escape');
                await sleep(300);
                assert.equal(await other.evaluate(state), 'ready');
                assert.equal((await other.evaluate(promptShown)).text, 'click or press a key to start');
                await other.keyboard.press('Enter');
                await waitInPage(other, 'the demo to start', () => window.tarvinox.page.state === 'playing', undefined, 15000);
            } finally {
                await other.close();
            }
        });

        test('a sound that never starts: after a few seconds the demo plays silently, says so, and hides the controls', { timeout: 60000 }, async () => {
            const { url } = await opened.serve(site);
            const other = await newPage();
            try {
                await other.evaluateOnNewDocument(() => {
                    window.closedContexts = 0;
                    AudioContext.prototype.resume = () => new Promise(() => {});
                    const close = AudioContext.prototype.close;
                    AudioContext.prototype.close = function () {
                        window.closedContexts += 1;
                        return close.call(this);
                    };
                });
                await other.goto(url);
                await waitInPage(other, 'the demo to load', () => window.tarvinox.page.state === 'ready', undefined, 30000);
                await other.click('#screen');
                await waitInPage(other, 'the demo to start', () => window.tarvinox.page.state === 'playing', undefined, 15000);
                assert.equal(await other.evaluate(() => window.tarvinox.page.sound), 'silent');
                assert.deepEqual(await other.evaluate(promptShown), { text: 'no sound: playing silently', hidden: false });
                assert.equal(await other.evaluate(() => window.closedContexts), 1, 'the stuck context was not closed');
                // Start-up took longer than the idle delay: the controls still hide.
                await waitInPage(other, 'the controls to hide', () => document.body.classList.contains('idle'), undefined, 5000);
                // The title card's seven seconds pass on the monotonic clock, then the scenes run.
                await waitInPage(other, 'scene 1', () => window.tarvinox.scene() === 1, undefined, 15000);
                await assertFramesAdvance(other);
            } finally {
                await other.close();
            }
        });

        test('a file that does not load is named on the page, whenever the visitor clicks, and a click or a key tries again', { timeout: 90000 }, async () => {
            const cases = [
                { missing: 'tarvinox.wasm', clickEarly: false },
                { missing: 'data/data7.dat', clickEarly: true },
            ];
            for (const { missing, clickEarly } of cases) {
                const copy = siteWithout(missing);
                const other = await newPage();
                try {
                    const { url } = await opened.serve(copy.folder);
                    // The missing file's answer waits until the test lets it through, so the
                    // click comes while the page still loads.
                    await other.evaluateOnNewDocument((held) => {
                        let release;
                        const released = new Promise((resolve) => { release = resolve; });
                        window.releaseHeld = release;
                        const fetchNow = window.fetch;
                        window.fetch = (resource, ...rest) =>
                            (String(resource).endsWith(held) ? released : Promise.resolve()).then(() => fetchNow(resource, ...rest));
                    }, missing);
                    await other.goto(url);
                    if (clickEarly) {
                        // Loading shows its progress: all but the held file is in.
                        await waitInPage(other, 'the other files', () => window.tarvinox.page.loaded > 0.9, undefined, 30000);
                        await other.click('#screen');
                        assert.equal(await other.evaluate(state), 'starting');
                        assert.deepEqual(await other.evaluate(promptShown), { text: 'loading 99% \u2014 starts when loaded', hidden: false });
                    }
                    await other.evaluate(() => window.releaseHeld());
                    await waitInPage(other, 'the failure', () => window.tarvinox.page.state === 'failed', undefined, 30000);
                    const failed = { text: `could not load the demo: ${missing}: 404 Not Found\nclick or press a key to try again`, hidden: false };
                    assert.deepEqual(await other.evaluate(promptShown), failed, missing);
                    assert.deepEqual(await other.evaluate(controls), { button: '0.6', cursor: 'pointer', idle: false });
                    if (clickEarly)
                        await screenshot(kind, other, 'error.png');
                    // Trying again loads the page again; the file is still missing.
                    await other.evaluate(() => { window.before = true; });
                    const reloaded = other.waitForNavigation();
                    await (clickEarly ? other.keyboard.press('Enter') : other.click('#screen'));
                    await reloaded;
                    assert.equal(await other.evaluate(() => window.before), undefined, 'the page did not load again');
                    await other.evaluate(() => window.releaseHeld());
                    await waitInPage(other, 'the failure', () => window.tarvinox.page.state === 'failed', undefined, 30000);
                    assert.deepEqual(await other.evaluate(promptShown), failed, missing);
                } finally {
                    await other.close();
                    copy.remove();
                }
            }
            assert.deepEqual(errors, [], 'uncaught errors in the page');
        });

        test('a file cut off mid-transfer is named on the page, and a key or a click loads it again', { timeout: 90000 }, async () => {
            const cases = [
                { name: 'data/data7.dat', how: 'drop', again: 'key', why: 'the transfer was cut off' },
                { name: 'tarvinox.wasm', how: 'drop', again: 'click', why: 'the transfer was cut off' },
                { name: 'data/data12.dat', how: 'short', again: 'key', why: 'the transfer was cut off (%half of %whole bytes)' },
            ];
            for (const { name, how, again, why } of cases) {
                const cutting = await opened.serveCutting(name, { how });
                const whole = readFileSync(path.join(site, name)).length;
                const reason = why.replace('%half', whole >> 1).replace('%whole', whole);
                const other = await newPage();
                try {
                    await other.goto(cutting.url);
                    await waitInPage(other, 'the failure', () => window.tarvinox.page.state === 'failed', undefined, 30000);
                    assert.equal(cutting.cuts(), 1);
                    assert.deepEqual(await other.evaluate(promptShown),
                        { text: `could not load the demo: ${name}: ${reason}\nclick or press a key to try again`, hidden: false }, how);
                    const reloaded = other.waitForNavigation();
                    await (again === 'key' ? other.keyboard.press('Enter') : other.click('#screen'));
                    await reloaded;
                    // The second time the file comes whole.
                    await waitInPage(other, 'the demo to load', () => window.tarvinox.page.state === 'ready', undefined, 30000);
                    assert.equal((await other.evaluate(promptShown)).text, 'click or press a key to start');
                } finally {
                    await other.close();
                    await cutting.stop();
                }
            }
            assert.deepEqual(errors, [], 'uncaught errors in the page');
        });

        test('opened from the disk, the page says in one line how to serve its folder, and offers nothing dead', async () => {
            const other = await newPage();
            try {
                await other.goto(pathToFileURL(path.join(site, 'index.html')).href);
                await waitInPage(other, 'the failure', () => window.tarvinox.page.state === 'failed', undefined, 10000);
                const line = 'this folder must be served by a web server: run python3 -m http.server in it (or scripts/web in the source tree)';
                assert.deepEqual(await other.evaluate(promptShown), { text: line, hidden: false });
                assert.equal((await other.evaluate(controls)).cursor, 'auto');
                await other.click('#screen');
                await other.keyboard.press('Enter');
                await sleep(300);
                assert.equal(await other.evaluate(state), 'failed');
                assert.deepEqual(await other.evaluate(promptShown), { text: line, hidden: false });
                await screenshot(kind, other, 'from-disk.png');
            } finally {
                await other.close();
            }
        });

        test('without JavaScript the page tells what the demo is and what it needs, in lines that read, with no control', { timeout: 60000 }, async () => {
            // Firefox turns scripts off for the whole browser, Chromium for the page.
            const settings = structuredClone(browsers[kind]);
            if (kind === 'firefox')
                settings.extraPrefsFirefox['javascript.enabled'] = false;
            const browser = await puppeteer.launch({ headless: true, ...settings });
            try {
                const { url } = await opened.serve(site);
                const other = await browser.newPage();
                await other.setViewport({ width: 1000, height: 760 });
                if (kind === 'chromium')
                    await other.setJavaScriptEnabled(false);
                await other.goto(url, { waitUntil: 'load' });
                const shown = await other.evaluate(() => {
                    const visible = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
                    const text = document.getElementById('noscript');
                    // The top of each line of the text: lines that overprint share one.
                    const range = document.createRange();
                    range.selectNodeContents(text);
                    const tops = [...new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)))].sort((a, b) => a - b);
                    return {
                        text: visible(text) ? text.textContent.replace(/\s+/g, ' ').trim() : '',
                        tops,
                        fontSize: parseFloat(getComputedStyle(text).fontSize),
                        scripted: window.tarvinox !== undefined,
                        controls: [...document.querySelectorAll('button, #prompt, canvas')].filter(visible).map((element) => element.id),
                        cursor: getComputedStyle(document.getElementById('stage')).cursor,
                    };
                });
                assert.equal(shown.scripted, false, 'the page ran its scripts');
                assert.equal(shown.text, 'Tarvinox is a real-time audiovisual demo: a title card, then nine animated scenes in time ' +
                    'with the music. It runs in the page and needs JavaScript: turn it on to see the demo.');
                assert.ok(shown.tops.length >= 2, `the text is on ${shown.tops.length} line(s) in a 1000-pixel window`);
                for (let i = 1; i < shown.tops.length; ++i)
                    assert.ok(shown.tops[i] - shown.tops[i - 1] >= shown.fontSize, `lines ${i} and ${i + 1} overprint: ${shown.tops}`);
                assert.deepEqual(shown.controls, [], 'controls or an empty picture shown without JavaScript');
                assert.equal(shown.cursor, 'auto');
                await screenshot(kind, other, 'no-javascript.png');
            } finally {
                await browser.close();
            }
        });

        if (kind === 'chromium') {
            test('without AudioWorklet (a page served over plain http from another host) the sound plays through a ScriptProcessor', { timeout: 60000 }, async () => {
                const { url } = await opened.serve(site);
                const other = await newPage();
                try {
                    await other.evaluateOnNewDocument(() => {
                        Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });
                    });
                    await other.goto(url, { waitUntil: 'load' });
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
        }
    });
}
