#pragma once

#include <QString>

#include <string>
#include <unordered_map>

// The short texts shown with each developer-cache item: what the folder holds and what happens
// after it is deleted. A constant table built once on first use (thread-safe), then only read.

// Item name to text, keys compared exactly: one entry per fixed catalogue target and one per kind
// of container data.
const std::unordered_map<std::string, QString> &cacheItemDescriptions();

// The text for an item name: the table's entry, else the text for the Android Studio folders
// whose names are only known at run time (by prefix), else the empty string.
QString cacheItemDescription(const std::string &name);
