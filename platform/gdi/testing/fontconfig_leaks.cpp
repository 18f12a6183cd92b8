// Linked into the test programs that draw text: fontconfig keeps (and never frees) parts of
// the configuration it parses once per process, which LeakSanitizer would report as leaks of
// every program that uses fonts. Only fontconfig's own allocations are ignored.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
