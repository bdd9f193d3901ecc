#pragma once

#include "analysis/DuplicateScanner.h"
#include "model/DuplicateFileGroup.h"

#include <QList>

#include <memory>
#include <vector>

// Turns a finished duplicate scan's plain groups into the GUI records the screens observe, in the
// scan's order (most wasted space first), items in the scan's order (the copy to keep first), none
// selected. Call on the GUI thread: the records belong to the thread that makes them.
QList<std::shared_ptr<DuplicateFileGroup>> makeDuplicateGroupRecords(
    const std::vector<DuplicateScanner::Group> &groups);
