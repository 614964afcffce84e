// Browser test of the demo page: serves the source tree from 127.0.0.1 with Python's http.server, drives headless
// Chromium through the DevTools protocol (Node's own WebSocket, no packages), reads every sample image through
// the page's file path and compares the listed results with the expected texts the native sample test uses,
// checks the drawn outlines, the write tab, error results and the camera path, and saves a screenshot.
//
//   node --experimental-websocket wasm/test/browser.mjs [screenshot.png]
// Environment: CHROMIUM (default /usr/bin/chromium), PYTHON (default python3).
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const SCREENSHOT = resolve(process.argv[2] ?? join(ROOT, "build/wasm/demo-screenshot.png"));
const failures = [];
const check = (ok, what) => {
  if (!ok) failures.push(what);
  return ok;
};

// Resolves with the first match of `pattern` in the output of `child`, rejects after `ms`.
function waitForOutput(child, stream, pattern, ms) {
  return new Promise((resolvePromise, reject) => {
    let seen = "";
    const timer = setTimeout(() => reject(new Error(`timeout waiting for ${pattern}; output: ${seen}`)), ms);
    child[stream].on("data", (chunk) => {
      seen += chunk;
      const m = pattern.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolvePromise(m);
      }
    });
    child.on("exit", (code) => reject(new Error(`${child.spawnargs[0]} exited with ${code}: ${seen}`)));
  });
}

class DevTools {
  constructor(url) {
    this.ws = new WebSocket(url);
    this.nextId = 1;
    this.pending = new Map();
    this.ws.addEventListener("message", (e) => {
      const msg = JSON.parse(e.data);
      const p = this.pending.get(msg.id);
      if (!p) return;
      this.pending.delete(msg.id);
      msg.error ? p.reject(new Error(msg.error.message)) : p.resolve(msg.result);
    });
    this.opened = new Promise((ok, fail) => {
      this.ws.addEventListener("open", ok);
      this.ws.addEventListener("error", fail);
    });
  }
  send(method, params = {}) {
    const id = this.nextId++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((ok, fail) => this.pending.set(id, { resolve: ok, reject: fail }));
  }
  // Evaluates `expression` in the page, awaiting a promise; returns its value.
  async eval(expression) {
    const res = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (res.exceptionDetails) throw new Error(`${expression.slice(0, 80)}...: ${res.exceptionDetails.exception?.description ?? res.exceptionDetails.text}`);
    return res.result.value;
  }
  async waitFor(expression, ms = 20000) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      // While the page is still loading, the expression may throw; that counts as not yet.
      if (await this.eval(expression).catch(() => false)) return true;
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`timeout waiting for ${expression}`);
  }
}

// The pixels of an 8-bit, non-interlaced PNG (what Chromium's screenshots are): {width, height, channels, data}.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString("latin1", pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error("only 8-bit non-interlaced PNG");
      channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[body[9]];
    } else if (type === "IDAT") idat.push(body);
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels, data = new Uint8Array(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? data[y * stride + x - channels] : 0, b = y ? data[(y - 1) * stride + x] : 0;
      const c = x >= channels && y ? data[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      data[y * stride + x] = (line[x] + pred) & 255;
    }
  }
  return { width, height, channels, data };
}

// In the page: whether the outline canvas has drawn pixels near the midpoint of every edge of every result,
// and none at all when nothing was found.
const OUTLINE_CHECK = `(() => {
  const c = document.getElementById("outlines"), ctx = c.getContext("2d");
  const img = ctx.getImageData(0, 0, c.width, c.height).data;
  const drawnNear = (x, y) => {
    for (let dy = -3; dy <= 3; ++dy) for (let dx = -3; dx <= 3; ++dx) {
      const px = Math.round(x) + dx, py = Math.round(y) + dy;
      if (px >= 0 && py >= 0 && px < c.width && py < c.height && img[(py * c.width + px) * 4 + 3] > 0) return true;
    }
    return false;
  };
  const items = [...document.querySelectorAll("#results li")];
  if (!items.length) return img.every((v, i) => i % 4 !== 3 || v === 0);
  return window.lastResults.every((r) => {
    const q = [r.position.topLeft, r.position.topRight, r.position.bottomRight, r.position.bottomLeft];
    return q.every((p, i) => drawnNear((p.x + q[(i + 1) % 4].x) / 2, (p.y + q[(i + 1) % 4].y) / 2));
  });
})()`;

async function main() {
  const manifest = readFileSync(join(ROOT, "test/samples/manifest.jsonl"), "utf8")
    .split("\n")
    .filter((l) => l.trim())
    .map((l) => JSON.parse(l));
  const profile = mkdtempSync(join(tmpdir(), "symbra-chromium-"));
  const server = spawn(process.env.PYTHON ?? "python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", ROOT], { stdio: ["ignore", "pipe", "pipe"] });
  let browser;
  try {
    const port = (await waitForOutput(server, "stdout", /port (\d+)/, 10000))[1];
    browser = spawn(process.env.CHROMIUM ?? "/usr/bin/chromium", [
      "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--use-fake-device-for-media-stream", "--use-fake-ui-for-media-stream",
      `--user-data-dir=${profile}`, "--remote-debugging-port=0", "--window-size=1100,900", "about:blank",
    ], { stdio: ["ignore", "ignore", "pipe"], detached: true }); // its own process group, ended as a whole
    const wsUrl = (await waitForOutput(browser, "stderr", /DevTools listening on (ws:\/\/\S+)/, 30000))[1];
    const http = new URL(wsUrl).host;
    const pages = await (await fetch(`http://${http}/json/list`)).json();
    const dt = new DevTools(pages.find((p) => p.type === "page").webSocketDebuggerUrl);
    await dt.opened;
    await dt.send("Runtime.enable");
    await dt.send("Page.enable");
    await dt.send("Page.navigate", { url: `http://127.0.0.1:${port}/wasm/demo/index.html` });
    await dt.waitFor(`document.documentElement?.dataset.ready === "true"`);
    // Keep the results of the last read for the outline check.
    await dt.eval(`(() => { const f = symbraDemo.readImageBlob; symbraDemo.readImageBlob = async (b) => (window.lastResults = await f(b)); })()`);

    // 1. Every sample, through the file path of the page, lists what the native sample test expects.
    let same = 0, outlined = 0;
    for (const entry of manifest) {
      const listed = await dt.eval(`(async () => {
        const blob = await (await fetch("/test/samples/${entry.file}")).blob();
        await symbraDemo.readImageBlob(blob);
        return [...document.querySelectorAll("#results li")].map((li) => [li.dataset.format, li.dataset.text]);
      })()`);
      const expected = entry.symbols.map((s) => [s.format, s.text]);
      const key = (a) => JSON.stringify(a.map((x) => JSON.stringify(x)).sort());
      if (check(key(listed) === key(expected), `${entry.file}: listed ${JSON.stringify(listed)}, expected ${JSON.stringify(expected)}`)) ++same;
      if (check(await dt.eval(OUTLINE_CHECK), `${entry.file}: outlines not drawn over every symbol`)) ++outlined;
    }
    console.log(`browser samples: ${same}/${manifest.length} as the native sample test expects, outlines drawn on ${outlined}/${manifest.length}`);

    // 2. A damaged symbol gives an error result; errors thrown inside the library become JavaScript exceptions
    // and leave the module working.
    const damaged = await dt.eval(`(async () => {
      const { readBarcodes, writeBarcode } = await import("/wasm/dist/symbra.js");
      const { image } = writeBarcode("a symbol that will be damaged beyond repair", { format: "QRCode", scale: 4, margin: 5 });
      const w = image.width, n = w / 4 - 10, d = image.data;
      for (let y = 4 * 17; y < 4 * (n - 7); ++y) for (let x = 4 * 9; x < w - 4 * 9; ++x)
        d.fill((x ^ y) & 4 ? 0 : 255, (y * w + x) * 4, (y * w + x) * 4 + 3);
      const withErrors = readBarcodes(image, { formats: "QRCode", returnErrors: true });
      let thrown = "";
      try { readBarcodes(image, { formats: "NoSuchFormat" }); } catch (e) { thrown = e.constructor.name; }
      const after = readBarcodes(writeBarcode("after", { format: "DataMatrix" }).image);
      return { plain: readBarcodes(image, { formats: "QRCode" }).length, error: withErrors[0]?.error?.kind ?? null, thrown, after: after[0]?.text };
    })()`);
    check(damaged.plain === 0 && ["Checksum", "Format"].includes(damaged.error) && damaged.thrown === "RangeError" && damaged.after === "after",
      `damaged symbol / library exception: ${JSON.stringify(damaged)}`);
    console.log(`browser errors: damaged QR Code -> ${damaged.error} error result, library exception -> ${damaged.thrown}, module usable afterwards: ${damaged.after === "after"}`);

    // 3. The write tab draws the symbol, offers both downloads, and the drawing reads back.
    const written = await dt.eval(`(async () => {
      document.getElementById("tab-write").click();
      document.getElementById("write-text").value = "Written in the browser";
      document.getElementById("write-format").value = "Aztec";
      document.getElementById("write-ecc").value = "";
      symbraDemo.writeFromForm();
      await new Promise((r) => setTimeout(r, 300));
      const c = document.getElementById("written");
      const { readBarcodes } = await import("/wasm/dist/symbra.js");
      const read = readBarcodes(c.getContext("2d").getImageData(0, 0, c.width, c.height));
      const png = document.getElementById("download-png"), svg = document.getElementById("download-svg");
      const svgText = await (await fetch(svg.href)).text();
      const pngBytes = new Uint8Array(await (await fetch(png.href)).arrayBuffer());
      document.getElementById("tab-read").click();
      return { text: read[0]?.text, format: read[0]?.format, svg: svgText.includes("<svg"), png: pngBytes[1] === 0x50 && pngBytes[2] === 0x4e, hidden: png.hidden || svg.hidden };
    })()`);
    check(written.text === "Written in the browser" && written.format === "Aztec" && written.svg && written.png && !written.hidden,
      `write tab: ${JSON.stringify(written)}`);
    console.log(`browser write tab: ${JSON.stringify(written)}`);

    // 4. The camera path runs on Chromium's fake camera (frames read live, the preview drawn).
    const camera = await dt.eval(`(async () => {
      document.getElementById("camera").click();
      for (let i = 0; i < 100 && !document.getElementById("status").textContent.startsWith("Camera"); ++i)
        await new Promise((r) => setTimeout(r, 100));
      const status = document.getElementById("status").textContent;
      document.getElementById("camera").click();
      return status;
    })()`);
    check(camera.startsWith("Camera"), `camera: status "${camera}"`);
    console.log(`browser camera: ${camera}`);

    // 5. A screenshot of the page with outlines over several symbols.
    const shot = "multi-code128-qr.png";
    const shown = await dt.eval(`(async () => (await symbraDemo.readImageBlob(await (await fetch("/test/samples/${shot}")).blob())).length)()`);
    const { data } = await dt.send("Page.captureScreenshot", { format: "png" });
    const png = Buffer.from(data, "base64");
    writeFileSync(SCREENSHOT, png);
    const img = decodePng(readFileSync(SCREENSHOT));
    let green = 0, dark = 0;
    for (let i = 0; i < img.width * img.height; ++i) {
      const [r, g, b] = img.data.subarray(i * img.channels, i * img.channels + 3);
      if (r < 40 && g > 170 && g < 230 && b > 60 && b < 120) ++green;
      if (r < 60 && g < 60 && b < 60) ++dark;
    }
    check(shown >= 2 && green > 200 && dark > 1000, `screenshot: ${shown} symbols, ${green} outline pixels, ${dark} dark pixels`);
    console.log(`browser screenshot: ${SCREENSHOT} (${img.width}x${img.height}, ${shown} symbols outlined, ${green} outline pixels)`);
    dt.ws.close();
  } finally {
    const exited = (child) => (child && child.exitCode === null && child.signalCode === null ? new Promise((r) => child.once("exit", r)) : null);
    const waits = [exited(browser), exited(server)];
    if (browser?.pid) {
      try {
        process.kill(-browser.pid, "SIGTERM"); // the browser and its helper processes
      } catch {
        browser.kill();
      }
    }
    server.kill();
    await Promise.race([Promise.all(waits), new Promise((r) => setTimeout(r, 5000))]);
    // Chromium's helper processes may still be writing to the profile for a moment; its removal is best effort.
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
    } catch (e) {
      console.error(`note: could not remove ${profile}: ${e.code}`);
    }
  }
}

main().then(
  () => {
    for (const f of failures) console.error(`FAIL ${f}`);
    console.log(failures.length ? `browser tests: ${failures.length} failed` : "browser tests: all passed");
    process.exit(failures.length ? 1 : 0);
  },
  (e) => {
    console.error(e);
    process.exit(2);
  },
);
