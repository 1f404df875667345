// The shared library holds the whole core; this file only gives it a translation unit.
// Loading and unloading need no work of their own.
