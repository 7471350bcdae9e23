// The page around the demo: shows the title card at once, fetches the demo and its 29 data
// files, starts everything on a click (browsers start sound only after a gesture), scales the
// picture by whole multiples, and hands the demo its key presses.
'use strict';

(function () {
    const kWidth = 320;
    const kHeight = 240;
    const kRate = 44100;
    const kFiles = 29;

    const stage = document.getElementById('stage');
    const canvas = document.getElementById('screen');
    const prompt = document.getElementById('prompt');
    const context = canvas.getContext('2d', { alpha: false });

    // What the tests and the curious can read: the scene number, frames drawn, the state.
    const page = {
        context,
        key: false,    // a key press waits (latched, never consumed)
        frames: 0,     // frames the demo has drawn
        state: 'loading', // loading, ready, starting, playing, ended
        firstPicture: null, // ms after navigation start when the title card was drawn
        closed() {
            page.state = 'ended';
            prompt.textContent = 'the end \u2014 click to play again';
            prompt.classList.remove('hidden');
        },
    };
    window.tarvinox = {
        page,
        scene: () => (runtimeReady ? Module._tarvinox_scene() : 0),
        audioState: () => (Module.tarvinoxAudio ? Module.tarvinoxAudio.context.state : 'none'),
    };

    // ------------------------------------------------------------ scaling
    // The largest whole multiple that fits; a window smaller than the picture gets the
    // largest 4:3 fit.
    function fit() {
        const w = stage.clientWidth;
        const h = stage.clientHeight;
        let cw, ch;
        if (w >= kWidth && h >= kHeight) {
            const k = Math.min(Math.floor(w / kWidth), Math.floor(h / kHeight));
            cw = k * kWidth;
            ch = k * kHeight;
        } else if (w * kHeight <= h * kWidth) {
            cw = w;
            ch = Math.floor(w * kHeight / kWidth);
        } else {
            ch = h;
            cw = Math.floor(h * kWidth / kHeight);
        }
        canvas.style.width = cw + 'px';
        canvas.style.height = ch + 'px';
        prompt.style.fontSize = Math.max(14, Math.round(ch / 22)) + 'px';
    }
    window.addEventListener('resize', fit);
    fit();

    document.getElementById('fullscreen').addEventListener('click', (event) => {
        event.stopPropagation();
        const root = document.documentElement;
        if (document.fullscreenElement)
            document.exitFullscreen();
        else if (root.requestFullscreen)
            root.requestFullscreen().catch(() => {});
    });

    // ------------------------------------------------------------ the title card, at once
    // Image files: an 18-byte header, then rows of blue, green, red, bottom row first.
    function drawImageFile(bytes) {
        if (bytes.length < 18 + kWidth * kHeight * 3)
            return;
        const image = context.createImageData(kWidth, kHeight);
        for (let y = 0; y < kHeight; ++y) {
            let s = 18 + (kHeight - 1 - y) * kWidth * 3;
            let d = y * kWidth * 4;
            for (let x = 0; x < kWidth; ++x, s += 3, d += 4) {
                image.data[d] = bytes[s + 2];
                image.data[d + 1] = bytes[s + 1];
                image.data[d + 2] = bytes[s];
                image.data[d + 3] = 255;
            }
        }
        context.putImageData(image, 0, 0);
        page.firstPicture = performance.now();
    }

    const files = [];
    const fetched = [];
    for (let n = 1; n <= kFiles; ++n) {
        const name = 'data' + n + '.dat';
        fetched.push(fetch('data/' + name).then((response) => {
            if (!response.ok)
                throw new Error('data/' + name + ': ' + response.status);
            return response.arrayBuffer();
        }).then((buffer) => {
            files[n] = new Uint8Array(buffer);
            if (n === 1)
                drawImageFile(files[1]);
        }));
    }

    // ------------------------------------------------------------ the demo
    let runtimeReady = false;
    const runtime = new Promise((resolve) => {
        window.Module = {
            noInitialRun: true,
            tarvinoxPage: page,
            tarvinoxAudio: null,
            print: (text) => console.log(text),
            printErr: (text) => console.error(text),
            onRuntimeInitialized: () => {
                runtimeReady = true;
                resolve();
            },
        };
    });
    const script = document.createElement('script');
    script.src = 'tarvinox.js';
    document.body.appendChild(script);

    // The demo reads data/dataN.dat relative to its working folder.
    const ready = Promise.all([runtime, Promise.all(fetched)]).then(() => {
        Module.FS.mkdir('/data');
        for (let n = 1; n <= kFiles; ++n)
            Module.FS.writeFile('/data/data' + n + '.dat', files[n]);
        if (page.state === 'loading')
            page.state = 'ready';
    }).catch((error) => {
        page.state = 'failed';
        prompt.textContent = 'could not load the demo: ' + error.message;
        throw error;
    });

    async function start() {
        page.state = 'starting';
        prompt.classList.add('hidden');
        // The sound starts inside the click; without it the demo plays silently.
        const audio = window.TarvinoxAudio.create(kRate).catch(() => null);
        await ready;
        Module.tarvinoxAudio = await audio;
        page.state = 'playing';
        Module.callMain([]);
    }

    // The click that starts the demo; later clicks on the picture and keys are the demo's key.
    stage.addEventListener('click', () => {
        if (page.state === 'loading' || page.state === 'ready') {
            start();
        } else if (page.state === 'playing') {
            page.key = true;
        } else if (page.state === 'ended') {
            location.reload();
        }
    });
    window.addEventListener('keydown', (event) => {
        if (event.repeat)
            return;
        if (page.state === 'loading' || page.state === 'ready')
            start();
        else if (page.state === 'playing')
            page.key = true;
    });

    // While the demo plays, a resting mouse hides the button and the pointer.
    let idleTimer = 0;
    function wake() {
        document.body.classList.remove('idle');
        clearTimeout(idleTimer);
        idleTimer = setTimeout(() => {
            if (page.state === 'playing')
                document.body.classList.add('idle');
        }, 2500);
    }
    window.addEventListener('mousemove', wake);
    stage.addEventListener('click', wake);
})();
