// Shared by the browser tests: where things are, a served site and a headless browser
// (Debian's Chromium, or Firefox ESR over WebDriver BiDi).
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

import { serve } from '../../scripts/web-server.mjs';
import { filesUnder } from './sizes.mjs';

export const root = process.env.TARVINOX_ROOT || path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = path.join(root, 'build-web', 'site');
export const benchSite = path.join(root, 'build-web', 'site-bench');

// The browsers the page is tested in, and how each is started headless. Both may start
// sound without a human gesture; Chromium's is muted, Firefox plays into whatever sound
// device the machine has (none on a server, where its AudioContext never starts): scripts/web
// gives it a sound server that plays into nothing, named by PULSE_SERVER.
export const firefoxHasSound = Boolean(process.env.PULSE_SERVER);
export const browsers = {
    chromium: {
        browser: 'chrome',
        executablePath: process.env.TARVINOX_CHROMIUM || '/usr/bin/chromium',
        args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
    },
    firefox: {
        browser: 'firefox',
        executablePath: process.env.TARVINOX_FIREFOX || '/usr/bin/firefox-esr',
        extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 },
    },
};

// A headless browser (a key of browsers) and the sites it is shown. Returns {browser,
// serve(folder), close()}; serve resolves to {url, stop()}, and stop() takes that site off
// the network, as a visitor's connection that goes away.
export async function openBrowser(kind = 'chromium') {
    const browser = await puppeteer.launch({ headless: true, ...browsers[kind] });
    const stops = [];
    return {
        browser,
        async serve(folder = site) {
            if (!existsSync(path.join(folder, 'index.html')))
                throw new Error(`${folder} has no index.html: build it with scripts/web --build`);
            const server = await serve(folder, 0);
            let serving = true;
            const stop = async () => {
                if (!serving)
                    return;
                serving = false;
                const closed = new Promise((resolve) => server.close(resolve));
                server.closeAllConnections();
                await closed;
            };
            stops.push(stop);
            return { url: `http://localhost:${server.address().port}/`, stop };
        },
        // The site, except that the file `name` is cut off mid-transfer the first `times`
        // times it is asked for: its whole Content-Length, half its bytes, then the connection
        // drops ('drop'); or, with no length given, half its bytes and a proper end ('short',
        // as a proxy that gives up may send). Resolves to {url, stop(), cuts()}.
        async serveCutting(name, { times = 1, how = 'drop', folder = site } = {}) {
            const behind = await this.serve(folder);
            const whole = readFileSync(path.join(folder, name));
            let cut = 0;
            const server = http.createServer((request, response) => {
                if (request.url === '/' + name && cut < times) {
                    cut += 1;
                    const half = whole.subarray(0, whole.length >> 1);
                    if (how === 'short') {
                        response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
                        response.end(half);
                        return;
                    }
                    response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': whole.length });
                    response.write(half, () => setTimeout(() => request.socket.destroy(), 50));
                    return;
                }
                const forward = http.request(new URL(request.url, behind.url),
                    { method: request.method, headers: request.headers }, (answer) => {
                        response.writeHead(answer.statusCode, answer.headers);
                        answer.pipe(response);
                    });
                forward.on('error', () => request.socket.destroy());
                request.pipe(forward);
            });
            await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
            let serving = true;
            const stop = async () => {
                if (!serving)
                    return;
                serving = false;
                const closed = new Promise((resolve) => server.close(resolve));
                server.closeAllConnections();
                await closed;
                await behind.stop();
            };
            stops.push(stop);
            return { url: `http://localhost:${server.address().port}/`, stop, cuts: () => cut };
        },
        async close() {
            await browser.close();
            await Promise.all(stops.map((stop) => stop()));
        },
    };
}

// One site in one browser: {url, browser, close()}.
export async function openSite(folder = site, kind = 'chromium') {
    const opened = await openBrowser(kind);
    try {
        const { url } = await opened.serve(folder);
        return { url, browser: opened.browser, close: opened.close };
    } catch (error) {
        await opened.close();
        throw error;
    }
}

// A copy of the built site (links to its files) without the files named; removed by the
// returned function.
export function siteWithout(...names) {
    const folder = mkdtempSync(path.join(os.tmpdir(), 'tarvinox-site-'));
    for (const name of filesUnder(site)) {
        if (names.includes(name))
            continue;
        mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
        symlinkSync(path.join(site, name), path.join(folder, name));
    }
    return { folder, remove: () => rmSync(folder, { recursive: true, force: true }) };
}

// Polls fn() in the page until it returns a truthy value; the value, or an error naming what.
export async function waitInPage(page, what, fn, arg, timeout) {
    try {
        const handle = await page.waitForFunction(fn, { timeout, polling: 100 }, arg);
        return await handle.jsonValue();
    } catch (error) {
        throw new Error(`waiting for ${what}: ${error.message}`);
    }
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
