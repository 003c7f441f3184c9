"""The compiled core of diruderero: use load(), run() and Model.write_preview()."""
from typing import Any, Dict, Optional

version: str

def load(prefix: str, database: Optional[str] = ...) -> Dict[str, Any]:
    """Reads, accumulates and checks every period in the working directory; writes no file."""
def run(prefix: str, database: Optional[str] = ...) -> Dict[str, Any]:
    """Runs the whole program in the working directory."""
def write_preview(prefix: str, database: Optional[str], out_prefix: str) -> Dict[str, Any]:
    """Writes the preview files of the first period to out_prefix.*."""
