"""Reading: every input kind gives what the C++ API gives, on every sample; threads read in parallel."""

import concurrent.futures
import io
import pathlib

import numpy as np
import pytest
from PIL import Image

import symbra
from conftest import MANIFEST, SAMPLES


def record(b):
    """A barcode in the form of `symbra read --json`."""
    seq = b.sequence or symbra.Sequence(-1, -1, "")
    return {
        "format": str(b.format), "text": b.text, "bytes": b.bytes.hex(),
        "position": [list(p) for p in b.position], "orientation": b.orientation,
        "symbologyIdentifier": b.symbology_identifier, "ecLevel": b.ec_level, "version": b.version,
        "mirrored": b.is_mirrored, "inverted": b.is_inverted,
        "sequence": {"index": seq.index, "size": seq.size, "id": seq.id},
        "error": str(b.error) if b.error else None,
    }


def grey(path):
    with Image.open(path) as img:
        assert img.mode == "L"  # the samples are greyscale; the kinds below rely on it
        return np.asarray(img)


def strided(a):
    """The same pixels as a view with a pixel stride of 2 into a larger array."""
    big = np.zeros((a.shape[0], 2 * a.shape[1]), np.uint8)
    big[:, ::2] = a
    return big[:, ::2]


# Every way to hand an image to read_barcodes; all must give the same barcodes as the grey array.
INPUT_KINDS = {
    "path": str,
    "pathlike": pathlib.Path,
    "bytes": lambda p: p.read_bytes(),
    "pil": Image.open,
    "pil-rgb": lambda p: Image.open(p).convert("RGB"),
    "grey": grey,
    "grey-1-channel": lambda p: grey(p)[:, :, None],
    "rgb": lambda p: np.repeat(grey(p)[:, :, None], 3, axis=2),
    "rgba": lambda p: np.dstack([grey(p)] * 3 + [np.full_like(grey(p), 7)]),
    "bgr-view": lambda p: np.repeat(grey(p)[:, :, None], 3, axis=2)[:, :, ::-1],
    "strided-view": lambda p: strided(grey(p)),
    "column-major": lambda p: np.asfortranarray(grey(p)),
}

SAMPLE_FILES = [entry["file"] for entry in MANIFEST]


@pytest.fixture(scope="module")
def grey_results():
    return {f: [record(b) for b in symbra.read_barcodes(grey(SAMPLES / f))] for f in SAMPLE_FILES}


def test_samples_read_as_the_command_line_tool_reads_them(grey_results, cli_results):
    for f in SAMPLE_FILES:
        assert grey_results[f] == cli_results[f], f


def test_samples_read_as_listed_in_the_manifest(grey_results):
    for entry in MANIFEST:
        found = sorted((r["format"], r["text"]) for r in grey_results[entry["file"]])
        assert found == sorted((s["format"], s["text"]) for s in entry["symbols"]), entry["file"]


@pytest.mark.parametrize("kind", [k for k in INPUT_KINDS if k != "grey"])
def test_every_input_kind_reads_as_the_grey_array(kind, grey_results):
    make = INPUT_KINDS[kind]
    for f in SAMPLE_FILES:
        found = [record(b) for b in symbra.read_barcodes(make(SAMPLES / f))]
        assert found == grey_results[f], f"{kind}: {f}"


def test_broadcast_rows_read_like_the_full_image():
    image = symbra.write_barcode("ROWS 123", "Code128")
    rows = np.broadcast_to(image[0], image.shape)  # every row at the same address: row stride 0
    assert [b.text for b in symbra.read_barcodes(rows)] == ["ROWS 123"]


def test_flipped_views_and_memoryviews_read_in_place():
    image = symbra.write_barcode("flipped", "QRCode")
    upside_down = symbra.read_barcode(image[::-1, ::-1])
    assert (upside_down.text, upside_down.orientation) == ("flipped", 180)
    assert symbra.read_barcode(memoryview(image)).text == "flipped"
    png = io.BytesIO()
    symbra.to_pil("file", "QRCode").save(png, "PNG")
    assert symbra.read_barcode(memoryview(png.getvalue())).text == "file"  # one dimension: the bytes of a file


def test_transparent_pil_images_are_read_on_white_paper():
    ink = symbra.write_barcode("on glass", "QRCode") == 0
    rgba = np.zeros(ink.shape + (4,), np.uint8)  # black everywhere, opaque only where there is ink
    rgba[..., 3] = np.where(ink, 255, 0)
    assert [b.text for b in symbra.read_barcodes(Image.fromarray(rgba, "RGBA"))] == ["on glass"]
    la = np.dstack([np.zeros_like(ink, np.uint8), rgba[..., 3]])
    assert [b.text for b in symbra.read_barcodes(Image.fromarray(la, "LA"))] == ["on glass"]


def test_16_bit_pil_images_are_scaled_to_8_bits():
    image = symbra.write_barcode("sixteen", "DataMatrix").astype(np.uint16) * 257
    assert [b.text for b in symbra.read_barcodes(Image.fromarray(image, "I;16"))] == ["sixteen"]


def test_options_reach_the_reader():
    qr = symbra.write_barcode("left", "QRCode")
    image = np.hstack([qr, symbra.write_barcode("RIGHT", "Code128", size=(300, qr.shape[0]))])
    assert sorted(b.text for b in symbra.read_barcodes(image)) == ["RIGHT", "left"]
    for formats in (symbra.BarcodeFormat.QRCode, "QRCode", ["QRCode"], symbra.BarcodeFormat.MatrixCodes):
        assert [b.text for b in symbra.read_barcodes(image, formats=formats)] == ["left"]
    assert len(symbra.read_barcodes(image, max_symbols=1)) == 1
    assert symbra.read_barcode(image, formats="Code128").text == "RIGHT"
    assert symbra.read_barcode(image, formats="Aztec") is None
    assert symbra.read_barcode(image, formats="QRCode", text_mode="HexBytes").text == "6C 65 66 74"
    assert symbra.read_barcode(255 - image, formats="QRCode", try_invert=False) is None
    assert symbra.read_barcode(255 - image, formats="QRCode").is_inverted
    pure = symbra.write_barcode("pure", "QRCode")
    assert symbra.read_barcode(pure, pure=True).text == "pure"
    assert symbra.read_barcodes(np.full((50, 50), 255, np.uint8), pure=True) == []


def test_return_errors_reports_symbols_that_fail_to_decode():
    image = symbra.write_barcode("5901234123457", "EAN13", scale=1)
    # Swap the first two digits of the right half, so that the check digit no longer fits.
    left = (image.shape[1] - 95) // 2 + 50
    first, second = slice(left, left + 7), slice(left + 7, left + 14)
    bad = image.copy()
    bad[:, first], bad[:, second] = image[:, second], image[:, first]
    bad = np.repeat(bad, 3, axis=1)
    assert symbra.read_barcodes(bad) == []
    found = symbra.read_barcodes(bad, return_errors=True)
    assert [(b.format, b.text, b.valid) for b in found] == [(symbra.BarcodeFormat.EAN13, "5901234213457", False)]
    assert found[0].error.kind == "Checksum" and str(found[0].error).startswith("ChecksumError")
    assert "error=Error(kind='Checksum'" in repr(found[0])


def test_barcode_fields_and_repr():
    b = symbra.read_barcode(symbra.write_barcode("Fields", "QRCode", ecc="Q", scale=2, margin=4))
    assert (b.format, b.text, b.bytes, b.symbology_identifier, b.ec_level, b.version) == (
        symbra.BarcodeFormat.QRCode, "Fields", b"Fields", "]Q1", "Q", "1")
    assert b.position == ((8, 8), (50, 8), (50, 50), (8, 50))
    assert (b.orientation, b.is_mirrored, b.is_inverted, b.sequence, b.error) == (0, False, False, None, None)
    assert repr(b) == "Barcode(format=QRCode, text='Fields', position=((8, 8), (50, 8), (50, 50), (8, 50)))"


def test_two_threads_read_as_one_reads_serially():
    images = [grey(SAMPLES / f) for f in SAMPLE_FILES[::4]]
    serial = [[record(b) for b in symbra.read_barcodes(a)] for a in images]
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        # Each image twice, so that both threads also read the same array at the same time.
        parallel = list(pool.map(lambda a: [record(b) for b in symbra.read_barcodes(a)], images + images))
    assert parallel == serial + serial
