#pragma once

#include <string>
#include <vector>

class ZrJob;
class ZrLayerref;
class ZrStep;

// Imports a list of Gerber/Excellon files into a job without a workspace and
// prepares the layers as the interactive import does. The path list holds
// one path per line; pieces are split at line feeds, empty pieces are
// skipped and a last path without a line feed is taken too. Runs the
// order-flow intake (AutoTreatParseGcFile with its flag set) when `gcFlow`
// is set, else AutoTreatParsePost, and returns its result.
bool AutoPrase(ZrJob* job, const std::wstring& pathList, std::string& warning, bool gcFlow);

// The general intake: a new step holding the imported files, layer renaming
// and sorting, line-drawn pads of the outer solder masks made pads, the
// number format of every drill file guessed from the copper (the other drill
// files take the first guessed format), then colours and the work layer.
// Appends "层命名可能不正确，请查看" when a layer name could not be
// recognised and "多个钻孔文件格式不一致，请查看" once for every drill file
// whose guessed format differs from the first. False when the import fails;
// the new step is then removed again.
bool AutoTreatParsePost(ZrJob* job, const std::vector<std::wstring>& paths, std::string& warning);

// The order-flow intake: layers named by their file extension and sorted;
// with `prepare` set the outer mask pads are converted and the format of the
// "drl" layer is guessed, and a "drl2" layer takes the number format of
// "drl". False when the import fails, when guessing "drl" fails or when a
// "drl2" layer has no "drl" beside it. `warning` is not written.
bool AutoTreatParseGcFile(ZrJob* job, const std::vector<std::wstring>& paths, std::string& warning,
                          bool prepare);

// Imports one more file into an existing step of the job, without renaming
// or sorting, then colours the layers and sets the work layer. False without
// a job or step or when the import fails.
bool AutoParseOneLayer(ZrJob* job, ZrStep* step, const std::wstring& path);

// A work copy of a layer: a new layer named `name` (empty: the source layer's
// current name with "_cpy" appended), added to the job, and a layer in step holding a
// clone of every entity of the source (in list order), added to the source's
// step; it is not updated. The clones use the source's symbols, so the copy lives no longer
// than its step. Null when the source has no layer, no step or the step no
// job.
ZrLayerref* LayerBackup(ZrLayerref* source, const std::wstring& name = std::wstring());

// The layer in step with the most entities; on equal counts the first of
// them. A single layer in step is returned as it is; an empty list, or one
// where no layer has an entity, gives null.
ZrLayerref* GetMaximumEntity(const std::vector<ZrLayerref*>& layers);
