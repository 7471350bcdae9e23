// The browser version's numbers: the site's size as sent, how soon the first picture shows,
// and a frame's cost in each scene in Chromium against the native build.
//   node tests/web/bench.mjs   (scripts/web --bench builds everything first)
import { execFileSync } from 'node:child_process';
import path from 'node:path';

import { siteSizes, sizesSentence } from './sizes.mjs';
import { benchSite, openSite, root, waitInPage } from './support.mjs';

console.log(sizesSentence(await siteSizes()));

const session = await openSite();
try {
    // The first picture: the title card drawn, in ms after the navigation began; the median
    // of five loads with an empty cache.
    const times = [];
    for (let i = 0; i < 5; ++i) {
        const context = await session.browser.createBrowserContext();
        const page = await context.newPage();
        await page.goto(session.url);
        times.push(await waitInPage(page, 'the title card', () => window.tarvinox.page.firstPicture, undefined, 20000));
        await context.close();
    }
    times.sort((a, b) => a - b);
    console.log(`first picture: median ${times[2].toFixed(0)} ms (${times.map((t) => t.toFixed(0)).join(', ')})`);

    // A frame in each scene: the whole demo offline in the page, against the same measure
    // natively (tarvinox_demo_bench), and the native frames at fixed clocks for reference.
    const benchSession = await openSite(benchSite);
    let web;
    try {
        const page = await benchSession.browser.newPage();
        await page.goto(benchSession.url);
        web = await waitInPage(page, 'the benchmark', () => window.tarvinoxBench, undefined, 600000);
    } finally {
        await benchSession.close();
    }
    const nativeDemo = JSON.parse(execFileSync(path.join(root, 'build', 'bench', 'tarvinox_demo_bench'),
        ['--benchmark_format=json'], { encoding: 'utf8' })).benchmarks[0];
    let nativeScenes = [];
    try {
        const scenes = JSON.parse(execFileSync(path.join(root, 'build', 'bench', 'tarvinox_scenes_bench'),
            ['--benchmark_format=json', '--benchmark_repetitions=3', '--benchmark_report_aggregates_only=true'],
            { encoding: 'utf8' })).benchmarks;
        nativeScenes = scenes.filter((b) => b.aggregate_name === 'median').map((b) => b.real_time / 1000);
    } catch (error) {
        console.log('tarvinox_scenes_bench did not run: ' + error.message);
    }
    console.log(`whole demo offline: ${web.frames} frames in ${web.wall_s.toFixed(1)} s in Chromium ` +
        `(${(web.demo_s / web.wall_s).toFixed(1)}x real time), native ${nativeDemo.x_realtime.toFixed(1)}x`);
    console.log('        fixed clock (ms)            whole demo (ms)');
    console.log('scene  chromium  native  ratio    chromium  native  ratio');
    let worst = 0;
    for (let scene = 1; scene <= 9; ++scene) {
        const fw = web.fixed_ms[scene - 1];
        const fn = nativeScenes[scene - 1];
        const w = web.scene_ms[scene - 1];
        const n = nativeDemo[`s${scene}_ms`];
        worst = Math.max(worst, w / n, fn ? fw / fn : 0);
        const cell = (value, width, digits = 3) => (value === undefined ? '-' : value.toFixed(digits)).padStart(width);
        console.log(`${String(scene).padStart(5)}  ${cell(fw, 8)}  ${cell(fn, 6)}  ${cell(fn && fw / fn, 5, 2)}    ` +
            `${cell(w, 8)}  ${cell(n, 6)}  ${cell(w / n, 5, 2)}`);
    }
    console.log(`worst ratio: ${worst.toFixed(2)}`);
} finally {
    await session.close();
}
