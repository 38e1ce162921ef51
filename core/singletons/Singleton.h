#pragma once
// A plain object made on first use with T's default constructor (thread-safe first use).
namespace Halfday {

template <typename T>
class Singleton {
 public:
  static T& Instance() {
    static T instance;
    return instance;
  }
};

}  // namespace Halfday
