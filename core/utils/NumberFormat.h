#pragma once
// Compact counts: "9,999", "12.3k", "150k", "2.5M", "123.4M". English formatting is fixed
// (group separator ",", decimal point "."), whatever the machine's locale.
#include <string>

namespace Halfday {

class NumberFormat {
 public:
  static std::string GetFormat(int num);
};

}  // namespace Halfday
