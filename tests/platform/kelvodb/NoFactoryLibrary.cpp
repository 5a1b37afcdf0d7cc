// Stands in for a library of the engine's name that lacks its factory.
extern "C" __attribute__((visibility("default"))) int KelvoDBTestNoFactory() { return 1; }
