// The main of the test binary on Windows (see run_all_tests).

#include "tests/test_support.h"

int main(int argc, char** argv) { return segdur::testing_support::run_all_tests(argc, argv); }
