#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

// Each test file registers its Qt Test class under the file's name; main runs
// the one named on the command line, or all of them.
namespace korvex::testing {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

inline std::map<std::string, TestFactory>& TestClasses() {
  static std::map<std::string, TestFactory> classes;
  return classes;
}

template <typename T>
struct TestRegistrar {
  explicit TestRegistrar(const char* name) {
    TestClasses()[name] = [] { return std::make_unique<T>(); };
  }
};

}  // namespace korvex::testing

#define KORVEX_TOOLS_TEST(Class, name) \
  static const korvex::testing::TestRegistrar<Class> korvex_registrar_##Class(name);
