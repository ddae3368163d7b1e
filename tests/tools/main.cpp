/*
 * Runs the registered Qt Test classes, or shows one window by name. A first argument without a
 * leading dash picks a single class; otherwise each class runs in turn with the same arguments.
 * The QApplication is made first because widgets need it.
 */
#include <QApplication>
#include <QTest>
#include <cstdio>

#include "show_windows.h"
#include "test_registry.h"

// tools_tests [class [Qt Test arguments...]] | --show window
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc > 2 && QString::fromLatin1(argv[1]) == QLatin1String("--show")) {
    return korvex::testing::ShowWindow(QString::fromLatin1(argv[2]));
  }
  const auto& classes = korvex::testing::TestClasses();
  if (argc > 1 && argv[1][0] != '-') {
    const auto found = classes.find(argv[1]);
    if (found == classes.end()) {
      std::fprintf(stderr, "no test class named %s\n", argv[1]);
      return 2;
    }
    const std::unique_ptr<QObject> test = found->second();
    // Qt Test takes its first argument for the program's name, so that name replaces the class
    // name.
    argv[1] = argv[0];
    return QTest::qExec(test.get(), argc - 1, argv + 1);
  }
  int failures = 0;
  for (const auto& [name, make] : classes) {
    const std::unique_ptr<QObject> test = make();
    failures += QTest::qExec(test.get(), argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
