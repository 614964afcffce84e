
// ---- Symbra's JavaScript API (appended to the generated loader; see symbra.d.ts for the types) ----
//
// Importing this module loads and instantiates symbra.wasm (top-level await), so that readBarcodes() and
// writeBarcode() can be plain synchronous functions. Every call copies its input into the module's memory and
// frees it again on every path, errors included.

const symbraModuleArgs = {};
if (typeof process === "object" && process.versions && process.versions.node && typeof window === "undefined") {
  // The loader is built for browsers and workers (its Node branch needs CommonJS globals that an ES module
  // lacks): in Node it gets the bytes of the WebAssembly file instead of fetching it.
  const { readFile } = await import("node:fs/promises");
  symbraModuleArgs.wasmBinary = await readFile(new URL("symbra.wasm", import.meta.url));
}
const symbraModule = await createSymbraModule(symbraModuleArgs);

/** The library version, e.g. "2.3.0". */
export const version = symbraModule._version();

const IMAGE_FORMATS = { lum: [0, 1], rgb: [1, 3], rgba: [2, 4], rgbx: [2, 4], bgr: [3, 3] };
const BINARIZERS = ["Hybrid", "Histogram", "Threshold127", "ZeroIsBlack"];
const TEXT_MODES = ["Decoded", "WithEci", "HumanReadable", "HexBytes", "EscapedControls"];
const READ_DEFAULTS = {
  formats: "",
  tryHarder: true,
  tryRotate: true,
  tryInvert: true,
  tryDownscale: true,
  isPure: false,
  binarizer: "Hybrid",
  textMode: "HumanReadable",
  charset: "",
  maxSymbols: 255,
  returnErrors: false,
};

function fail(res) {
  // Errors of the arguments come back from C++ as values; anything else is a fault of the library.
  if (res.kind === "argument") throw new RangeError(res.exception);
  throw new Error(res.exception);
}

function bytesOf(data, what) {
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  throw new TypeError(`${what} must be an ArrayBuffer or a typed array`);
}

function checkInt(value, name, lo, hi) {
  if (!Number.isInteger(value)) throw new TypeError(`${name} must be an integer, not ${typeof value === "number" ? value : typeof value}`);
  if (value < lo || value > hi) throw new RangeError(`${name} must be from ${lo} to ${hi}, got ${value}`);
  return value;
}

function readOptions(options) {
  if (options === undefined || options === null) options = {};
  if (typeof options !== "object") throw new TypeError("options must be an object");
  const o = { ...READ_DEFAULTS };
  for (const [key, value] of Object.entries(options)) {
    if (!(key in READ_DEFAULTS)) throw new TypeError(`unknown option '${key}'`);
    if (value === undefined) continue;
    const expected = typeof READ_DEFAULTS[key];
    if (key === "formats" && Array.isArray(value)) {
      if (!value.every((f) => typeof f === "string")) throw new TypeError("formats must be a string or an array of strings");
      o.formats = value.join(",");
    } else if (typeof value !== expected) {
      throw new TypeError(`option '${key}' must be a ${expected}, not ${typeof value}`);
    } else {
      o[key] = value;
    }
  }
  checkInt(o.maxSymbols, "maxSymbols", 0, 255);
  const binarizer = BINARIZERS.indexOf(o.binarizer);
  if (binarizer < 0) throw new RangeError(`binarizer must be one of ${BINARIZERS.join(", ")}, not '${o.binarizer}'`);
  const textMode = TEXT_MODES.indexOf(o.textMode);
  if (textMode < 0) throw new RangeError(`textMode must be one of ${TEXT_MODES.join(", ")}, not '${o.textMode}'`);
  return { ...o, binarizer, textMode };
}

/**
 * Finds and decodes the barcodes in an image. `image` is an ImageData (RGBA) or {data, width, height, format}
 * with format "lum" (grey, 1 byte per pixel), "rgb", "rgba" (alpha ignored) or "bgr" (default: from the size
 * of data). Returns an array of plain result objects in the order found.
 */
export function readBarcodes(image, options) {
  if (!image || typeof image !== "object") throw new TypeError("image must be an ImageData or {data, width, height, format}");
  const opts = readOptions(options);
  const { width, height } = image;
  checkInt(width, "width", 1, 65535);
  checkInt(height, "height", 1, 65535);
  const pixels = bytesOf(image.data, "image.data");
  let format = image.format;
  if (format === undefined) {
    const bpp = pixels.length / (width * height);
    format = bpp === 1 ? "lum" : bpp === 3 ? "rgb" : "rgba";
  }
  const fmt = typeof format === "string" ? IMAGE_FORMATS[format.toLowerCase()] : undefined;
  if (!fmt) throw new RangeError(`format must be one of ${Object.keys(IMAGE_FORMATS).join(", ")}, not '${format}'`);
  const rowStride = width * fmt[1];
  const size = rowStride * height;
  if (pixels.length < size)
    throw new RangeError(`image.data holds ${pixels.length} bytes, a ${width}x${height} ${format} image needs ${size}`);

  const ptr = symbraModule._malloc(size);
  if (!ptr) throw new RangeError(`cannot allocate ${size} bytes for the image`);
  let res;
  try {
    symbraModule.HEAPU8.set(pixels.subarray(0, size), ptr);
    res = symbraModule._read(ptr, width, height, rowStride, fmt[0], opts);
  } finally {
    symbraModule._free(ptr);
  }
  if (res.exception !== undefined) fail(res);
  return res.results;
}

const QR_LEVELS = { L: 2, M: 4, Q: 6, H: 8 };
const LINEAR_FORMATS = /^(codabar|code39|code93|code128|ean-?8|ean-?13|itf|upc-?a|upc-?e)$/i;

/**
 * Draws `text` as a barcode. Returns {svg, image}: an SVG document (one unit per module) and an ImageData
 * (in Node, where there is none, a plain {data, width, height} object of the same layout).
 */
export function writeBarcode(text, options) {
  if (typeof text !== "string") throw new TypeError("text must be a string");
  if (!options || typeof options !== "object" || typeof options.format !== "string")
    throw new TypeError("options.format must name the format to write, e.g. {format: 'QRCode'}");
  const known = ["format", "scale", "margin", "ecc", "encoding"];
  for (const key of Object.keys(options)) if (!known.includes(key)) throw new TypeError(`unknown option '${key}'`);
  const { format } = options;
  const linear = LINEAR_FORMATS.test(format.trim());
  const scale = options.scale === undefined ? (linear ? 2 : 4) : checkInt(options.scale, "scale", 1, 100);
  const margin = options.margin === undefined ? -1 : checkInt(options.margin, "margin", 0, 1000);
  let ecc = -1;
  if (typeof options.ecc === "string") {
    ecc = QR_LEVELS[options.ecc.toUpperCase()];
    if (ecc === undefined) throw new RangeError(`ecc must be 0-8 or, for QRCode, one of 'L', 'M', 'Q', 'H'; got '${options.ecc}'`);
    if (!/^qr ?code$/i.test(format.trim()))
      throw new RangeError(`ecc '${options.ecc}': the letters L, M, Q and H are QRCode levels; use 0-8 for ${format}`);
  } else if (options.ecc !== undefined) {
    ecc = checkInt(options.ecc, "ecc", 0, 8);
  }
  const encoding = options.encoding === undefined ? "" : options.encoding;
  if (typeof encoding !== "string") throw new TypeError("encoding must be a character-set name like 'UTF-8'");

  const res = symbraModule._write(text, format, scale, margin, ecc, encoding);
  if (res.exception !== undefined) fail(res);
  const rgba = new Uint8ClampedArray(res.width * res.height * 4);
  for (let i = 0, j = 0; i < res.grey.length; ++i, j += 4) {
    rgba[j] = rgba[j + 1] = rgba[j + 2] = res.grey[i];
    rgba[j + 3] = 255;
  }
  const image =
    typeof ImageData === "function"
      ? new ImageData(rgba, res.width, res.height)
      : { data: rgba, width: res.width, height: res.height };
  return { svg: res.svg, image };
}

/** Memory figures of the module, for leak tests: bytes allocated now and the size of its heap. */
export function memoryUsage() {
  return { allocatedBytes: symbraModule._allocatedBytes(), heapBytes: symbraModule.HEAPU8.length };
}
