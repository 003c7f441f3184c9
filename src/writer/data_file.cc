#include "writer/writer.h"

namespace dr {

int write_data_file(run_context&, model&) { return 1; }

}  // namespace dr
