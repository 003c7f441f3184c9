"""The compiled core of diruderero: use load(), run() and Model.write_preview()."""
from typing import Any, Dict, FrozenSet, Optional, Union

version: str
#: The keywords that begin a block, in lower case.
keywords: FrozenSet[str]

def load(prefix: Union[str, bytes], database: Optional[Union[str, bytes]] = ...) -> Dict[str, Any]:
    """Reads, accumulates and checks every period in the working directory; writes no file."""
def run(prefix: Union[str, bytes], database: Optional[Union[str, bytes]] = ...) -> Dict[str, Any]:
    """Runs the whole program in the working directory."""
def write_preview(prefix: Union[str, bytes], database: Optional[Union[str, bytes]],
                  out_prefix: Union[str, bytes]) -> Dict[str, Any]:
    """Writes the preview files of the first period to out_prefix.*."""
