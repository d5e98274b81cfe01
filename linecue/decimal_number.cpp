#include "decimal_number.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

double read_decimal(std::string_view text, std::size_t& length) {
  // strtod reads the locale's own separator: the text's first one becomes it.
  std::string copy(text);
  const std::size_t separator = copy.find_first_of(".,");
  const char* point = std::localeconv()->decimal_point;
  if (separator != std::string::npos) copy.replace(separator, 1, point);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  length = static_cast<std::size_t>(end - copy.c_str());
  // A separator of several bytes (U+066B) read stands for one byte of the text.
  if (separator != std::string::npos && length > separator) length -= std::strlen(point) - 1;
  return value;
}
