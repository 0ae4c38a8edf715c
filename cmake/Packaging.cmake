# The Debian package, built from the build tree with `cpack -G DEB`.
set(CPACK_PACKAGE_NAME banyan)
set(CPACK_PACKAGE_VENDOR "The banyan switch simulator developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of an 8x8 banyan packet switch")
set(CPACK_PACKAGE_HOMEPAGE_URL "${BANYAN_HOMEPAGE_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's own revision of the upstream version, as in its changelog.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The banyan switch simulator developers <banyan@banyansim.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "For students and teachers of switching networks: set two packets, build\n"
       "the scheme and step it cycle by cycle, watching the wires change colour\n"
       "and reading every transfer, blocking and read-out in the log.\n"
       "banyan-trace prints the same log without a window; banyan-load measures\n"
       "throughput and delay of banyan networks of any size under traffic, and\n"
       "banyan-lab shows networks of up to 64x64 ports running under traffic.")
# Library dependencies come from the binaries; the fonts that carry the
# window's Cyrillic texts are no library, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation | fonts-dejavu-core")
# Qt's own texts in Russian (without them they show in English), and Qt's
# Wayland platform: every common Wayland desktop also runs X clients, so the
# window opens without it there, but on a Wayland-only session it is needed.
# Both are plugins Qt loads at run time, not linked libraries, and apt installs
# recommendations by default.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
include(CPack)
