// The page around the demo: shows the title card at once, loads the program and its 29 data
// files with a progress line, starts everything on a click or a key (browsers start sound
// only after a gesture), scales the picture by whole multiples, and hands the demo its key
// presses. Each play runs a fresh instance of the program made from what is already loaded,
// so playing again needs no network. A failure names what failed, and a click or a key loads
// the page again.
'use strict';

(function () {
    const kWidth = 320;
    const kHeight = 240;
    const kRate = 44100;
    const kNoteMs = 6000;  // how long a note shown during play stays
    const kIdleMs = 2500;  // a mouse resting this long during play hides the button and pointer

    const stage = document.getElementById('stage');
    const canvas = document.getElementById('screen');
    const prompt = document.getElementById('prompt');
    const button = document.getElementById('fullscreen');
    const context = canvas.getContext('2d', { alpha: false });

    // What the tests and the curious can read: the scene number, frames drawn, the state.
    const page = {
        context,
        key: false,    // a key press waits (latched, never consumed)
        frames: 0,     // frames the demo has drawn
        // loading, ready, starting, playing, ended, or failed (the prompt says why)
        state: 'loading',
        retry: false,  // failed, and a click or a key loads the page again
        loaded: 0,     // the part of the program and data loaded, 0 to 1
        sound: null,   // while playing: 'on', or 'silent' when the sound did not start
        firstPicture: null, // ms after navigation start when the title card was drawn
        closed() {
            if (page.state !== 'playing')
                return;
            page.state = 'ended';
            say('the end \u2014 click or press a key to play again');
            showControls();
        },
    };
    let instance = null; // the running program (its Module object)
    window.tarvinox = {
        page,
        scene: () => (instance ? instance._tarvinox_scene() : 0),
        audioState: () => (instance && instance.tarvinoxAudio ? instance.tarvinoxAudio.context.state : 'none'),
    };

    // ------------------------------------------------------------ the prompt
    let noteTimer = 0;
    // Shows a line over the picture (and to screen readers: the prompt is a live region). A
    // long message (what failed and what to do) is set smaller, so it keeps to a line or two.
    function say(text, long = false) {
        clearTimeout(noteTimer);
        prompt.textContent = text;
        prompt.classList.remove('hidden');
        prompt.classList.toggle('long', long);
        fit();
    }
    function hidePrompt() {
        clearTimeout(noteTimer);
        prompt.classList.add('hidden');
    }
    // A line shown for a few seconds while the demo plays.
    function note(text) {
        say(text);
        noteTimer = setTimeout(() => {
            if (page.state === 'playing')
                prompt.classList.add('hidden');
        }, kNoteMs);
    }
    // Loading or running failed: the page says what, and that a click or a key tries again.
    function fail(error, doing = 'load') {
        if (page.state === 'failed')
            return;
        console.error(error);
        page.state = 'failed';
        page.retry = true;
        say('could not ' + doing + ' the demo: ' + (error && error.message ? error.message : error) +
            '\nclick or press a key to try again', true);
        prompt.setAttribute('role', 'alert');
        showControls();
    }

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
        const size = ch / (prompt.classList.contains('long') ? 34 : 22);
        prompt.style.fontSize = Math.max(prompt.classList.contains('long') ? 12 : 14, Math.round(size)) + 'px';
    }
    window.addEventListener('resize', fit);
    fit();

    // ------------------------------------------------------------ fullscreen
    // The button is in the page hidden; it shows only where the page can go fullscreen.
    button.hidden = !(document.fullscreenEnabled && document.documentElement.requestFullscreen);
    let leftFullscreenAt = -Infinity;
    document.addEventListener('fullscreenchange', () => {
        if (!document.fullscreenElement)
            leftFullscreenAt = performance.now();
    });
    button.addEventListener('click', (event) => {
        event.stopPropagation();
        // A mouse click leaves no focus behind, so Space and Enter stay the demo's keys.
        if (event.detail > 0)
            button.blur();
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

    // ------------------------------------------------------------ loading
    // Fetches name whole; onBytes(n) hears of each piece as it arrives. Every failure names
    // the file: no answer, an error status, a transfer cut off, or (when the size is known)
    // fewer or more bytes than the file has.
    async function fetchBytes(name, onBytes, size) {
        let response;
        try {
            response = await fetch(name);
        } catch (error) {
            throw new Error(name + ': ' + error.message);
        }
        if (!response.ok)
            throw new Error(name + ': ' + response.status + ' ' + response.statusText);
        const pieces = [];
        let length = 0;
        try {
            if (!response.body) {
                pieces.push(new Uint8Array(await response.arrayBuffer()));
                length = pieces[0].length;
                onBytes(length);
            } else {
                const reader = response.body.getReader();
                for (;;) {
                    const { done, value } = await reader.read();
                    if (done)
                        break;
                    pieces.push(value);
                    length += value.length;
                    onBytes(value.length);
                }
            }
        } catch (error) {
            console.error(name, error);
            throw new Error(name + ': the transfer was cut off');
        }
        if (size !== undefined && length < size)
            throw new Error(name + ': the transfer was cut off (' + length + ' of ' + size + ' bytes)');
        if (size !== undefined && length > size)
            throw new Error(name + ': ' + length + ' bytes, not the ' + size + ' that files.json gives');
        const bytes = new Uint8Array(length);
        let at = 0;
        for (const piece of pieces) {
            bytes.set(piece, at);
            at += piece.length;
        }
        return bytes;
    }

    // Loads the program's script, which defines createTarvinox().
    function loadScript(name) {
        return new Promise((resolve, reject) => {
            const script = document.createElement('script');
            script.src = name;
            script.onload = () => (typeof window.createTarvinox === 'function'
                ? resolve() : reject(new Error(name + ' does not define the demo')));
            script.onerror = () => reject(new Error(name + ' could not be loaded'));
            document.body.appendChild(script);
        });
    }

    const files = new Map(); // each data file's bytes, by its name in files.json
    let program = null; // the compiled WebAssembly module
    let allLoaded = false;
    let clickedEarly = false;
    function showProgress() {
        if (page.state === 'loading' || (page.state === 'starting' && !allLoaded))
            say('loading ' + Math.floor(100 * page.loaded) + '%' + (clickedEarly ? ' \u2014 starts when loaded' : ''));
    }
    // Everything the demo needs, in memory: resolves once all is in, rejects naming what failed.
    async function load() {
        showProgress();
        // The page's other script: without it the demo has no sound output to call.
        if (typeof window.TarvinoxAudio !== 'object')
            throw new Error('audio.js could not be loaded');
        const list = await fetchBytes('files.json', () => {});
        let sizes;
        try {
            sizes = JSON.parse(new TextDecoder().decode(list));
        } catch (error) {
            throw new Error('files.json: ' + error.message);
        }
        const total = Object.values(sizes).reduce((sum, size) => sum + size, 0);
        let received = 0;
        const progress = (n) => {
            received += n;
            page.loaded = Math.min(0.99, received / total);
            showProgress();
        };
        const jobs = [];
        // The build lists every data file in files.json; the first is the title card.
        for (const name of Object.keys(sizes).filter((key) => key.startsWith('data/'))) {
            jobs.push(fetchBytes(name, progress, sizes[name]).then((bytes) => {
                files.set(name, bytes);
                if (name === 'data/data1.dat')
                    drawImageFile(bytes);
            }));
        }
        jobs.push(fetchBytes('tarvinox.wasm', progress, sizes['tarvinox.wasm']).then(async (bytes) => {
            try {
                program = await WebAssembly.compile(bytes);
            } catch (error) {
                throw new Error('tarvinox.wasm: ' + error.message);
            }
        }));
        jobs.push(loadScript('tarvinox.js'));
        // Every job settles before the first failure is reported, so none is left unhandled.
        const results = await Promise.allSettled(jobs);
        const failed = results.find((result) => result.status === 'rejected');
        if (failed)
            throw failed.reason;
        page.loaded = 1;
        allLoaded = true;
    }
    // Opened from a disk, the page can fetch none of its files: it says how to serve them.
    const fromDisk = location.protocol === 'file:';
    const loaded = fromDisk ? new Promise(() => {}) : load();
    if (fromDisk) {
        page.state = 'failed';
        say('', true);
        const command = (text) => {
            const code = document.createElement('code');
            code.textContent = text;
            return code;
        };
        prompt.append('this folder must be served by a web server: run ', command('python3 -m http.server'),
            ' in it (or ', command('scripts/web'), ' in the source tree)');
        prompt.setAttribute('role', 'alert');
    } else {
        document.body.classList.add('live');
    }
    loaded.then(() => {
        if (page.state === 'loading') {
            page.state = 'ready';
            say('click or press a key to start');
        }
    }, fail);

    // ------------------------------------------------------------ the demo
    // A fresh instance of the program with the data files in its memory file system (it
    // reads data/dataN.dat relative to its working folder). Rejects if it cannot start.
    function makeInstance(audio) {
        return new Promise((resolve, reject) => {
            const settings = {
                noInitialRun: true,
                tarvinoxPage: page,
                tarvinoxAudio: audio,
                print: (text) => console.log(text),
                printErr: (text) => console.error(text),
                instantiateWasm(imports, receive) {
                    WebAssembly.instantiate(program, imports).then((made) => receive(made, program), reject);
                    return {};
                },
                onAbort: (what) => {
                    const error = new Error('the program stopped (' + what + ')');
                    reject(error);
                    if (page.state === 'playing')
                        fail(error, 'run');
                },
            };
            window.createTarvinox(settings).then((made) => {
                made.FS.mkdir('/data');
                for (const [name, bytes] of files)
                    made.FS.writeFile('/' + name, bytes);
                resolve(made);
            }, reject);
        });
    }

    async function start() {
        clickedEarly = page.state === 'loading';
        page.state = 'starting';
        page.key = false;
        if (clickedEarly)
            showProgress();
        // The sound starts inside the click; without it the demo plays silently.
        const audio = window.TarvinoxAudio ? window.TarvinoxAudio.create(kRate).catch(() => null) : Promise.resolve(null);
        try {
            await loaded;
        } catch (error) {
            audio.then((output) => output && output.close());
            return; // the page already says what failed
        }
        say('starting\u2026');
        const output = await audio;
        try {
            instance = await makeInstance(output);
        } catch (error) {
            if (output)
                output.close();
            fail(error, 'start');
            return;
        }
        window.Module = instance;
        page.state = 'playing';
        page.sound = output ? 'on' : 'silent';
        if (output)
            hidePrompt();
        else
            note('no sound: playing silently');
        wake();
        instance.callMain([]);
    }

    // Keys that belong to the page, not to the demo: moving between its controls (Tab,
    // Shift+Tab), a modifier alone, the focused button's own Enter and Space, and Esc while
    // it leaves fullscreen. Every other key ends the demo, and every other key but Esc starts
    // it, plays it again or tries again after a failure: Esc means leaving, never starting.
    const modifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'Super', 'Hyper',
        'Fn', 'FnLock', 'CapsLock', 'NumLock', 'ScrollLock', 'Symbol', 'SymbolLock']);
    function pageKey(event) {
        if (event.key === 'Tab' || modifiers.has(event.key))
            return true;
        if (event.target === button && (event.key === 'Enter' || event.key === ' '))
            return true;
        return event.key === 'Escape' && (document.fullscreenElement || performance.now() - leftFullscreenAt < 1000);
    }

    // The click or key that starts the demo; while it plays, they are the demo's key.
    function startOrKey() {
        if (page.state === 'loading' || page.state === 'ready' || page.state === 'ended')
            start();
        else if (page.state === 'playing')
            page.key = true;
        else if (page.state === 'failed' && page.retry)
            location.reload();
    }
    stage.addEventListener('click', startOrKey);
    window.addEventListener('keydown', (event) => {
        if (event.repeat || pageKey(event))
            return;
        if (event.key === 'Escape' && page.state !== 'playing')
            return;
        startOrKey();
    });

    // While the demo plays, a resting mouse hides the button and the pointer. The timer keeps
    // watching until the demo plays, however long it takes to start.
    let idleTimer = 0;
    function wake() {
        document.body.classList.remove('idle');
        clearTimeout(idleTimer);
        const check = () => {
            if (page.state === 'playing')
                document.body.classList.add('idle');
            else if (page.state === 'starting')
                idleTimer = setTimeout(check, kIdleMs);
        };
        idleTimer = setTimeout(check, kIdleMs);
    }
    // The end and a failure show the button and the pointer at once, the mouse resting or not.
    function showControls() {
        clearTimeout(idleTimer);
        document.body.classList.remove('idle');
    }
    window.addEventListener('mousemove', wake);
    stage.addEventListener('click', wake);
})();
