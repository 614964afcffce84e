// Tests of the WebAssembly module through its JavaScript API in Node: node --test wasm/test/
import { test } from "node:test";
import assert from "node:assert/strict";

import { readFileSync } from "node:fs";

import * as symbra from "../dist/symbra.js";
import { memoryUsage, readBarcodes, version, writeBarcode } from "../dist/symbra.js";

// The symbol of `text` drawn on a white page `pad` pixels wider on every side, as grey pixels.
function page(text, options, pad = 20) {
  const { image } = writeBarcode(text, options);
  const width = image.width + 2 * pad, height = image.height + 2 * pad;
  const data = new Uint8Array(width * height).fill(255);
  for (let y = 0; y < image.height; ++y)
    for (let x = 0; x < image.width; ++x) data[(y + pad) * width + x + pad] = image.data[(y * image.width + x) * 4];
  return { data, width, height, format: "lum" };
}

function toLayout(grey, format) {
  const bpp = { rgb: 3, rgba: 4, bgr: 3 }[format];
  const data = new Uint8Array(grey.width * grey.height * bpp);
  for (let i = 0; i < grey.width * grey.height; ++i) data.fill(grey.data[i], i * bpp, i * bpp + bpp);
  return { ...grey, data, format };
}

test("the version is the library's, and the type declarations name exactly what the module exports", () => {
  assert.match(version, /^\d+\.\d+\.\d+$/);
  const declared = [...readFileSync(new URL("../dist/symbra.d.ts", import.meta.url), "utf8").matchAll(/^export (?:function|const) (\w+)/gm)].map((m) => m[1]);
  const exported = Object.keys(symbra).filter((name) => name !== "default");
  assert.deepEqual(declared.sort(), exported.sort());
});

test("written symbols read back with their text, format, bytes and position", () => {
  const CASES = [
    ["QRCode", "Hello, Symbra!", "]Q1"],
    ["DataMatrix", "Data Matrix 123", "]d1"],
    ["Aztec", "Aztec in the browser", "]z0"],
    ["PDF417", "PDF417 stacked", "]L2"],
    ["Code128", "CODE-128 abc", "]C0"],
    ["EAN-13", "5901234123457", "]E0"],
    ["Code39", "CODE39", "]A0"],
  ];
  for (const [format, text, si] of CASES) {
    const img = page(text, { format });
    const results = readBarcodes(img, { formats: format });
    assert.equal(results.length, 1, format);
    const r = results[0];
    assert.equal(r.format, format);
    assert.equal(r.text, text, format);
    assert.deepEqual(r.bytes, new TextEncoder().encode(text), format);
    assert.ok(r.bytes instanceof Uint8Array);
    assert.equal(r.symbologyIdentifier, si, format);
    assert.equal(r.error, null);
    assert.equal(r.orientation, 0, format);
    // The symbol sits in the middle of the page: every corner inside it, the top-left one up and left.
    for (const p of Object.values(r.position)) {
      assert.ok(p.x >= 0 && p.x < img.width && p.y >= 0 && p.y < img.height, `${format} corner ${p.x},${p.y}`);
    }
    assert.ok(r.position.topLeft.x < r.position.bottomRight.x && r.position.topLeft.y <= r.position.bottomRight.y, format);
  }
});

test("UTF-8 text and QR Code levels are written and read back", () => {
  const r = readBarcodes(page("Grüße € 東京", { format: "QRCode", ecc: "H" }))[0];
  assert.equal(r.text, "Grüße € 東京");
  assert.equal(r.ecLevel, "H");
  assert.equal(r.hasECI, true);
  const dm = readBarcodes(page("Ünïcödé", { format: "DataMatrix", encoding: "ISO-8859-1" }))[0];
  assert.equal(dm.text, "Ünïcödé");
  assert.deepEqual([...dm.bytes], [0xdc, 0x6e, 0xef, 0x63, 0xf6, 0x64, 0xe9]);
});

test("every pixel layout reads the same symbol", () => {
  const grey = page("layouts", { format: "QRCode" });
  const expected = readBarcodes(grey);
  assert.equal(expected.length, 1);
  for (const format of ["rgb", "rgba", "bgr"]) {
    const results = readBarcodes(toLayout(grey, format));
    assert.deepEqual(results, expected, format);
  }
  // An ImageData-like object without a format is RGBA; an ArrayBuffer works as well as a typed array.
  const rgba = toLayout(grey, "rgba");
  assert.deepEqual(readBarcodes({ data: rgba.data.buffer, width: rgba.width, height: rgba.height }), expected);
  assert.deepEqual(readBarcodes({ data: new Uint8ClampedArray(rgba.data), width: rgba.width, height: rgba.height }), expected);
});

test("options steer the read", () => {
  const img = page("0123456789", { format: "Code128" });
  assert.equal(readBarcodes(img, { formats: ["QRCode", "DataMatrix"] }).length, 0);
  assert.equal(readBarcodes(img, { formats: "Code128" }).length, 1);
  assert.equal(readBarcodes(img, { textMode: "HexBytes" })[0].text, "30 31 32 33 34 35 36 37 38 39");
  // Light on dark is found only when asked for.
  const qr = page("inverted", { format: "QRCode" });
  const inverted = { ...qr, data: qr.data.map((v) => 255 - v) };
  assert.equal(readBarcodes(inverted, { tryInvert: false }).length, 0);
  const r = readBarcodes(inverted, { tryInvert: true });
  assert.equal(r.length, 1);
  assert.equal(r[0].isInverted, true);
});

test("bad arguments throw TypeError or RangeError and leave the module usable", () => {
  const img = page("still fine", { format: "QRCode" });
  const CASES = [
    [() => readBarcodes(null), TypeError],
    [() => readBarcodes({ data: img.data, width: 0, height: 10 }), RangeError],
    [() => readBarcodes({ data: img.data, width: 1.5, height: 10 }), TypeError],
    [() => readBarcodes({ data: img.data, width: img.width, height: img.height + 1, format: "lum" }), RangeError],
    [() => readBarcodes({ data: [1, 2, 3], width: 1, height: 1 }), TypeError],
    [() => readBarcodes({ ...img, format: "cmyk" }), RangeError],
    [() => readBarcodes(img, { tryHard: true }), TypeError],
    [() => readBarcodes(img, { tryHarder: "yes" }), TypeError],
    [() => readBarcodes(img, { maxSymbols: 256 }), RangeError],
    [() => readBarcodes(img, { binarizer: "Otsu" }), RangeError],
    // Thrown inside the library (C++) and caught there.
    [() => readBarcodes(img, { formats: "QRCode, NoSuchCode" }), RangeError],
    [() => readBarcodes(img, { charset: "Klingon" }), RangeError],
    [() => writeBarcode("ABC", { format: "EAN-13" }), RangeError],
    [() => writeBarcode("x", { format: "MaxiCode" }), RangeError],
    [() => writeBarcode("x", { format: "QRCode, Aztec" }), RangeError],
    [() => writeBarcode("x", { format: "Aztec", ecc: "H" }), RangeError],
    [() => writeBarcode("x", { format: "QRCode", scale: 0 }), RangeError],
    [() => writeBarcode("x".repeat(5000), { format: "QRCode" }), RangeError],
    [() => writeBarcode("x", { format: "Code128", encoding: "UTF-8" }), RangeError],
    [() => writeBarcode("x", { format: "QRCode", colour: "red" }), TypeError],
    [() => writeBarcode(42, { format: "QRCode" }), TypeError],
  ];
  for (const [call, type] of CASES) assert.throws(call, type, call.toString());
  assert.equal(readBarcodes(img)[0].text, "still fine");
});

test("a damaged symbol gives an error result, not an exception", () => {
  const img = page("a symbol that will be damaged beyond repair", { format: "QRCode", scale: 4 }, 20);
  // Blank a band across the data region below the upper finder patterns, leaving the three finders intact.
  const modules = (img.width - 40) / 4;
  const y0 = 20 + 4 * 12, y1 = 20 + 4 * (modules - 12);
  for (let y = y0; y < y1; ++y) for (let x = 20 + 4 * 4; x < img.width - 20 - 4 * 4; ++x) img.data[y * img.width + x] = (x ^ y) & 4 ? 0 : 255;
  assert.deepEqual(readBarcodes(img, { formats: "QRCode" }), []);
  const results = readBarcodes(img, { formats: "QRCode", returnErrors: true });
  assert.ok(results.length >= 1);
  assert.ok(results[0].error && ["Checksum", "Format"].includes(results[0].error.kind), JSON.stringify(results[0].error));
  assert.equal(readBarcodes(page("afterwards", { format: "QRCode" }))[0].text, "afterwards");
});

test("the SVG and the image of a written symbol agree", () => {
  const { svg, image } = writeBarcode("svg", { format: "QRCode", scale: 3, margin: 2 });
  assert.match(svg, /^<\?xml|^<svg/);
  const size = Number(/viewBox="0 0 (\d+) (\d+)"/.exec(svg)?.[1]);
  assert.equal(image.width, size * 3);
  assert.equal(image.height, size * 3);
  assert.equal(image.data.length, image.width * image.height * 4);
  // The margin is white, the top-left finder pattern's corner black.
  assert.equal(image.data[0], 255);
  assert.equal(image.data[(2 * 3 * image.width + 2 * 3) * 4], 0);
});

test("memory handed to the module is freed: 1000 reads leave allocation and heap unchanged", () => {
  const img = page("memory", { format: "QRCode" });
  const blank = { data: new Uint8Array(96 * 64).fill(128), width: 96, height: 64, format: "lum" };
  const round = () => {
    assert.equal(readBarcodes(img, { formats: "QRCode", tryInvert: false })[0].text, "memory");
    readBarcodes(blank, { returnErrors: true });
    assert.throws(() => readBarcodes(img, { formats: "Nope" }), RangeError);
    assert.throws(() => writeBarcode("ABC", { format: "EAN-13" }), RangeError);
    writeBarcode("memory", { format: "DataMatrix" });
  };
  for (let i = 0; i < 5; ++i) round(); // first-use tables and the heap's working size
  const before = memoryUsage();
  for (let i = 0; i < 1000; ++i) round();
  const after = memoryUsage();
  assert.equal(after.allocatedBytes, before.allocatedBytes);
  assert.equal(after.heapBytes, before.heapBytes);
});
