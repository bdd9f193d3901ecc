#pragma once

#include <string>

// The engine operations the benchmark can run, each printing its answer on standard output.
namespace BenchOperations {

// False for an unknown operation or a missing argument.
bool run(const std::string &operation, const std::string &path, const std::string &argument);

} // namespace BenchOperations
