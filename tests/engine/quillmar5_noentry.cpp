// A library of the right name without the entry "quillmar5".
extern "C" __attribute__((visibility("default"))) int quillmar4(int, char**) { return 0; }
