// The PDF files of a folder for "Add Folder".
#pragma once

#include <string>
#include <vector>

// The entries of folder that are not folders and whose extension is ".pdf"
// in any case, as full paths sorted by name, so the order is the same on
// every file system. With subfolders, each folder's files come before those
// of its subfolders (depth first, by name). A folder reached again through a
// symbolic link is not walked twice; a folder that cannot be read adds nothing.
std::vector<std::string> FindPdfFiles(const std::string& folder, bool includeSubfolders);
