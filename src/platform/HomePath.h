#pragma once

#include <QString>

#include <string>

// Display form of a path: the home folder at its start becomes "~", but only at a path boundary,
// so /home/ann shortens /home/ann/x and /home/ann itself but never /home/anna. The comparison is
// on bytes; only the result is decoded (pathText) for display. An empty home, or "/",
// shortens nothing. Pure function, any thread.
QString abbreviateHome(const std::string &path, const std::string &home);
