// Message formats that live in tables, checked by the compiler: a format
// made from its literal is checked when the program is compiled to hold
// exactly the conversions it is completed with, so that no text the
// compiler has not seen reaches printf.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

namespace dr {

namespace format_check {

// Not a constant expression: a format that fails its check calls it, and
// the compilation stops there.
inline void the_format_does_not_fit_its_values() {}

}  // namespace format_check

// A format completed with one value: "%s" (a text) or "%d" (a number) as
// `Conversion` says, exactly once, and no other conversion ("%%" aside).
template <char Conversion>
class one_value_format {
 public:
  // No message (a row of a table that has none).
  constexpr one_value_format() = default;
  consteval one_value_format(std::nullptr_t) {}
  consteval one_value_format(const char* text) : text_(text) {
    int found = 0;
    for (const char* p = text; *p != '\0'; ++p) {
      if (*p != '%') continue;
      ++p;
      if (*p == '%') continue;
      if (*p != Conversion) format_check::the_format_does_not_fit_its_values();
      ++found;
    }
    if (found != 1) format_check::the_format_does_not_fit_its_values();
  }
  const char* text() const { return text_; }
  // False for no message.
  constexpr bool given() const { return text_ != nullptr; }
  // The same format (the same text).
  constexpr bool operator==(const one_value_format&) const = default;

 private:
  const char* text_ = nullptr;
};

// Completed with a text (the context of a definition, a line).
using text_format = one_value_format<'s'>;
// Completed with a number (a definition's number).
using number_format = one_value_format<'d'>;

// The format with its value in place of its conversion.
std::string complete(text_format format, const std::string& value);
std::string complete(number_format format, long value);

// A printf format of the data file's records, checked against the types of
// the values it is given: one conversion a value, of a kind that fits it
// (d, i, u, x with int or long as the length says, e, f, g with double, s
// with a text, c with int), flags, width and precision as printf has them.
template <class... Values>
class record_format {
 public:
  consteval record_format(const char* text) : text_(text) {
    constexpr char kinds[] = {kind<Values>()..., '\0'};
    std::size_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
      if (*p != '%') continue;
      ++p;
      if (*p == '%') continue;
      while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
      while (*p >= '0' && *p <= '9') ++p;
      if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') ++p;
      }
      char length = ' ';
      if (*p == 'l' || *p == 'z') length = *p++;
      if (value >= sizeof...(Values)) format_check::the_format_does_not_fit_its_values();
      const char k = kinds[value++];
      const bool fits =
          ((*p == 'd' || *p == 'i' || *p == 'u' || *p == 'x') &&
           ((length == ' ' && k == 'i') || (length == 'l' && k == 'l') ||
            (length == 'z' && k == 'z'))) ||
          ((*p == 'e' || *p == 'f' || *p == 'g') && length == ' ' && k == 'd') ||
          (*p == 's' && length == ' ' && k == 's') || (*p == 'c' && length == ' ' && k == 'i');
      if (!fits) format_check::the_format_does_not_fit_its_values();
    }
    if (value != sizeof...(Values)) format_check::the_format_does_not_fit_its_values();
  }
  const char* text() const { return text_; }

 private:
  // 'i' int, 'l' long, 'z' size_t, 'd' double, 's' a text, '?' anything else.
  template <class T>
  static consteval char kind() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, int> || std::is_same_v<U, char>) return 'i';
    if constexpr (std::is_same_v<U, long>) return 'l';
    if constexpr (std::is_same_v<U, std::size_t>) return 'z';
    if constexpr (std::is_same_v<U, double>) return 'd';
    if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) return 's';
    return '?';
  }
  const char* text_;
};

}  // namespace dr
