#pragma once

namespace Symbra::Test {

/// The directory of the project's sample images (test/samples).
const char* SamplesDir();
/// The shared corpus directory read by the corpus test when SYMBRA_CORPUS_DIR is not set.
const char* DefaultCorpusDir();

} // namespace Symbra::Test
