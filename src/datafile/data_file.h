// The simulator's data file (Kalvo.tmp) read back: every record of the
// header lines, READ1, READ2 and every READ3 period into named arrays and
// records, in the file's own units (SI; times and rates per model time
// unit). Node arrays hold one value per node, x fastest, then y, then z;
// element arrays one value per porous-media zone, in the order of the
// zones (every active element is a zone of its own).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace dr::datafile {

// A data file that is not what the program writes: a record missing, a
// count that disagrees, a value that does not convert. The message names
// the file, the line and the record.
class read_error : public std::runtime_error {
 public:
  read_error(const std::string& message, long line, std::string record)
      : std::runtime_error(message), line_(line), record_(std::move(record)) {}
  long line() const { return line_; }  // 1-based; the line after the last at the end
  const std::string& record() const { return record_; }

 private:
  long line_;
  std::string record_;
};

// The allocator of the long arrays: a vector made or resized to a size
// holds values not yet set (default-initialised), so that the reader,
// which sets every value on several threads, touches each page first
// there instead of zero-filling the whole array on one thread before.
// Otherwise std::allocator.
inline constexpr std::size_t huge_page = std::size_t{1} << 21;
inline constexpr std::size_t huge_bytes = std::size_t{4} << 20;

// Asks the system for huge pages on [p, p + bytes); nothing where it
// has none.
void advise_huge_pages(void* p, std::size_t bytes) noexcept;

template <class T>
struct unfilled_allocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = unfilled_allocator<U>;
  };
  unfilled_allocator() = default;
  template <class U>
  unfilled_allocator(const unfilled_allocator<U>&) noexcept {}
  // A long array is aligned to 2 MiB and asks for huge pages, so that its
  // first touch faults a few large pages instead of many small ones.
  T* allocate(std::size_t n) {
    if (n * sizeof(T) < huge_bytes) return std::allocator<T>::allocate(n);
    void* p = ::operator new(n * sizeof(T), std::align_val_t{huge_page});
    advise_huge_pages(p, n * sizeof(T));
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) < huge_bytes) {
      std::allocator<T>::deallocate(p, n);
    } else {
      ::operator delete(p, std::align_val_t{huge_page});
    }
  }
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

// A node or element array.
template <class T>
using values = std::vector<T, unfilled_allocator<T>>;

// A run of a node or element array as written: x1 x2 y1 y2 z1 z2 of the
// range line and the numbers of the IMOD line.
struct range_line {
  std::array<double, 6> range{};
  std::vector<double> imod;
};

// Three arrays of a chemistry mix: solution numbers i1, i2 (-1 for none)
// and the fraction f1 of i1.
struct mix_arrays {
  values<int> i1, i2;
  values<double> f1;
};

// A record over the whole grid with three mix arrays (initial chemistry,
// boundary solutions).
struct mix_record {
  range_line range;
  mix_arrays mix;
};

// READ1.
struct read1_records {
  std::string title_1, title_2;  // 1.1, 1.2 (without the leading period)
  bool restart = false;          // 1.3 RESTRT, TIMRST
  double restart_time = 0;
  bool heat = false, solute = false, eeunit = false, cylind = false, scalmf = false;  // 1.4
  bool steady_flow = false;  // 1.4.1 STEADY_FLOW, EPS_HEAD (Pa), EPS_FLOW
  double eps_head = 0, eps_flow = 0;
  std::array<int, 3> chemistry_axes{};  // x y z, 0 or 1
  int time_unit = 0;                    // 1.5 TMUNIT: 1 s, 2 min, 3 h, 4 d, 6 yr
  int nx = 0, ny = 0, nz = 0, nhcn = 0;  // 1.6
  long elements = 0;
  long nsbc = 0, nfbc = 0, nlbc = 0, nrbc = 0, naifc = 0, nhcbc = 0, nwel = 0;  // 1.7
  int slmeth = 0, npa4 = 0;                                                     // 1.8
};

// One axis of record 2.2A.
struct axis_records {
  enum class kind { non_uniform, uniform, undefined };
  kind form = kind::undefined;
  double first = 0, last = 0;  // 2.2A.2A: the first and last coordinate (uniform, undefined)
  std::vector<double> coordinates;  // 2.2A.2B: every node (non-uniform)
  // The node coordinates: the list, or nodes evenly spaced between first
  // and last (`count` nodes).
  std::vector<double> nodes(int count) const;
};

struct fluid_records {
  double compressibility = 0;  // 2.4.1 BP (1/Pa)
  std::array<double, 3> p0_t0_w0{};  // 2.4.2
  double density = 0;          // DENF0 (kg/m3)
  std::optional<std::array<double, 2>> w1_denf1;  // 2.4.3, with solute
  double visfac = 0;           // 2.5.1 VISFAC, minus the viscosity (Pa s)
  double paatm = 0;            // 2.6.1
  std::array<double, 2> p0h_t0h{};  // 2.6.2
  std::optional<double> diffusivity;  // 2.8 DM (m2 per model time unit), with solute
};

// One porous-media zone of record 2.9.1: an active element.
struct zone_box {
  long number = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
};

struct media_records {
  values<zone_box> zones;  // 2.9.1
  values<double> kx, ky, kz;  // 2.10.1 permeabilities (m2)
  values<double> porosity;    // 2.10.2
  values<double> abpm;        // 2.10.3 aquifer compressibility (1/Pa)
  // 2.12 dispersivities (m), with solute.
  values<double> alpha_longitudinal, alpha_horizontal, alpha_vertical;
};

struct well_cell {
  long node = 0;  // 1-based
  double below = 0, above = 0;  // screened lengths below and above the node (m)
};

struct well_record {  // 2.14.1
  long number = 0;
  double x = 0, y = 0, zb = 0, zt = 0, db = 0, dt = 0, diameter = 0;
  int wqmeth = 0;
  std::vector<well_cell> cells;  // 2.14.2
  long line = 0;
};

// A boundary node or face: its point range line (x x y y z z) and code.
struct boundary_entry {
  std::array<double, 6> range{};
  int code = 0;  // 2.15: 100 or 101; 2.16, 2.16.1: face 1..3 then 00200 or 00300
};

struct leaky_face_parameters {  // 2.16.2
  std::array<double, 6> range{};
  double k = 0, thickness = 0, elevation = 0;  // KLBC (m2), BBLBC (m), ZELBC (m)
  std::array<double, 3> imod{};
};

struct river_segment {  // 2.16.3
  long node = 0;  // 1-based
  double area = 0, leakance = 0, z = 0;
};

struct bc_records {
  std::vector<boundary_entry> specified;  // 2.15
  std::vector<boundary_entry> flux;       // 2.16
  std::vector<boundary_entry> leaky;      // 2.16.1
  std::vector<leaky_face_parameters> leaky_parameters;  // 2.16.2
  std::vector<river_segment> river_segments;       // 2.16.3
  bool free_surface = false;                       // 2.20 FRESUR
};

struct ic_records {
  bool ichydp = false;               // 2.21.1
  std::optional<bool> ichwt;         // 2.21.2, with a free surface
  range_line pressure_range;         // 2.21.3B
  values<double> pressure;           // Pa, one per node
  // 2.21.6B, with solute: solution, equilibrium_phases, exchange, surface,
  // gas_phase, solid_solutions, kinetics.
  std::vector<mix_record> chemistry;
};

// 2.22.5, with the iterative solver: IDIR, MILU, NSDR, EPSSLV, MAXIT2.
struct iterative_solver {
  int idir = 0;
  bool milu = false;
  int nsdr = 0;
  double epsslv = 0;
  int maxit2 = 0;
};

struct calculation_records {
  double fdsmth = 0, fdtmth = 0;  // 2.22.1
  std::optional<bool> crosd;      // 2.22.1a, with solute
  double tolden = 0;              // 2.22.2
  int maxitn = 0;
  using iterative = iterative_solver;
  std::optional<iterative_solver> solver;
};

struct output_records {
  std::array<bool, 6> prt{};     // 2.23.1 PRTPMP PRTFP PRTBC PRTSLM PRTWEL PRT_KD
  std::array<bool, 8> prtic{};   // 2.23.2
  std::array<bool, 3> prtic_hdf{};  // 2.23.2.1
  int orenpr = 0;                // 2.23.3
  std::optional<bool> pltzon;    // 2.23.4, when PRTPMP
  bool prtic_xyz_well = false;   // 2.23.5
  // The cell print flags of the initial conditions, with solute.
  std::optional<range_line> print_chem_range, print_xyz_range;
  values<int> print_chem, print_xyz;
};

// One READ3 set: the transient data of one simulation period.
struct well_rate {
  long sequence = 0;  // 1-based position in the well list
  double q = 0;       // m3 per model time unit, negative for pumping
  int solution = -1;
};

struct river_value {
  long segment = 0;  // 1-based, the segments of record 2.16.3
  double head = 0;
  int solution_1 = 0, solution_2 = 0;
  double weight = 0;
};

struct period_records {
  long first_line = 0;
  std::optional<bool> rdwtd;   // 3.2.1, with wells
  std::vector<well_rate> well_rates;  // 3.2.2

  std::optional<std::array<bool, 3>> rdspbc;  // 3.3.1, with specified-value nodes
  std::optional<range_line> specified_range;
  values<double> specified_pressure;   // 3.3.2 PNP (Pa)
  std::optional<mix_record> specified_solution;  // 3.3.4 CSBC

  std::optional<std::array<bool, 3>> rdflx;  // 3.4.1, with flux faces
  std::optional<range_line> flux_range;
  values<double> flux;                 // 3.4.2 (m per model time unit)
  std::optional<range_line> flux_density;  // 3.4.3 UDENBC (imod holds the density)
  std::optional<mix_record> flux_solution;  // 3.4.5 CFLX

  std::optional<bool> rdlbc;  // 3.5.1, with leaky faces
  std::optional<range_line> leaky_range;
  values<double> leaky_potential;      // 3.5.2a PHILBC (m2/s2)
  std::optional<range_line> leaky_density;   // 3.5.2b DENLBC
  std::optional<range_line> leaky_viscosity;  // 3.5.2c VISLBC
  std::optional<mix_record> leaky_solution;   // 3.5.4 CLBC

  std::optional<bool> rdrbc;  // 3.5.5, with river segments
  std::vector<river_value> river_values;

  bool rdcalc = false, autots = false;  // 3.7.1, 3.7.2
  double deltim = 0;                    // 3.7.3.A
  std::optional<std::array<double, 4>> steady;  // 3.7.3.B DPTAS DCTAS DTIMMN DTIMMX
  double timchg = 0;                    // 3.7.4

  std::array<double, 10> print_codes{};  // 3.8.1 PRISLM .. PRIWEL
  bool prt_bc = false;                   // 3.8.1.1
  std::array<double, 3> print_hdf{};     // 3.8.2
  bool pri_ichead = false;               // 3.8.2a
  bool chkptd = false, savldo = false;   // 3.8.3
  double pricpd = 0;
  std::array<bool, 3> maps{};            // 3.9.1 CNTMAP COMPMAP VECMAP
  std::array<double, 3> map_codes{};     // PRIMAPHEAD PRIMAPCOMP PRIMAPV
  double prixyz_well = 0;                // 3.9.2
  std::optional<range_line> print_chem_range, print_xyz_range;
  values<int> print_chem, print_xyz;  // with solute
};

struct data_file {
  std::string name;  // as given to the reader, for messages
  // The file-name header.
  std::string chemistry_file, database_file, prefix;
  read1_records read1;
  std::array<axis_records, 3> axes;  // 2.2A x y z
  bool tilt = false;                 // 2.3.1
  fluid_records fluid;
  media_records media;
  // 2.14: the static wells, when the first period defined them.
  std::vector<well_record> wells;
  bc_records bc;
  ic_records ic;
  calculation_records calculation;
  output_records output;
  std::vector<period_records> periods;  // one READ3 set each
  bool complete = false;                // ended by record 3.99 with THRU true
  // False for the file of a run whose input held no keyword: record 3.99
  // alone.
  bool has_model = true;

  long nodes() const {
    return static_cast<long>(read1.nx) * read1.ny * read1.nz;
  }
};

// Reads `text`, the whole data file; `name` is used in messages. Throws
// read_error on a file that is not a data file as the program writes it.
data_file parse_data_file(std::string_view text, const std::string& name);

// Reads the file at `path`: read_error as above, std::system_error when the
// file can not be read.
data_file read_data_file(const std::string& path);

}  // namespace dr::datafile
