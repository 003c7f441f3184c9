"""The code of docs/python.md runs as written and draws its picture."""
import os
import re
import shutil
import subprocess
import sys

from conftest import SOURCE


def test_the_guide_code_runs(tmp_path):
    text = (SOURCE / "docs" / "python.md").read_text()
    blocks = re.findall(r"```python\n(.*?)```", text, re.S)
    # The example file holds exactly the guide's code blocks.
    example = (SOURCE / "docs" / "python_example.py").read_text()
    assert example.split("\n", 1)[1] == "\n".join(blocks)
    shutil.copytree(SOURCE / "examples", tmp_path / "examples")
    (tmp_path / "docs" / "images").mkdir(parents=True)
    proc = subprocess.run([sys.executable, str(SOURCE / "docs" / "python_example.py")],
                          cwd=tmp_path, capture_output=True, text=True, env=dict(os.environ))
    assert proc.returncode == 0, proc.stderr
    assert (tmp_path / "docs" / "images" / "python-cross-section.png").stat().st_size > 10000
    assert (tmp_path / "aquifer" / "Kalvo.tmp").exists()
