#pragma once
#include <QString>

namespace os {

// Creates the folders of `dir` that are missing, each readable only by its
// owner (0700). Folders that already exist keep their permissions. True when
// `dir` is a folder afterwards.
bool makePrivatePath(const QString& dir);

// Creates `file` empty and readable only by its owner (0600), so nothing
// written into it later is ever readable by others. An existing file is left
// as it is, and so is a missing folder (the file is not created then). True
// when the file exists afterwards.
bool createPrivateFile(const QString& file);

} // namespace os
