"""Reading and writing barcodes: read_barcodes() finds the symbols in an image (a NumPy array, a PIL image, a path
or the bytes of an image file); write_barcode() draws one as a NumPy array."""

import enum
import os
from typing import Iterable, NamedTuple, Optional, Sequence as _Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt
from PIL import Image as _PIL

__version__: str

class BarcodeFormat(enum.Flag):
    """Barcode symbologies, combinable with |. str() gives the library's name ("EAN-13")."""

    Aztec = 1
    Codabar = 2
    Code39 = 4
    Code93 = 8
    Code128 = 16
    DataBar = 32
    DataBarExpanded = 64
    DataMatrix = 128
    EAN8 = 256
    EAN13 = 512
    ITF = 1024
    MaxiCode = 2048
    PDF417 = 4096
    QRCode = 8192
    UPCA = 16384
    UPCE = 32768
    MicroQRCode = 65536
    rMQRCode = 131072
    DXFilmEdge = 262144
    DataBarLimited = 524288
    LinearCodes = 837502
    MatrixCodes = 211073
    Any = 1048575
    @classmethod
    def from_str(cls, text: str) -> BarcodeFormat:
        """The formats named in `text` ("QRCode, EAN-13", "Linear-Codes")."""

class Binarizer(enum.Enum):
    """How the image is turned into black and white before decoding."""

    Hybrid = 0
    Histogram = 1
    Threshold127 = 2
    ZeroIsBlack = 3

class TextMode(enum.Enum):
    """How Barcode.text renders the decoded bytes."""

    Decoded = 0
    WithEci = 1
    HumanReadable = 2
    HexBytes = 3
    EscapedControls = 4

class Sequence(NamedTuple):
    """Place of a symbol in a structured-append sequence: 0-based index, symbol count (-1: unknown) and the
    sequence id."""

    index: int
    size: int
    id: str

class Error:
    """What went wrong while decoding a symbol (a value, not an exception)."""

    @property
    def kind(self) -> str:
        """'Format', 'Checksum' or 'Unsupported'."""
    @property
    def message(self) -> str:
        """Details, may be empty."""

_Point = Tuple[int, int]

class Barcode:
    """A symbol found in an image."""

    @property
    def format(self) -> BarcodeFormat:
        """The symbology, a BarcodeFormat."""
    @property
    def text(self) -> str:
        """The content as text, in the read's text_mode."""
    @property
    def bytes(self) -> bytes:
        """The decoded bytes, without ECI designators."""
    @property
    def position(self) -> Tuple[_Point, _Point, _Point, _Point]:
        """The four corners ((x, y) pixel coordinates): top-left, top-right, bottom-right, bottom-left of the
        symbol as it reads."""
    @property
    def orientation(self) -> int:
        """Reading direction in degrees: 0 upright, 90 turned a quarter turn clockwise."""
    @property
    def symbology_identifier(self) -> str:
        """The symbology identifier ("]Q1"), '' when the symbology has none."""
    @property
    def ec_level(self) -> str:
        """Error-correction level as the symbology names it."""
    @property
    def version(self) -> str:
        """Symbol version, '' when the symbology has none."""
    @property
    def is_mirrored(self) -> bool:
        """The symbol was read mirrored."""
    @property
    def is_inverted(self) -> bool:
        """The symbol was read light on dark."""
    @property
    def sequence(self) -> Optional[Sequence]:
        """Its place in a structured-append sequence, or None."""
    @property
    def error(self) -> Optional[Error]:
        """The decoding error (only with return_errors=True), or None."""
    @property
    def valid(self) -> bool:
        """Decoded without error."""

_ImageLike = Union[npt.NDArray[np.uint8], _PIL.Image, str, os.PathLike, bytes, bytearray, memoryview]
_Formats = Union[BarcodeFormat, str, Iterable[Union[BarcodeFormat, str]], None]
_Content = Union[str, bytes, bytearray]
_FormatName = Union[BarcodeFormat, str]

def read_barcodes(
    image: _ImageLike,
    *,
    formats: _Formats = None,
    try_harder: bool = True,
    try_rotate: bool = True,
    try_invert: bool = True,
    try_downscale: bool = True,
    pure: bool = False,
    binarizer: Union[Binarizer, str] = Binarizer.Hybrid,
    text_mode: Union[TextMode, str] = TextMode.HumanReadable,
    charset: Optional[str] = None,
    max_symbols: int = 255,
    return_errors: bool = False,
) -> list[Barcode]:
    """Finds and decodes the barcodes in `image`; returns a list of Barcode in the order found.

    image: a NumPy uint8 array of the shape (h, w) grey, (h, w, 3) RGB or (h, w, 4) RGBA (alpha ignored), with any
        strides (read in place, not copied); a PIL image; a path (str or os.PathLike) or the bytes of an image file.
    formats: the formats to look for (a BarcodeFormat, a name list like "QRCode,EAN-13" or an iterable); None: all.
    max_symbols: stop after this many symbols (0-255, 0: no limit).
    return_errors: also return symbols that failed to decode, with their error.

    Raises TypeError or ValueError for bad arguments. The interpreter lock is released while reading.
    """

def read_barcode(
    image: _ImageLike,
    *,
    formats: _Formats = None,
    try_harder: bool = True,
    try_rotate: bool = True,
    try_invert: bool = True,
    try_downscale: bool = True,
    pure: bool = False,
    binarizer: Union[Binarizer, str] = Binarizer.Hybrid,
    text_mode: Union[TextMode, str] = TextMode.HumanReadable,
    charset: Optional[str] = None,
    max_symbols: int = 255,
    return_errors: bool = False,
) -> Optional[Barcode]:
    """Like read_barcodes(...), but returns only the first barcode found, or None."""

def write_barcode(
    content: _Content,
    format: _FormatName,
    *,
    scale: Optional[int] = None,
    size: Optional[_Sequence[int]] = None,
    margin: Optional[int] = None,
    ecc: Union[int, str, None] = None,
    encoding: Optional[str] = None,
    shape: Optional[str] = None,
) -> npt.NDArray[np.uint8]:
    """Draws `content` as a barcode of `format`; returns a uint8 array of the shape (h, w), 0 black, 255 white.

    scale: pixels per module (1-100; default 4, linear formats 2 with bars 50 modules high).
    size: (width, height) in pixels instead of scale. margin: quiet zone in modules. ecc: 0-8 (QRCode also
    'L', 'M', 'Q', 'H'). encoding: character set of 2D formats. shape: DataMatrix 'any', 'square', 'rectangle'.
    """

def to_svg(
    content: _Content,
    format: _FormatName,
    *,
    margin: Optional[int] = None,
    ecc: Union[int, str, None] = None,
    encoding: Optional[str] = None,
    shape: Optional[str] = None,
) -> str:
    """The symbol of write_barcode(...) as an SVG document, one unit per module (linear formats 50 units high)."""

def to_pil(
    content: _Content,
    format: _FormatName,
    *,
    scale: Optional[int] = None,
    size: Optional[_Sequence[int]] = None,
    margin: Optional[int] = None,
    ecc: Union[int, str, None] = None,
    encoding: Optional[str] = None,
    shape: Optional[str] = None,
) -> _PIL.Image:
    """The symbol of write_barcode(...) as a greyscale PIL image (mode "L")."""
