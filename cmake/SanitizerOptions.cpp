// Run-time defaults of the address-sanitizer builds, compiled into each of their executables so that a
// binary run by hand behaves as under ctest. Weak: a library with needs of its own (the Java runtime, in
// platform/java/JavaRuntime.cpp) defines its own, which then take the place of these and repeat this flag.
//
// intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 and clang 14 can take a dynamic TLS block
// (Mesa's, once its GL driver is loaded) for an old glibc header and read a bogus range from it; the leak
// check at exit then dies in its tracer ("Tracer caught signal 11") although nothing leaked. The blocks stay
// reachable through the thread's static TLS, which the leak check scans either way.
extern "C" __attribute__((weak)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

extern "C" __attribute__((weak)) const char* __lsan_default_options() {
    return "intercept_tls_get_addr=0";
}
