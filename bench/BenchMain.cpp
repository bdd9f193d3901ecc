// Runs one Quillbay engine operation on a path and prints its answer in a form that can be
// compared with the answers of the tools developers would run instead. Headless. The benchmark
// script times whole runs with hyperfine; only duplicates-rescan times itself, because a rescan
// happens inside a running program.
//
//   quillbay-bench size PATH                    allocated bytes, one walk
//   quillbay-bench parallel-size PATH           allocated bytes, children measured in parallel
//   quillbay-bench node-modules PATH            one line per node_modules folder: bytes TAB path
//   quillbay-bench large-files PATH MIN_BYTES   one line per large file: bytes TAB path
//   quillbay-bench duplicates PATH CACHE_FILE   groups: one path a line, a blank line after each
//   quillbay-bench duplicates-rescan PATH CACHE_FILE   engine ms of a first scan and a rescan
//   quillbay-bench hash-cache-save CACHE_FILE ENTRIES   ms of the hash cache's save after a rescan
//   that only hits, after one a day later, and of the first save
//   quillbay-bench admitted-groups ROOT         such groups on stdin -> the paths the scan's walk
//   admits quillbay-bench canonical-groups -           such groups on stdin -> one sorted line per
//   group quillbay-bench disk HOME                    one line per category: bytes TAB name
//   quillbay-bench find-rule-node-modules PATH  the same node_modules rule as find arguments
//   quillbay-bench find-rule-large-files PATH MIN_BYTES   likewise for large files
//   quillbay-bench folder-cleaning REPOSITORY run|folder|read   seconds to clean 100 node_modules
//   folders made in the repository, with one set of deletion rules per run or per folder

#include "BenchOperations.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OPERATION PATH [ARGUMENT]\n", argv[0]);
        return 2;
    }
    const std::string operation = argv[1];
    const std::string path = argv[2];
    const std::string argument = argc > 3 ? argv[3] : "";
    return BenchOperations::run(operation, path, argument) ? 0 : 2;
}
