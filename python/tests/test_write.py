"""Writing: every writable format reads back; the options change what they say; SVG and PIL match the array."""

import xml.etree.ElementTree as ET

import numpy as np
import pytest
from PIL import Image

import symbra

F = symbra.BarcodeFormat

# Text to write and the text read back, for every format the library writes.
ROUND_TRIPS = {
    F.Codabar: ("A123-$:/.+456B", "A123-$:/.+456B"),
    F.Code39: ("CODE 39 full ascii", "CODE 39 full ascii"),
    F.Code93: ("Code 93!", "Code 93!"),
    F.Code128: ("Code 128 \t 0042", "Code 128 \t 0042"),
    F.EAN8: ("9638507", "96385074"),
    F.EAN13: ("590123412345", "5901234123457"),
    F.ITF: ("00123456789012", "00123456789012"),
    F.UPCA: ("03600029145", "036000291452"),
    F.UPCE: ("0123456", "01234565"),
    F.QRCode: ("QR Code \u2713", "QR Code \u2713"),
    F.DataMatrix: ("Data Matrix 123", "Data Matrix 123"),
    F.Aztec: ("Aztec Code", "Aztec Code"),
    F.PDF417: ("PDF417 text", "PDF417 text"),
}
MATRIX_FORMATS = [f for f in ROUND_TRIPS if f in F.MatrixCodes]


def writable(format):
    try:
        symbra.write_barcode("1", format)
    except ValueError as e:
        return not str(e).startswith("Unsupported format: ")
    return True


def texts(image, format):
    return [b.text for b in symbra.read_barcodes(image, formats=format)]


def test_every_writable_format_has_a_round_trip():
    assert {f for f in F if writable(f)} == set(ROUND_TRIPS)


@pytest.mark.parametrize("format", ROUND_TRIPS, ids=str)
def test_written_symbols_read_back(format):
    text, read = ROUND_TRIPS[format]
    image = symbra.write_barcode(text, format)
    assert image.dtype == np.uint8 and image.ndim == 2 and set(np.unique(image)) == {0, 255}
    assert texts(image, format) == [read]
    assert texts(symbra.write_barcode(text, str(format), scale=3, margin=10), format) == [read]
    assert texts(symbra.to_pil(text, format), format) == [read]


@pytest.mark.parametrize("format", MATRIX_FORMATS, ids=str)
def test_bytes_and_unicode_round_trip_in_matrix_formats(format):
    data = bytes(range(256))
    found = symbra.read_barcodes(symbra.write_barcode(data, format), formats=format)
    assert [b.bytes for b in found] == [data]
    text = "Grüße, Ελλάδα, 日本 \u2713"
    assert texts(symbra.write_barcode(text, format), format) == [text]
    assert texts(symbra.write_barcode("日本語", format, encoding="Shift_JIS"), format) == ["日本語"]


def test_scale_margin_and_size():
    one = symbra.write_barcode("scale", "QRCode", scale=1)
    assert one.shape == (29, 29)  # version 1 with a quiet zone of 4 modules
    three = symbra.write_barcode("scale", "QRCode", scale=3)
    assert np.array_equal(three, np.repeat(np.repeat(one, 3, axis=0), 3, axis=1))
    bare = symbra.write_barcode("scale", "QRCode", scale=1, margin=0)
    assert np.array_equal(bare, one[4:-4, 4:-4])
    sized = symbra.write_barcode("scale", "QRCode", size=np.array([300, 200]))
    assert sized.shape == (200, 300) and texts(sized, "QRCode") == ["scale"]
    linear = symbra.write_barcode("12345", "Code128", scale=2)
    assert linear.shape[0] == 100 and (linear == linear[0]).all()


@pytest.mark.parametrize("size", [(300, 300), (250, 320)])
def test_size_keeps_the_quiet_zone_in_modules(size):
    # The symbol at one pixel per module, quiet zone included, scaled by the largest whole factor and centred.
    one = symbra.write_barcode("quiet zone", "QRCode", scale=1)
    w, h = size
    k = min(w // one.shape[1], h // one.shape[0])
    top, left = (h - one.shape[0] * k) // 2, (w - one.shape[1] * k) // 2
    expected = np.full((h, w), 255, np.uint8)
    expected[top:top + one.shape[0] * k, left:left + one.shape[1] * k] = np.kron(one, np.ones((k, k), np.uint8))
    assert np.array_equal(symbra.write_barcode("quiet zone", "QRCode", size=size), expected)


def test_ecc_and_shape():
    for ecc, level in ((0, "L"), (4, "M"), ("Q", "Q"), ("h", "H"), (8, "H")):
        assert symbra.read_barcode(symbra.write_barcode("ecc", "QRCode", ecc=ecc)).ec_level == level
    for shape, wide in (("rectangle", True), ("square", False)):
        image = symbra.write_barcode("Data Matrix shape", "DataMatrix", shape=shape, scale=1)
        assert (image.shape[1] > image.shape[0]) == wide
        assert texts(image.repeat(4, 0).repeat(4, 1), "DataMatrix") == ["Data Matrix shape"]


@pytest.mark.parametrize("format", [F.QRCode, F.Aztec, F.Code128], ids=str)
def test_svg_draws_the_modules_of_the_array(format):
    svg = symbra.to_svg("SVG 42", format, margin=0)
    root = ET.fromstring(svg)
    path = root.find("{http://www.w3.org/2000/svg}path").get("d")
    cells = {tuple(int(v) for v in cmd.split("h")[0].split(",")) for cmd in path.split("M")[1:]}
    modules = symbra.write_barcode("SVG 42", format, scale=1, margin=0)
    assert root.get("viewBox") == f"0 0 {modules.shape[1]} {modules.shape[0]}"
    assert cells == {(x, y) for y, x in zip(*np.nonzero(modules == 0))}


def test_to_pil_gives_the_array_as_a_grey_image():
    image = symbra.to_pil("pil", "DataMatrix", scale=2)
    assert isinstance(image, Image.Image) and image.mode == "L"
    assert np.array_equal(np.asarray(image), symbra.write_barcode("pil", "DataMatrix", scale=2))
