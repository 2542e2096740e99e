# The Debian package that `make deb` builds with CPack: vornex_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Maintainer and Source (in copyright) are placeholders for whoever packages it.
set(CPACK_PACKAGE_CONTACT "The VORNEX authors <maintainers@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "conference menu generator for a PCB bulletin-board system")
set(CPACK_PACKAGE_DESCRIPTION
    "A sysop's tool set for a PCB bulletin-board system, for Linux terminals.\n"
    "gleantor counts the bulletins, file directories and doors of every\n"
    "conference of the BBS, vornex-setup edits the descriptions, NetIds and\n"
    "colours on a full-screen form, vornex writes the colour-coded conference\n"
    "menu display file that the BBS shows its callers, and vornex-view shows\n"
    "such a file in a terminal or as a web page.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is read from the programs' shared libraries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Removing the package stops and disables the nightly instances, which would
# otherwise go on starting programs that are gone.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/prerm ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
