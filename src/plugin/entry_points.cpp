// Placeholder until the entry points are written: the module must have at least one source.
extern "C" __attribute__((visibility("default"))) int NP_SHUTDOWN() { return 0; }
