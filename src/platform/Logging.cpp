#include "platform/Logging.h"

#define QB_CATEGORY(var, name) Q_LOGGING_CATEGORY(var, "com.wrenfold.Pebblemark." name, QtInfoMsg)

QB_CATEGORY(lcCleaner, "Cleaner")
QB_CATEGORY(lcDiskAccessManager, "DiskAccessManager")
QB_CATEGORY(lcDiskSpaceService, "DiskSpaceService")
QB_CATEGORY(lcDuplicateHashCache, "DuplicateHashCache")
QB_CATEGORY(lcDuplicateScanner, "DuplicateScanner")
QB_CATEGORY(lcFolderAccess, "FolderAccess")
QB_CATEGORY(lcLargeFileScanner, "LargeFileScanner")
QB_CATEGORY(lcNodeModulesScanner, "NodeModulesScanner")
QB_CATEGORY(lcProjectScanner, "ProjectScanner")
QB_CATEGORY(lcScanner, "Scanner")
QB_CATEGORY(lcToolDetection, "ToolDetection")
QB_CATEGORY(lcFileSizeCalculator, "FileSizeCalculator")
QB_CATEGORY(lcPathConstants, "PathConstants")
QB_CATEGORY(lcScannerViewModel, "ScannerViewModel")
QB_CATEGORY(lcPlatform, "Platform")
