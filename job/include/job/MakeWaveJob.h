// The Make Wave File job without a window: renders every used row of a tone table into one
// MixBuffer and writes it as a wave file, safely: through a temporary file in the target's
// folder that is renamed over the path only when complete. The types it takes and gives are
// in job/JobTypes.h, for code that needs them without the job.
#pragma once

#include <string>

#include "job/JobTypes.h"
#include "table/ToneTable.h"

namespace brimsol {

/// Runs the job. The output is opened before rendering, so an unwritable path fails at once.
/// On failure or cancellation an existing file at `outputPath` is left untouched and the
/// temporary file is removed. Relative wave file names resolve against `tableFolder` (the
/// table file's own folder; empty for the current folder); warnings name the cells' texts.
/// Never throws.
MakeWaveResult MakeWaveFile(const ToneTable& table, const MakeWaveSettings& settings,
                            const std::string& outputPath, const MakeWaveProgress& progress = {},
                            const std::string& tableFolder = {});

}  // namespace brimsol
