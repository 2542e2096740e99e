# Sourced: the flags Debian's packaging gives a build (hardened, fortified,
# -O2, relro and now), as CMake takes them from the environment. CMake has no
# CPPFLAGS, so the preprocessor's flags go with the compiler's.
debian_flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
CXXFLAGS="$(debian_flag CXXFLAGS) $(debian_flag CPPFLAGS)"
LDFLAGS=$(debian_flag LDFLAGS)
export CXXFLAGS LDFLAGS
