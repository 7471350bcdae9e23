// Shared by the browser tests: where things are, a served site and a headless Chromium.
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

import { serve } from '../../scripts/web-server.mjs';

export const root = process.env.TARVINOX_ROOT || path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = path.join(root, 'build-web', 'site');
export const benchSite = path.join(root, 'build-web', 'site-bench');
export const chromium = process.env.TARVINOX_CHROMIUM || '/usr/bin/chromium';

// Serves a built site on a free port and opens a headless Chromium whose autoplay policy
// lets sound start without a human gesture. Returns {url, browser, close()}.
export async function openSite(folder = site) {
    if (!existsSync(path.join(folder, 'index.html')))
        throw new Error(`${folder} has no index.html: build it with scripts/web --build`);
    const server = await serve(folder, 0);
    const url = `http://localhost:${server.address().port}/`;
    const browser = await puppeteer.launch({
        executablePath: chromium,
        headless: true,
        args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
    });
    return {
        url,
        browser,
        async close() {
            await browser.close();
            await new Promise((resolve) => server.close(resolve));
        },
    };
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
