// Reading time of a 1280 x 720 camera frame with one QR Code in the WebAssembly build: draws the frame
// (uneven light, clutter, a turned symbol, sensor noise, a soft lens), writes it as a greymap for the native
// benchmark (bench/FrameReadBench, SYMBRA_FRAME=<file>) and prints the median of repeated reads.
//
//   node wasm/bench/frame.mjs [frame.pgm] [repetitions]
import { writeFileSync } from "node:fs";
import { performance } from "node:perf_hooks";
import { readBarcodes, writeBarcode } from "../dist/symbra.js";

const OUT = process.argv[2] ?? "build/wasm/camera-frame-1280x720.pgm";
const REPS = Number(process.argv[3] ?? 31);
const W = 1280, H = 720, TEXT = "https://example.com/symbra/frame?id=4711";

// A small deterministic generator, so that every run draws the same frame.
let seed = 12345;
const rand = () => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) / 2 ** 32);

export function cameraFrame() {
  const { image: sym } = writeBarcode(TEXT, { format: "QRCode", scale: 1, margin: 0 });
  const n = sym.width, modulePx = 6, size = n * modulePx;
  const cx = 760, cy = 380, angle = (12 * Math.PI) / 180, ca = Math.cos(angle), sa = Math.sin(angle);
  const dark = new Float32Array(W * H);
  for (let i = 0; i < 80; ++i) { // clutter: blobs and strokes
    const bx = rand() * W, by = rand() * H, r = 3 + rand() * 30;
    for (let y = Math.max(0, by - r | 0); y < Math.min(H, by + r); ++y)
      for (let x = Math.max(0, bx - r | 0); x < Math.min(W, bx + r); ++x)
        if ((x - bx) ** 2 + (y - by) ** 2 < r * r) dark[y * W + x] = 0.35;
  }
  const grey = new Uint8Array(W * H);
  for (let y = 0; y < H; ++y)
    for (let x = 0; x < W; ++x) {
      const light = 230 - 100 * (0.6 * x / W + 0.4 * y / H);
      const dx = x - cx, dy = y - cy;
      const onLabel = Math.hypot(dx, dy) < 0.85 * size;
      let d = onLabel ? 0 : dark[y * W + x];
      if (onLabel) {
        const mx = Math.floor(((dx * ca + dy * sa) / size + 0.5) * n), my = Math.floor(((-dx * sa + dy * ca) / size + 0.5) * n);
        if (mx >= 0 && my >= 0 && mx < n && my < n && sym.data[(my * n + mx) * 4] === 0) d = 0.8;
      }
      grey[y * W + x] = Math.max(0, Math.min(255, Math.round(light * (1 - d) + (rand() - 0.5) * 12)));
    }
  const out = new Uint8Array(W * H); // 3 x 3 box blur
  for (let y = 0; y < H; ++y)
    for (let x = 0; x < W; ++x) {
      let s = 0, c = 0;
      for (let v = Math.max(0, y - 1); v <= Math.min(H - 1, y + 1); ++v)
        for (let u = Math.max(0, x - 1); u <= Math.min(W - 1, x + 1); ++u, ++c) s += grey[v * W + u];
      out[y * W + x] = Math.round(s / c);
    }
  return { data: out, width: W, height: H, format: "lum" };
}

function median(options) {
  const times = [];
  for (let i = 0; i < REPS; ++i) {
    const t = performance.now();
    readBarcodes(frame, options);
    times.push(performance.now() - t);
  }
  return times.sort((a, b) => a - b)[REPS >> 1];
}

const frame = cameraFrame();
writeFileSync(OUT, Buffer.concat([Buffer.from(`P5\n${W} ${H}\n255\n`), frame.data]));
for (const [name, options] of [["QRCode only", { formats: "QRCode" }], ["all formats", {}]]) {
  const found = readBarcodes(frame, options);
  if (found.length !== 1 || found[0].text !== TEXT) throw new Error(`${name}: read ${JSON.stringify(found.map((r) => r.text))}`);
  median(options); // warm-up
  console.log(`wasm ${W}x${H} frame, ${name}: median ${median(options).toFixed(2)} ms over ${REPS} reads`);
}
console.log(`frame written to ${OUT}`);
