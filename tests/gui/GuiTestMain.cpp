#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Widget tests need no display: without an explicit choice they use the
    // offscreen platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Take the locale from the environment, as the programs do: the tests
    // run under a Polish locale to prove files never follow it by accident.
    const char* wanted = std::getenv("LC_ALL");
    if (std::setlocale(LC_ALL, "") == nullptr && wanted && *wanted) {
        std::fprintf(stderr, "locale %s is not available (generate it with locale-gen)\n", wanted);
        return 1;
    }
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
