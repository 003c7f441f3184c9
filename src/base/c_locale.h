// The "C" locale for the calling thread while an object of c_locale_scope
// lives. A run formats and reads numbers with the C library's conversions
// (printf's "%g", the data file's records, sscanf), which follow the
// thread's locale: a host that set one with a decimal comma (a GUI, a
// script's setlocale) would otherwise get "4,7e-10" in the data file and
// numbers cut short at their point. Only the calling thread changes, and
// only until the scope ends: the process's locale and the host's other
// threads are left alone.
#pragma once

#include <locale.h>

namespace dr {

class c_locale_scope {
 public:
  c_locale_scope() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
    // newlocale fails only when memory is short; the run then keeps the
    // thread's locale, which is the C locale unless a host changed it.
    if (c_ != static_cast<locale_t>(nullptr)) previous_ = uselocale(c_);
  }
  ~c_locale_scope() {
    if (c_ == static_cast<locale_t>(nullptr)) return;
    uselocale(previous_);
    freelocale(c_);
  }
  c_locale_scope(const c_locale_scope&) = delete;
  c_locale_scope& operator=(const c_locale_scope&) = delete;

 private:
  locale_t c_;
  locale_t previous_ = static_cast<locale_t>(nullptr);
};

// A thread that does part of a run's work in another thread's place takes
// that thread's locale for the part: `locale_of_caller` is what uselocale
// gave the calling thread (uselocale(0)), the part's thread keeps it while
// the scope lives and then goes back to its own.
class borrowed_locale_scope {
 public:
  explicit borrowed_locale_scope(locale_t locale_of_caller)
      : previous_(uselocale(locale_of_caller)) {}
  ~borrowed_locale_scope() { uselocale(previous_); }
  borrowed_locale_scope(const borrowed_locale_scope&) = delete;
  borrowed_locale_scope& operator=(const borrowed_locale_scope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace dr
