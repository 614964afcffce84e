"""Bad arguments raise TypeError or ValueError with a message that names the problem; none crashes."""

import numpy as np
import pytest

import symbra

QR = symbra.write_barcode("arguments", "QRCode")
read = symbra.read_barcodes
write = symbra.write_barcode

BAD_READS = [
    ("float image", lambda: read(QR.astype(np.float64)), TypeError, "image must be an array of uint8, not float64"),
    ("int8 image", lambda: read(QR.astype(np.int8)), TypeError, "uint8, not int8"),
    ("bool image", lambda: read(QR == 0), TypeError, "uint8, not bool"),
    ("uint16 image", lambda: read(QR.astype(np.uint16)), TypeError, "uint8, not uint16"),
    ("2 channels", lambda: read(np.dstack([QR, QR])), ValueError, "1, 3 or 4 channels, not (116, 116, 2)"),
    ("5 channels", lambda: read(np.dstack([QR] * 5)), ValueError, "1, 3 or 4 channels"),
    ("1-d", lambda: read(QR.ravel()), ValueError, "not (13456,)"),
    ("4-d", lambda: read(QR[None, :, :, None]), ValueError, "1, 3 or 4 channels"),
    ("no rows", lambda: read(QR[:0]), ValueError, "Neither width nor height of ImageView can be less or equal to 0"),
    ("no columns", lambda: read(np.zeros((10, 0, 3), np.uint8)), ValueError, "less or equal to 0"),
    ("too wide", lambda: read(np.zeros((1, 70000), np.uint8)), ValueError, "Maximum image width/height is 65535"),
    ("list", lambda: read([[0, 255]]), TypeError, "image must be a NumPy array, a PIL image, a path"),
    ("None", lambda: read(None), TypeError, "not NoneType"),
    ("not an image file", lambda: read(b"not an image"), ValueError, "cannot decode the image data"),
    ("no such file", lambda: read("/nonexistent/symbra.png"), FileNotFoundError, "symbra.png"),
    ("unknown format", lambda: read(QR, formats="QRCode,Nope"), ValueError, "not a valid barcode format: nope"),
    ("format of a wrong type", lambda: read(QR, formats=3.5), TypeError, "formats must be"),
    ("format list of ints", lambda: read(QR, formats=[1]), TypeError, "formats must hold BarcodeFormat"),
    ("unknown binarizer", lambda: read(QR, binarizer="Otsu"), ValueError, "unknown binarizer 'Otsu'; one of Hybrid"),
    ("binarizer of a wrong type", lambda: read(QR, binarizer=1), TypeError, "binarizer must be a Binarizer"),
    ("unknown text mode", lambda: read(QR, text_mode="Plain"), ValueError, "unknown text_mode 'Plain'"),
    ("unknown charset", lambda: read(QR, charset="Klingon"), ValueError, "unknown charset 'Klingon'"),
    ("too many symbols", lambda: read(QR, max_symbols=256), ValueError, "max_symbols must be from 0 to 255"),
    ("negative symbols", lambda: read(QR, max_symbols=-1), ValueError, "max_symbols must be from 0 to 255"),
    ("positional option", lambda: read(QR, None), TypeError, "incompatible function arguments"),
]

BAD_WRITES = [
    ("read-only format", lambda: write("1", "MaxiCode"), ValueError, "Unsupported format: MaxiCode"),
    ("format set", lambda: write("1", symbra.BarcodeFormat.LinearCodes), ValueError, "format must name one format"),
    ("format of a wrong type", lambda: write("1", 8192), TypeError, "format must be a BarcodeFormat"),
    ("content of a wrong type", lambda: write(42, "QRCode"), TypeError, "content must be a str or bytes, not int"),
    ("bytes in a linear format", lambda: write(b"12", "Code128"), ValueError, "Code128 cannot carry arbitrary bytes"),
    ("bytes with an encoding", lambda: write(b"12", "QRCode", encoding="UTF-8"), ValueError, "take no encoding"),
    ("bad check digit", lambda: write("5901234123458", "EAN13"), ValueError, "Checksum error"),
    ("too much data", lambda: write("x" * 8000, "QRCode"), ValueError, "Data too big"),
    ("empty text", lambda: write("", "QRCode"), ValueError, "Found empty contents"),
    ("scale 0", lambda: write("1", "QRCode", scale=0), ValueError, "scale must be from 1 to 100, got 0"),
    ("fractional scale", lambda: write("1", "QRCode", scale=1.5), TypeError, "scale must be an int, not float"),
    ("huge numpy scale", lambda: write("1", "QRCode", scale=np.int64(10**12)), ValueError, "got 1000000000000"),
    ("bool width", lambda: write("1", "QRCode", size=(True, 5)), TypeError, "width must be an int, not bool"),
    ("scale and size", lambda: write("1", "QRCode", scale=2, size=(99, 99)), ValueError, "exclude each other"),
    ("size too small", lambda: write("1", "QRCode", size=(20, 20)), ValueError, "needs at least 29x29 pixels"),
    ("size not a pair", lambda: write("1", "QRCode", size=300), TypeError, "size must be a (width, height) pair"),
    ("huge image", lambda: write("1", "QRCode", scale=100, margin=1000), ValueError, "too large"),
    ("ecc 9", lambda: write("1", "QRCode", ecc=9), ValueError, "ecc must be from 0 to 8, got 9"),
    ("ecc letter for Aztec", lambda: write("1", "Aztec", ecc="H"), ValueError, "the letters L, M, Q and H are QRCode"),
    ("unknown encoding", lambda: write("1", "QRCode", encoding="EBCDIC"), ValueError, "unknown encoding 'EBCDIC'"),
    ("encoding of a linear format", lambda: write("1", "Code128", encoding="UTF-8"), ValueError, "2D formats only"),
    ("shape for QRCode", lambda: write("1", "QRCode", shape="square"), ValueError, "DataMatrix only, not QRCode"),
    ("unknown shape", lambda: write("1", "DataMatrix", shape="round"), ValueError, "'any', 'square' or 'rectangle'"),
    ("text the encoding cannot hold", lambda: write("日本", "QRCode", encoding="ISO-8859-1"), ValueError, ""),
]


@pytest.mark.parametrize("call, error, message", [c[1:] for c in BAD_READS + BAD_WRITES],
                         ids=[c[0] for c in BAD_READS + BAD_WRITES])
def test_bad_arguments_raise(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert message in str(info.value)


def test_nothing_found_is_no_error():
    assert symbra.read_barcodes(np.full((1, 1), 255, np.uint8)) == []
    assert symbra.read_barcode(np.zeros((65535, 1), np.uint8)) is None
