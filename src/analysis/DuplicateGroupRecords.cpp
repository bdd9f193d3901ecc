#include "analysis/DuplicateGroupRecords.h"

#include "model/Record.h"

QList<std::shared_ptr<DuplicateFileGroup>> makeDuplicateGroupRecords(
    const std::vector<DuplicateScanner::Group> &groups)
{
    QList<std::shared_ptr<DuplicateFileGroup>> records;
    records.reserve(static_cast<qsizetype>(groups.size()));
    for (const DuplicateScanner::Group &group : groups) {
        DuplicateFileItemList items;
        items.reserve(static_cast<qsizetype>(group.files.size()));
        for (const FileRecord &file : group.files) {
            items.append(makeRecord<DuplicateFileItem>(file.name, file.path, file.size,
                file.mtimeSeconds, file.identity(), file.footprint));
        }
        records.append(
            makeRecord<DuplicateFileGroup>(group.hash, group.fileSize, std::move(items)));
    }
    return records;
}
