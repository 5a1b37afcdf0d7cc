// A variant library that lacks the interface's factory.
extern "C" __attribute__((visibility("default"))) int TestMdVariantSomethingElse() { return 1; }
