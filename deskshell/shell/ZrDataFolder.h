#pragma once

#include <QString>

// Provisioning of the per-user data folder, apart from the application
// object so that it works on any pair of folders.
namespace zrdata {

// The per-user data folder: "$XDG_DATA_HOME/Pellora".
QString DefaultDataFolder();

// Writes the whole of `source` as `target` (through a save file). Nothing is
// written when the source cannot be read. True when the target was written.
bool CopyWhole(const QString& source, const QString& target);

// Copies `name` from `programDir` into `dataDir` when `dataDir` lacks it;
// an existing data-folder file is never overwritten.
bool CopyIfMissing(const QString& programDir, const QString& dataDir, const QString& name);

// Creates `dataDir` and provisions it: "basic.json" from the program folder
// or else the built-in ":/data/basic.json"; "parameters.json", "mm",
// "history" and "dfmbominfo.db" from the program folder when present; then
// "parameters.json" from ":/data/parameters.json" when still missing.
void Provision(const QString& programDir, const QString& dataDir);

}  // namespace zrdata
