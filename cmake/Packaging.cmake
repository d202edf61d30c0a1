# make package: a Debian package (CPack) of what `cmake --install` installs, for the prefix /usr: the library,
# the widget libraries that were built, headers, CMake package, pkg-config files and the qvchart program.
# The run-time dependencies are found by dpkg-shlibdeps from the libraries and programs themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qvchart)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Charting component library for C++: chart panels, series, axes, legends")
set(CPACK_PACKAGE_DESCRIPTION "QVChart draws chart panels with series of many kinds to PNG, SVG and PDF through cairo and Pango, reads and writes JSON form files, and shows charts in GTK 4 and Qt 6 widgets. This package holds the libraries, their headers, the CMake and pkg-config files and the qvchart program.")
set(CPACK_PACKAGE_CONTACT "QVChart developers <qvchart@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
