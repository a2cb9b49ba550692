#pragma once

// Switches every GridSearch of the process to the plain search, which
// searches each cell centre and tries each third track in turn instead of
// sharing that work between starts. The results are the same either way;
// the plain search is there to check that they are.
void GridSearchUsePlain(bool plain);
