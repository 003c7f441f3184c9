// Formats the compiler must refuse: each case, chosen with -DCASE=N, is one
// format that does not fit the values it is completed with. The test
// `message_formats.refused.N` passes when this file fails to compile.
#include "base/message_format.h"

namespace dr {

#if defined(GOOD_CASE)
constexpr text_format fits = "Reading %s";
constexpr record_format<int, double> also_fits = "     %d %g\n";
#elif CASE == 1
constexpr text_format two_texts = "Reading %s for %s";
#elif CASE == 2
constexpr text_format a_number = "definition %d";
#elif CASE == 3
constexpr number_format no_number = "no definition";
#elif CASE == 4
constexpr record_format<int> real_for_int = "     %g\n";
#elif CASE == 5
constexpr record_format<double, double> one_of_two = "     %e\n";
#elif CASE == 6
constexpr record_format<long> int_for_long = "     %d\n";
#else
#error "no case"
#endif

}  // namespace dr
