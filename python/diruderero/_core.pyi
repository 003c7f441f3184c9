"""The compiled core of diruderero: use load(), run() and Model.write_preview()."""
from typing import Any, Dict, FrozenSet, Optional, Tuple, Union

version: str
#: The keywords that begin a block, in lower case.
keywords: FrozenSet[str]
#: Each keyword's options (name, the name of the row it is a synonym of),
#: in the order the line reader tries them; keywords in the table's order.
block_options: Dict[str, Tuple[Tuple[str, str], ...]]

Text = Union[str, bytes]

def load(prefix: Text, database: Optional[Text] = ...,
         directory: Optional[Text] = ...) -> Dict[str, Any]:
    """Reads, accumulates and checks every period in `directory` (the working
    directory by default, which is never changed); writes no file."""
def run(prefix: Text, database: Optional[Text] = ...,
        directory: Optional[Text] = ...) -> Dict[str, Any]:
    """Runs the whole program in `directory` (the working directory by default)."""
def write_preview(prefix: Text, database: Optional[Text], out_prefix: Text,
                  directory: Optional[Text] = ...) -> Dict[str, Any]:
    """Writes the preview files of every period to out_prefix.*."""
def write_report(prefix: Text, database: Optional[Text], page: Text,
                 directory: Optional[Text] = ...) -> Dict[str, Any]:
    """Writes the model's report page (diruderero-report's) to `page`."""
