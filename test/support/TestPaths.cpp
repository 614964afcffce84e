#include "TestPaths.h"

// The paths are compiled into this file alone: a definition on every test's command line would make each test
// source's compiler-cache entry depend on where the tree is checked out.
namespace Symbra::Test {

const char* SamplesDir() { return SYMBRA_SAMPLES_DIR; }
const char* DefaultCorpusDir() { return SYMBRA_DEFAULT_CORPUS_DIR; }

} // namespace Symbra::Test
