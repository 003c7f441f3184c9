// Build tool: writes a C++ source that holds a file's bytes for the model
// report's page, as they are or compressed with zlib and written in
// base64 (a library the page inflates in the browser).
//
//   report-embed NAME INPUT OUTPUT [--deflate]
//
// defines dr::report_assets::NAME (a std::string_view of the bytes). A
// missing INPUT gives an empty view (the page then goes without it).
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "report/base64.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fputs("usage: report-embed NAME INPUT OUTPUT [--deflate]\n", stderr);
    return 2;
  }
  const std::string name = argv[1];
  std::string bytes;
  if (std::ifstream in(argv[2], std::ios::binary); in) {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (argc == 5 && !bytes.empty()) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
      std::fprintf(stderr, "report-embed: can not compress %s\n", argv[2]);
      return 1;
    }
    packed.resize(size);
    bytes = dr::base64(packed);
  }
  std::ostringstream out;
  out << "// Made by report-embed from " << argv[2] << "; do not edit.\n"
      << "#include <string_view>\n\nnamespace dr::report_assets {\nnamespace {\n"
      << "constexpr unsigned char bytes[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) out << "\n";
    out << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ",";
  }
  out << "0};\n}  // namespace\nextern const std::string_view " << name << "(\n"
      << "    reinterpret_cast<const char*>(bytes), " << bytes.size() << ");\n"
      << "}  // namespace dr::report_assets\n";
  std::ofstream f(argv[3], std::ios::binary);
  f << out.str();
  f.close();
  if (!f) {
    std::fprintf(stderr, "report-embed: can not write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
