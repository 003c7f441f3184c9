// The data file read back, for Python (diruderero._core.read_data_file).
#pragma once

#include <pybind11/pybind11.h>

void add_data_file(pybind11::module_& mod);
