// The page's sound output. One file with two homes: inside the AudioWorklet it registers the
// processor that plays the demo's queue; on the page it builds the output the demo pushes to
// (Module.tarvinoxAudio), with a ScriptProcessor where the browser has no AudioWorklet.
'use strict';

// Chunks of interleaved stereo samples, played in order; silence when it runs dry.
class TarvinoxQueue {
    constructor() {
        this.chunks = [];
        this.offset = 0;   // frames of the first chunk already played
        this.consumed = 0; // frames taken from the queue so far
        this.dry = 0;      // frames of silence played since the queue last ran dry
        this.holes = 0;    // frames of silence played between two pieces of music
    }
    // Music that comes after the queue ran dry leaves a hole as long as the silence between.
    push(chunk) {
        this.holes += this.dry;
        this.dry = 0;
        this.chunks.push(chunk);
    }
    clear() {
        this.chunks = [];
        this.offset = 0;
        this.dry = 0;
    }
    // Fills the two channels from the queue; returns the frames taken.
    fill(left, right) {
        const n = left.length;
        let i = 0;
        while (i < n && this.chunks.length > 0) {
            const chunk = this.chunks[0];
            const take = Math.min((chunk.length >> 1) - this.offset, n - i);
            for (let k = 0, s = 2 * this.offset; k < take; ++k, s += 2) {
                left[i + k] = chunk[s];
                right[i + k] = chunk[s + 1];
            }
            i += take;
            this.offset += take;
            if (2 * this.offset >= chunk.length) {
                this.chunks.shift();
                this.offset = 0;
            }
        }
        left.fill(0, i);
        right.fill(0, i);
        this.consumed += i;
        if (this.consumed > 0)
            this.dry += n - i;
        return i;
    }
}

if (typeof registerProcessor === 'function') {
    // In the AudioWorklet: play the queue, and tell the page now and then which frame the
    // block that starts at `time` (the context's clock) began with, and how much silence
    // has broken the music so far (holes, in frames).
    class TarvinoxProcessor extends AudioWorkletProcessor {
        constructor() {
            super();
            this.queue = new TarvinoxQueue();
            this.blocks = 0;
            this.port.onmessage = (event) => {
                if (event.data === 'stop')
                    this.queue.clear();
                else
                    this.queue.push(event.data);
            };
        }
        process(inputs, outputs) {
            const out = outputs[0];
            const before = this.queue.consumed;
            const taken = this.queue.fill(out[0], out[1] || out[0]);
            if (taken > 0 && (this.blocks++ % 4 === 0))
                this.port.postMessage({ consumed: before, time: currentTime, holes: this.queue.holes });
            return true;
        }
    }
    registerProcessor('tarvinox-queue', TarvinoxProcessor);
} else {
    // On the page: the output object the demo's music backend calls (realtime_web.cpp).
    const workletUrl = new URL('audio.js', (document.currentScript && document.currentScript.src) || location.href).href;
    window.TarvinoxAudio = {
        // Starts an AudioContext at the rate the demo asks for (44100) and the queue player.
        // Must run inside the click that starts the demo. Resolves to the output, or to null
        // when there is no sound: the context could not be made, failed, or did not start
        // within wait ms (a browser without a sound device may leave it pending for good).
        // A context that failed or hangs is closed.
        async create(rate, wait = 4000) {
            let context;
            try {
                context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
            } catch (error) {
                return null;
            }
            let timer = 0;
            const late = new Promise((resolve) => { timer = setTimeout(resolve, wait, null); });
            const output = await Promise.race([this.open(context).catch(() => null), late]);
            clearTimeout(timer);
            if (!output) {
                context.close().catch(() => {});
                return null;
            }
            output.ready = true;
            return output;
        },

        // The output on a new context, once its queue player is in place and it runs.
        async open(context) {
            const output = {
                context,
                ready: false,
                blockFrames: 128,
                pushed: 0,
                report: null, // {consumed, time, holes}: frame `consumed` began playing at `time`
                push: null,
                stop: null,
                // The demo is over: the context is closed and the output no longer ready.
                close() {
                    this.stop();
                    this.ready = false;
                    context.close().catch(() => {});
                },
                // Frames heard so far: the context's clock, less its output latency.
                heard() {
                    if (!this.report)
                        return 0;
                    const latency = (context.outputLatency || 0) + (context.baseLatency || 0);
                    const frames = this.report.consumed + (context.currentTime - latency - this.report.time) * context.sampleRate;
                    return Math.max(0, Math.min(frames, this.pushed));
                },
                // Frames of silence that have broken the music so far: the queue ran dry, and
                // the page's music came late.
                holes() {
                    return this.report ? this.report.holes : 0;
                },
            };
            const resumed = context.resume();
            if (context.audioWorklet) {
                await context.audioWorklet.addModule(workletUrl);
                const node = new AudioWorkletNode(context, 'tarvinox-queue', { numberOfInputs: 0, outputChannelCount: [2] });
                node.port.onmessage = (event) => { output.report = event.data; };
                node.connect(context.destination);
                output.push = (samples) => {
                    const copy = new Float32Array(samples);
                    output.pushed += copy.length >> 1; // counted before the buffer moves
                    node.port.postMessage(copy, [copy.buffer]);
                };
                output.stop = () => node.port.postMessage('stop');
            } else {
                // A ScriptProcessor runs on the page's own thread: a busy page starves it
                // whatever is queued. Only browsers without an AudioWorklet take this path.
                const frames = 2048;
                const queue = new TarvinoxQueue();
                const node = context.createScriptProcessor(frames, 0, 2);
                node.onaudioprocess = (event) => {
                    const before = queue.consumed;
                    const out = event.outputBuffer;
                    if (queue.fill(out.getChannelData(0), out.getChannelData(1)) > 0)
                        output.report = { consumed: before, time: event.playbackTime, holes: queue.holes };
                };
                node.connect(context.destination);
                output.blockFrames = frames;
                output.push = (samples) => {
                    queue.push(new Float32Array(samples));
                    output.pushed += samples.length >> 1;
                };
                output.stop = () => queue.clear();
            }
            await resumed;
            return output;
        },
    };
}
