// The demo page: reads barcodes from an image file or the camera and draws their outlines over the picture;
// writes a symbol from typed text and offers it as PNG and SVG. Everything runs locally in the page.
import { readBarcodes, version, writeBarcode } from "../dist/symbra.js";

const $ = (id) => document.getElementById(id);
$("version").textContent = version;

// ---- tabs ----
for (const tab of document.querySelectorAll("[role=tab]")) {
  tab.addEventListener("click", () => {
    for (const t of document.querySelectorAll("[role=tab]")) {
      const selected = t === tab;
      t.setAttribute("aria-selected", String(selected));
      $(t.getAttribute("aria-controls")).hidden = !selected;
    }
    if (tab.id !== "tab-read") stopCamera();
  });
}

// ---- reading ----
const picture = $("picture"), outlines = $("outlines");
const pictureCtx = picture.getContext("2d", { willReadFrequently: true });
const outlineCtx = outlines.getContext("2d");

function readOptions(extra = {}) {
  return { formats: $("formats").value.trim(), tryHarder: $("try-harder").checked, ...extra };
}

// Pixels of the picture canvas with transparent parts shown on white paper.
function pixelsOf(width, height) {
  const image = pictureCtx.getImageData(0, 0, width, height);
  const d = image.data;
  for (let i = 3; i < d.length; i += 4) {
    const a = d[i];
    if (a === 255) continue;
    for (let c = i - 3; c < i; ++c) d[c] = Math.round((d[c] * a + 255 * (255 - a)) / 255);
    d[i] = 255;
  }
  return image;
}

function drawOutlines(results, width, height) {
  outlines.width = width;
  outlines.height = height;
  outlineCtx.clearRect(0, 0, width, height);
  outlineCtx.lineWidth = Math.max(2, Math.round(Math.min(width, height) / 150));
  outlineCtx.lineJoin = "round";
  for (const r of results) {
    const p = r.position;
    outlineCtx.strokeStyle = r.error ? "rgb(230, 60, 0)" : "rgb(0, 200, 90)";
    outlineCtx.beginPath();
    outlineCtx.moveTo(p.topLeft.x, p.topLeft.y);
    for (const q of [p.topRight, p.bottomRight, p.bottomLeft]) outlineCtx.lineTo(q.x, q.y);
    outlineCtx.closePath();
    outlineCtx.stroke();
    // The top-left corner marks the reading direction.
    outlineCtx.fillStyle = outlineCtx.strokeStyle;
    outlineCtx.beginPath();
    outlineCtx.arc(p.topLeft.x, p.topLeft.y, outlineCtx.lineWidth * 1.5, 0, 2 * Math.PI);
    outlineCtx.fill();
  }
}

function listResults(results) {
  const list = $("results");
  list.replaceChildren();
  for (const r of results) {
    const li = document.createElement("li");
    li.dataset.format = r.format;
    li.dataset.text = r.text;
    const format = document.createElement("span");
    format.className = "format";
    format.textContent = r.format;
    li.append(format, ": ", r.text);
    if (r.error) {
      const err = document.createElement("span");
      err.className = "error";
      err.textContent = ` (${r.error.kind} error: ${r.error.message})`;
      li.append(err);
    }
    list.append(li);
  }
}

function readPicture(width, height, extra) {
  const start = performance.now();
  const results = readBarcodes(pixelsOf(width, height), readOptions(extra));
  const ms = performance.now() - start;
  drawOutlines(results, width, height);
  listResults(results);
  return { results, ms };
}

/** Shows the image in `blob` and reads it; resolves to the results. */
export async function readImageBlob(blob) {
  stopCamera();
  const bitmap = await createImageBitmap(blob, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
  picture.width = bitmap.width;
  picture.height = bitmap.height;
  pictureCtx.clearRect(0, 0, bitmap.width, bitmap.height);
  pictureCtx.drawImage(bitmap, 0, 0);
  bitmap.close();
  const { results, ms } = readPicture(picture.width, picture.height);
  $("status").textContent = `${results.length} symbol${results.length === 1 ? "" : "s"} found in ${picture.width} x ${picture.height} pixels (${ms.toFixed(1)} ms).`;
  return results;
}

$("file").addEventListener("change", async (e) => {
  const file = e.target.files[0];
  if (!file) return;
  try {
    await readImageBlob(file);
  } catch (err) {
    $("status").textContent = `Cannot read ${file.name}: ${err.message}`;
  }
});

// ---- camera ----
let stream = null, frameRequest = 0;

function stopCamera() {
  if (!stream) return;
  cancelAnimationFrame(frameRequest);
  for (const track of stream.getTracks()) track.stop();
  stream = null;
  $("video").srcObject = null;
  $("camera").textContent = "Use camera";
}

async function startCamera() {
  if (!navigator.mediaDevices?.getUserMedia) {
    $("status").textContent = "This browser offers no camera access (a secure origin is needed).";
    return;
  }
  try {
    stream = await navigator.mediaDevices.getUserMedia({ video: { facingMode: "environment", width: 1280, height: 720 } });
  } catch (err) {
    $("status").textContent = `No camera: ${err.message}`;
    return;
  }
  const video = $("video");
  video.srcObject = stream;
  await video.play();
  $("camera").textContent = "Stop camera";
  const frame = () => {
    if (!stream) return;
    if (video.videoWidth > 0) {
      picture.width = video.videoWidth;
      picture.height = video.videoHeight;
      pictureCtx.drawImage(video, 0, 0);
      // Camera frames: the quick search, so that the preview keeps up.
      const { results, ms } = readPicture(picture.width, picture.height, { tryHarder: false, tryDownscale: true });
      $("status").textContent = `Camera ${picture.width} x ${picture.height}: ${results.length} found (${ms.toFixed(0)} ms per frame).`;
    }
    frameRequest = requestAnimationFrame(frame);
  };
  frame();
}

$("camera").addEventListener("click", () => (stream ? stopCamera() : startCamera()));

// ---- writing ----
let pngUrl = null, svgUrl = null;

/** Writes the symbol of the form's settings, shows it and prepares the downloads. */
export function writeFromForm() {
  const ecc = $("write-ecc").value;
  const options = { format: $("write-format").value, scale: Number($("write-scale").value) };
  if (ecc !== "") options.ecc = /^\d$/.test(ecc) ? Number(ecc) : ecc;
  for (const url of [pngUrl, svgUrl]) if (url) URL.revokeObjectURL(url);
  pngUrl = svgUrl = null;
  $("download-png").hidden = $("download-svg").hidden = true;
  let written;
  try {
    written = writeBarcode($("write-text").value, options);
  } catch (err) {
    $("write-status").textContent = err.message;
    const canvas = $("written");
    canvas.width = canvas.height = 0;
    return null;
  }
  const canvas = $("written");
  canvas.width = written.image.width;
  canvas.height = written.image.height;
  canvas.getContext("2d").putImageData(written.image, 0, 0);
  $("write-status").textContent = `${options.format}, ${canvas.width} x ${canvas.height} pixels.`;
  svgUrl = URL.createObjectURL(new Blob([written.svg], { type: "image/svg+xml" }));
  $("download-svg").href = svgUrl;
  $("download-svg").hidden = false;
  canvas.toBlob((blob) => {
    pngUrl = URL.createObjectURL(blob);
    $("download-png").href = pngUrl;
    $("download-png").hidden = false;
  }, "image/png");
  return written;
}

$("write").addEventListener("click", writeFromForm);

// For the browser tests: the same paths a user takes, callable from outside.
window.symbraDemo = { readImageBlob, writeFromForm, ready: true };
document.documentElement.dataset.ready = "true";
