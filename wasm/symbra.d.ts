// Types of the WebAssembly build of Symbra (dist/symbra.js). Importing the module loads symbra.wasm; the
// functions below are synchronous after that.

/** A point in image pixels. */
export interface Point {
  x: number;
  y: number;
}

/** The four corners of a symbol, top-left first as seen in the symbol's reading direction. */
export interface Position {
  topLeft: Point;
  topRight: Point;
  bottomRight: Point;
  bottomLeft: Point;
}

/** Why a symbol that was found could not be decoded (results with an error come only with returnErrors). */
export interface DecodeError {
  kind: "Format" | "Checksum" | "Unsupported";
  message: string;
}

/** Place of a symbol in a structured-append sequence. */
export interface Sequence {
  index: number;
  size: number;
  id: string;
}

/** A symbol found in an image. */
export interface ReadResult {
  /** The format's name: "QRCode", "EAN-13", "DataMatrix", ... */
  format: string;
  /** The content as text, in the read's textMode. */
  text: string;
  /** The decoded bytes, without ECI designators (a copy owned by the caller). */
  bytes: Uint8Array;
  position: Position;
  /** Reading direction in degrees: 0 upright, 90 turned a quarter turn clockwise. */
  orientation: number;
  /** "]Q1" and the like; "" when the symbology has none. */
  symbologyIdentifier: string;
  /** Error-correction level as the symbology names it ("" when it has none). */
  ecLevel: string;
  version: string;
  contentType: "Text" | "Binary" | "Mixed" | "GS1" | "ISO15434" | "UnknownECI";
  hasECI: boolean;
  isMirrored: boolean;
  isInverted: boolean;
  /** Scan lines a linear symbol was read on (0 for matrix codes). */
  lineCount: number;
  sequence: Sequence | null;
  error: DecodeError | null;
}

/** Pixels in one of the layouts the reader takes, rows packed without padding. */
export interface PixelImage {
  data: ArrayBuffer | ArrayBufferView;
  width: number;
  height: number;
  /** Bytes per pixel: lum 1, rgb and bgr 3, rgba 4 (alpha ignored). Default: from the size of data. */
  format?: "lum" | "rgb" | "rgba" | "bgr";
}

export interface ReadOptions {
  /** Formats to look for, as a name list ("QRCode, EAN-13") or an array of names; "" or omitted: all. */
  formats?: string | string[];
  /** Spend more effort on hard images (default true). */
  tryHarder?: boolean;
  /** Also look for turned linear symbols (default true). */
  tryRotate?: boolean;
  /** Also look for light-on-dark symbols (default true). */
  tryInvert?: boolean;
  /** Also read reduced copies of large images (default true). */
  tryDownscale?: boolean;
  /** The image holds exactly one upright symbol with a quiet zone (default false). */
  isPure?: boolean;
  binarizer?: "Hybrid" | "Histogram" | "Threshold127" | "ZeroIsBlack";
  textMode?: "Decoded" | "WithEci" | "HumanReadable" | "HexBytes" | "EscapedControls";
  /** Character set of bytes without an ECI designator, e.g. "ISO-8859-1", "Shift_JIS"; "" or omitted: guessed. */
  charset?: string;
  /** Stop after this many symbols (0-255, 0: no limit; default 255). */
  maxSymbols?: number;
  /** Also return symbols that failed to decode, with their error (default false). */
  returnErrors?: boolean;
}

/**
 * Finds and decodes the barcodes in an image. Throws TypeError or RangeError for bad arguments; the content of
 * an image never makes it throw.
 */
export function readBarcodes(image: ImageData | PixelImage, options?: ReadOptions): ReadResult[];

export interface WriteOptions {
  /** One writable format: Aztec, Codabar, Code39, Code93, Code128, DataMatrix, EAN-8, EAN-13, ITF, PDF417, QRCode, UPC-A, UPC-E. */
  format: string;
  /** Pixels per module, 1-100 (default 4; linear formats 2, with bars 50 modules high). */
  scale?: number;
  /** Quiet zone in modules, 0-1000 (linear formats: both sides together); default: the format's own. */
  margin?: number;
  /** Error-correction strength 0-8, or for QRCode 'L', 'M', 'Q', 'H'; default: the format's own. */
  ecc?: number | "L" | "M" | "Q" | "H";
  /** Character set of the encoded text (2D formats), e.g. "UTF-8", "Shift_JIS". */
  encoding?: string;
}

/** An image of the layout of ImageData, for Node, which has no ImageData. */
export interface RgbaImage {
  data: Uint8ClampedArray;
  width: number;
  height: number;
}

export interface WriteResult {
  /** An SVG document, one unit per module. */
  svg: string;
  /** The symbol in pixels: an ImageData where the platform has it. */
  image: ImageData | RgbaImage;
}

/** Draws `text` as a barcode. Throws TypeError or RangeError for bad arguments and text the format cannot hold. */
export function writeBarcode(text: string, options: WriteOptions): WriteResult;

/** The library version. */
export const version: string;

/** Memory of the module: bytes allocated now and the size of its heap (both stay put over repeated calls). */
export function memoryUsage(): { allocatedBytes: number; heapBytes: number };
