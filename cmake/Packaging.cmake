# The Debian packages: `cpack -G DEB` in the build folder (or
# `cmake --build build --target package`) makes, from the installation
# rules, build/satrove_<version>-1_<arch>.deb with the programs, their
# private library, the manual and the desktop integration, and
# build/satrove-data_<version>-1_all.deb with the geoid grids and the zone
# file (COMPONENT data), the same for every architecture. Every file lies
# under /usr. The dependencies on shared libraries come from dpkg-shlibdeps;
# what the programs load at run time without linking it is named here.
# With SOURCE_DATE_EPOCH set, the archives' times are that time and the
# packages are the same bytes on every build of the same commit.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME satrove)
set(CPACK_PACKAGE_VENDOR Halvane)
set(CPACK_PACKAGE_CONTACT "Halvane <satrove@halvane.pl>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put it before each
# package's own description; the first line of each is its summary.
set(CPACK_PACKAGE_HOMEPAGE_URL https://www.halvane.pl/)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs data)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME satrove)
set(CPACK_DEBIAN_DATA_PACKAGE_NAME satrove-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DATA_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_DATA_PACKAGE_RECOMMENDS "satrove")
set(CPACK_DEBIAN_DATA_PACKAGE_SUGGESTS "")
set(CPACK_DEBIAN_DATA_DESCRIPTION
"geoid grids and zone file of Satrove
The quasi-geoid models PL-geoid-2021 and PL-geoid-2011 (© Główny Urząd
Geodezji i Kartografii, CC BY 4.0) and EGM96 cut out over Poland, in the
grid format of Satrove, and the zone file of the Polish plane coordinate
systems, shared by every architecture of satrove, the simulator of GNSS
RTK field books for Polish land surveyors.")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Loaded at run time: Qt's platform plugins (the window on X11 or Wayland).
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "qt6-qpa-plugins, satrove-data (= ${PROJECT_VERSION}-1)")
# Qt's own dialogs in Polish; xdg-open for the manual and for RAW files
# without a viewer; a PDF reader.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pdf-viewer")
# The extended description (the summary above is its first line).
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION
"simulator of GNSS RTK field books for Polish land surveyors
Satrove writes the RAW field book that a GNSS RTK rover would have recorded
had the points of a list (Polish plane coordinates) been measured: a
simulated schedule over working days, base stations, antenna heights,
satellite counts, PDOP and precisions, and latitude, longitude and
ellipsoidal height through the Polish national coordinate systems and a
quasi-geoid model.

The data are synthetic: for testing processing software, for training and
for demonstrations. The package holds the window program satrove (Polish),
the command-line generator satrove-cli, the grid converter satrove-grid,
the RAW viewer epokar and the user manual (Polish); the geoid grids are
in satrove-data.")

include(CPack)
