import json
import os
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLES = ROOT / "test" / "samples"


def _manifest():
    with open(SAMPLES / "manifest.jsonl", encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


MANIFEST = _manifest()


def cli_path():
    """The command-line tool to compare with: $SYMBRA_CLI (which must exist), else the release build's, else
    None."""
    if os.environ.get("SYMBRA_CLI"):
        path = os.environ["SYMBRA_CLI"]
        assert os.access(path, os.X_OK), f"SYMBRA_CLI={path} is not an executable"
        return path
    path = ROOT / "build" / "release" / "app" / "symbra"
    return str(path) if os.access(path, os.X_OK) else None


@pytest.fixture(scope="session")
def cli_results():
    """What `symbra read --json` reports for every sample, by file name."""
    cli = cli_path()
    if cli is None:
        pytest.skip("no symbra command-line tool (set SYMBRA_CLI or build build/release)")
    files = [str(SAMPLES / entry["file"]) for entry in MANIFEST]
    run = subprocess.run([cli, "read", "--json", *files], capture_output=True, text=True, check=False)
    assert run.returncode in (0, 1), run.stderr  # 1: some sample holds no symbol
    res = {}
    for line in run.stdout.splitlines():
        record = json.loads(line)
        assert "error" not in record, record
        res[pathlib.Path(record["file"]).name] = record["results"]
    assert len(res) == len(MANIFEST)
    return res
