"""The type stubs describe the module as it is: the same names, enum members and parameters."""

import ast
import pathlib
import re

import symbra

STUBS = ast.parse((pathlib.Path(__file__).resolve().parents[1] / "symbra.pyi").read_text())
STUB_DEFS = {node.name: node for node in STUBS.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}


def test_stubs_name_every_public_name():
    public = {name for name in dir(symbra) if not name.startswith("_")}
    assert set(STUB_DEFS) == public
    assert any(isinstance(n, ast.AnnAssign) and n.target.id == "__version__" for n in STUBS.body)
    assert re.fullmatch(r"\d+\.\d+\.\d+", symbra.__version__)


def test_stub_enums_have_the_module_members():
    for name in ("BarcodeFormat", "Binarizer", "TextMode"):
        stub = {n.targets[0].id: n.value.value for n in STUB_DEFS[name].body if isinstance(n, ast.Assign)}
        assert stub == {m: v.value for m, v in getattr(symbra, name).__members__.items()}, name


def test_stub_functions_have_the_module_parameters():
    for name in ("read_barcodes", "read_barcode", "write_barcode", "to_svg"):
        signature = getattr(symbra, name).__doc__.splitlines()[0]
        params = re.findall(r"(?:\(|, )(\w+):", signature)
        args = STUB_DEFS[name].args
        assert [a.arg for a in args.args + args.kwonlyargs] == params, name
        assert STUB_DEFS[name].body and ast.get_docstring(STUB_DEFS[name]), name
